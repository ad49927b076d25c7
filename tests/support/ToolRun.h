#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace Velmor::Testing {

struct ToolRun {
    int Exit = -1;
    std::string Output;
};

// A program of the build as a user runs it from a shell, stdout and stderr together (or stdout alone).
inline ToolRun RunTool(const std::string& program, const std::string& arguments, bool withErrors = true) {
    ToolRun run;
    const std::string command = program + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
        run.Output.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace Velmor::Testing

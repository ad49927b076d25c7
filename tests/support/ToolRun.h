#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace Velmor::Testing {

struct ToolRun {
    int Exit = -1;
    std::string Output;
};

// A program run as a user runs it from a shell, its stdout and stderr together.
inline ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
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

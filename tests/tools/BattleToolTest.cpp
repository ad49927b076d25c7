#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/ShippedContent.h"

namespace {

struct ToolRun {
    int Exit = -1;
    std::string Output;
};

// The battle tool as a user runs it, stdout and stderr together.
ToolRun Battle(const std::string& arguments) {
    ToolRun run;
    const std::string command = std::string(VELMOR_BATTLE_TOOL) + " " + arguments + " 2>&1";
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

TEST(BattleTool, RefusesASeedItCannotHold) {
    const struct {
        const char* arguments;
        bool refused;
    } cases[] = {
        {"--seed -1", true},          {"--seed 2147483648", true},
        {"--seed 4294967297", true},  {"--seed 2147483600 --battles 100 --p1 idle --p2 idle", true},
        {"--seed 2147483647", false}, {"--seed 2147483600 --battles 48 --p1 idle --p2 idle", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run =
            Battle(std::string(c.arguments) + " --seconds 1 --resources " + Velmor::Testing::ShippedRoot());
        EXPECT_EQ(run.Exit != 0, c.refused) << run.Output;
        EXPECT_EQ(run.Output.find("--seed") != std::string::npos, c.refused) << run.Output;
    }
}

TEST(BattleTool, RefusesContentTheValidatorRejectsWithItsReasons) {
    const auto scratch =
        std::filesystem::temp_directory_path() / ("velmor-battle-tool-" + std::to_string(::getpid()));
    // The shipped file with one text replaced by another.
    const auto replacing = [](std::string from, std::string to) {
        return [from, to](std::string text) { return text.replace(text.find(from), from.size(), to); };
    };
    const auto writing = [](std::string text) { return [text](const std::string&) { return text; }; };
    const struct {
        const char* file;
        std::function<std::string(std::string)> edit;
        const char* reason;
    } cases[] = {
        {"Actions/HitStun.json", writing("{}"), "Actions/HitStun.json: Length is 0"},
        {"Bobots/merko.json", writing("[]"), "Bobots/merko.json: profile has no records"},
        // The battle reply goes through the records it fills, then through the validator.
        {"Battle.json", writing("{\"result\": "), "Battle.json: reply is not JSON"},
        {"Battle.json", replacing("\"kind\": \"Axe\"", "\"kind\": \"Spoon\""),
         "\"Spoon\" is no member of the enumeration"},
        {"Battle.json", replacing("\"name\": \"Grab\"", "\"name\": \"Punch\""),
         "Battle.json attacker: the arm's own attack is \"Punch\", not \"Grab\""},
        {"Battle.json", replacing("\"name\": \"Attack2\"", "\"name\": \"Attack9\""),
         "Battle.json attacker: attack \"Attack9\" is no action"},
    };
    for (const char* mode : {"", "--p1 bot:tavine:0.5 --p2 dummy"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " " + mode + ": " + c.reason);
            std::filesystem::remove_all(scratch);
            std::filesystem::copy(Velmor::Testing::ShippedRoot(), scratch,
                                  std::filesystem::copy_options::recursive);
            const ToolRun shipped =
                Battle(std::string(mode) + " --seconds 1 --resources " + scratch.string());
            EXPECT_EQ(shipped.Exit, 0) << shipped.Output;
            std::stringstream original;
            original << std::ifstream(scratch / c.file).rdbuf();
            std::ofstream(scratch / c.file, std::ios::trunc) << c.edit(original.str());
            const ToolRun broken = Battle(std::string(mode) + " --seconds 1 --resources " + scratch.string());
            EXPECT_EQ(broken.Exit, 1);
            EXPECT_NE(broken.Output.find(c.reason), std::string::npos) << broken.Output;
            EXPECT_EQ(broken.Output.find("Winner"), std::string::npos) << broken.Output;
        }
    }
    std::filesystem::remove_all(scratch);
}

}  // namespace

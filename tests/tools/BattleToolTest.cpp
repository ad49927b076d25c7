/*
 * Runs the battle tool as a separate process and judges it by its exit code and by pieces of its
 * printed text. The refusal tests ask for a nonzero exit together with a message that names the
 * cause, and most also check that no winner was printed. The match tests play two-second battles
 * through the driver: local, online over a lossy link, and against a game server hosted by the
 * test process. Shipped content is read in place, except where a test has to damage it; that test
 * works on a scratch copy.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "match/driver/ClientGame.h"
#include "tests/support/LoopbackGameServer.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/ToolRun.h"

namespace {

using Velmor::Testing::ToolRun;

// The battle tool as a user runs it.
ToolRun Battle(const std::string& arguments) {
    return Velmor::Testing::RunTool(std::string(VELMOR_BATTLE_TOOL) + " " + arguments);
}

TEST(BattleTool, RefusesASeedItCannotHold) {
    // The limit is 2147483647, the largest signed 32-bit value, and it holds for the last battle's
    // seed as well. From 2147483600, 48 battles end exactly on it (2147483600 + 47), while 100
    // would pass it. 4294967297 is 2^32 + 1, which would turn into 1 if it were cut to 32 bits.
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
        // Compared both ways, so a seed within the limit must run, and must not draw a complaint
        // about `--seed` either.
        EXPECT_EQ(run.Exit != 0, c.refused) << run.Output;
        EXPECT_EQ(run.Output.find("--seed") != std::string::npos, c.refused) << run.Output;
    }
}

TEST(BattleTool, RefusesContentTheValidatorRejectsWithItsReasons) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto scratch =
        std::filesystem::temp_directory_path() / ("velmor-battle-tool-" + std::to_string(::getpid()));
    // The shipped file with one text replaced by another.
    const auto replacing = [](std::string from, std::string to) {
        // Only the first occurrence changes. If `from` is not in the file, `find` returns npos and
        // `replace` throws, so a case whose text has left the shipped file fails instead of
        // testing unchanged content.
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
            // Each case starts from a new copy, or the damage of the case before it would still be
            // there.
            std::filesystem::remove_all(scratch);
            std::filesystem::copy(Velmor::Testing::ShippedRoot(), scratch,
                                  std::filesystem::copy_options::recursive);
            const ToolRun shipped =
                Battle(std::string(mode) + " --seconds 1 --resources " + scratch.string());
            // The untouched copy has to play first; only then can the failure below be put down to
            // the edit.
            EXPECT_EQ(shipped.Exit, 0) << shipped.Output;
            std::stringstream original;
            // The file is read in full before the next statement truncates it. That statement's
            // stream is a temporary, so the new text is flushed and closed before the tool opens
            // it.
            original << std::ifstream(scratch / c.file).rdbuf();
            std::ofstream(scratch / c.file, std::ios::trunc) << c.edit(original.str());
            const ToolRun broken = Battle(std::string(mode) + " --seconds 1 --resources " + scratch.string());
            // Exactly 1, since a tool killed by a signal would also give a nonzero value.
            EXPECT_EQ(broken.Exit, 1);
            EXPECT_NE(broken.Output.find(c.reason), std::string::npos) << broken.Output;
            EXPECT_EQ(broken.Output.find("Winner"), std::string::npos) << broken.Output;
        }
    }
    std::filesystem::remove_all(scratch);
}

// The first line that starts with `start`.
std::string Line(const std::string& output, const std::string& start) {
    // The leading newline ties the match to the start of a line, so the very first line of the
    // output is not found.
    const std::size_t at = output.find("\n" + start);
    // For "a\nHash: 7\n" the match is at 1 and the next newline at 9, so 9 - 1 - 1 = 7 characters
    // are taken. If no newline follows, the count is huge and `substr` stops at the end of the
    // text.
    return at == std::string::npos ? std::string()
                                   : output.substr(at + 1, output.find('\n', at + 1) - at - 1);
}

TEST(BattleTool, RefusesMatchOptionsThatDoNotGoTogether) {
    // `named` is the option the message must mention, which may be one that is absent: a server
    // without a session is refused over `--session`. Port 70000 is above 65535, and names under
    // `.invalid` are reserved so that they do not resolve.
    const struct {
        const char* arguments;
        const char* named;
    } cases[] = {
        {"--local --p2 random", "--p2"},
        {"--local --p1 bot:tavine:0", "--p1"},
        {"--online --p2 dummy", "--p2"},
        {"--loss 0.2", "--loss"},
        {"--online --loss 1.5", "--loss"},
        {"--online --latency -1", "--latency"},
        {"--local --online", "--online"},
        {"--local --synctest", "--synctest"},
        {"--online --battles 3", "--battles"},
        {"--server 127.0.0.1:7777", "--session"},
        {"--server 127.0.0.1:70000 --session s", "--server"},
        {"--server no-such-host.invalid:7777 --session s", "--server"},
        {"--server 127.0.0.1 --session s", "--server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run =
            Battle(std::string(c.arguments) + " --seconds 1 --resources " + Velmor::Testing::ShippedRoot());
        EXPECT_NE(run.Exit, 0) << run.Output;
        EXPECT_NE(run.Output.find(c.named), std::string::npos) << run.Output;
        EXPECT_EQ(run.Output.find("Winner"), std::string::npos) << run.Output;
    }
}

// Through the match driver: a local battle against the battle's own bot, and an online one over
// loopback UDP at 20 % loss that ends on the server's end with the client's predictions its states.
TEST(BattleTool, PlaysThroughTheMatchDriver) {
    const ToolRun local = Battle("--local --seconds 2 --resources " + Velmor::Testing::ShippedRoot());
    EXPECT_EQ(local.Exit, 0) << local.Output;
    EXPECT_NE(local.Output.find("Local battle against the bot tavine (difficulty 0.3)"), std::string::npos)
        << local.Output;
    // Two seconds at 60 ticks a second.
    EXPECT_NE(local.Output.find("Ticks: 120"), std::string::npos) << local.Output;
    EXPECT_EQ(
        Line(Battle("--local --seconds 2 --resources " + Velmor::Testing::ShippedRoot()).Output, "Hash: "),
        Line(local.Output, "Hash: "))
        << "a local battle plays the same every time";

    const ToolRun online = Battle("--online --loss 0.2 --reorder 0.1 --latency 20 --seconds 2 --resources " +
                                  Velmor::Testing::ShippedRoot());
    EXPECT_EQ(online.Exit, 0) << online.Output;
    // The rollback and re-simulation lines are matched by their labels alone, so their counts may
    // vary between runs; the end tick and the equal final state may not.
    for (const char* line :
         {"Link each way: loss 20%, reorder 10%, latency 20 ms", "Ended by the server at tick 120",
          "Rollbacks: ", "Re-simulated ticks: ", "of them unlike the server's",
          "Final state (tick 120): equal to the server's"}) {
        EXPECT_NE(online.Output.find(line), std::string::npos) << line << "\n" << online.Output;
    }
}

// Any server that speaks the protocol: here the loopback game server in this process, and the
// tool in another, as a user runs it against a server of their own.
TEST(BattleTool, PlaysAgainstAGameServerOutsideTheProcess) {
    Velmor::Testing::LoopbackGameServer::Options options;
    options.FirstTick = 0;
    options.FirstInputTick = Velmor::Gameplay::ClientGame::InputLag;
    // The same length as the `--seconds 2` given to the tool, so both sides end at tick 120.
    const auto battle = Velmor::Testing::ShippedBattle(2);
    Velmor::Testing::LoopbackGameServer server(*battle, options);
    // This call blocks until the tool exits, so the server must already be up and must answer
    // without this thread.
    const ToolRun run =
        Battle("--server " + server.Address().ToString() +
               " --session player-session-7 --seconds 2 --resources " + Velmor::Testing::ShippedRoot());
    EXPECT_EQ(run.Exit, 0) << run.Output;
    EXPECT_NE(run.Output.find("Battle against the game server at " + server.Address().ToString()),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("Ended by the server at tick 120"), std::string::npos) << run.Output;
    const auto stats = server.CurrentStats();
    // Stops the test here when no session arrived, because `front()` on an empty list is
    // undefined.
    ASSERT_FALSE(stats.SessionIds.empty());
    EXPECT_EQ(stats.SessionIds.front(), "player-session-7");
    EXPECT_GT(stats.Disconnects, 0);
}

}  // namespace

/*
 * Checks the include checker at three levels. The first test feeds raw text to the include reader,
 * the second runs the project's rule table over pairs of a file and one include, and the third
 * runs the built program on a small tree in the temporary folder, once with a wrong include and
 * once with it mended. The first two work on strings alone, so the source files they name need not
 * exist.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/layers/IncludeCheck.h"

using Velmor::Tools::IncludeCheck;
using Velmor::Tools::LayerRules;

namespace {

// Turns violations into readable lines for the message of a failed check; nothing is decided from
// them.
std::vector<std::string> Texts(const std::vector<Velmor::Tools::LayerViolation>& violations) {
    std::vector<std::string> texts;
    for (const auto& violation : violations) {
        texts.push_back(violation.Text());
    }
    return texts;
}

TEST(LayerCheck, ReadsIncludesOutsideComments) {
    const auto includes = IncludeCheck::ReadIncludes(
        "#include \"core/Log.h\"\n"
        "  #  include <vector>  // the lists\n"
        "// #include \"engine/Time.h\"\n"
        "/* a block\n"
        "#include \"engine/Host.h\"\n"
        "*/ #include <thread>\n"
        "int x; /* */ #include \"not/a/directive.h\"\n"
        "#include_next <stdio.h>\n"
        "#define include \"bots/Bobot.h\"\n");
    // Stops the test on a wrong count, because the checks below index the list.
    ASSERT_EQ(includes.size(), 3u);
    EXPECT_EQ(includes[0].Path, "core/Log.h");
    EXPECT_FALSE(includes[0].Angled);
    EXPECT_EQ(includes[0].Line, 1);
    EXPECT_EQ(includes[1].Path, "vector");
    EXPECT_TRUE(includes[1].Angled);
    EXPECT_EQ(includes[2].Path, "thread");
    EXPECT_EQ(includes[2].Line, 6);
}

// The project's table against single includes: what each folder may and may not use.
TEST(LayerCheck, ProjectRulesFollowTheLayers) {
    struct Case {
        const char* file;
        const char* include;
        // Empty: allowed.
        const char* why;
    };
    // The rows come in contrasts. A subfolder can have rules of its own: filesystem is refused to
    // simulation/world but allowed to simulation/contentfiles, and tests/support is refused to
    // tools/layers but open to tools/battle/MatchRun.cpp. Direction counts too: lobby may use app,
    // while app may not use lobby. The last row fails for its folder, although the header it
    // includes is allowed to many others.
    const Case cases[] = {
        {"simulation/world/Game.cpp", "\"core/Log.h\"", ""},
        {"simulation/world/Game.cpp", "\"records/BattleData.h\"", ""},
        {"simulation/world/Game.cpp", "\"simulation/states/State.h\"", ""},
        {"simulation/world/Game.cpp", "<btBulletCollisionCommon.h>", ""},
        {"simulation/world/Game.cpp", "\"engine/Time.h\"", "simulation/ may not use engine/"},
        {"simulation/world/Game.cpp", "\"simulation/contentfiles/FileData.h\"",
         "simulation/ may not use simulation/contentfiles/"},
        {"simulation/world/Game.cpp", "\"simulation/synctest/SyncTest.h\"",
         "simulation/ may not use simulation/synctest/"},
        {"simulation/world/Game.cpp", "<filesystem>", "simulation/ is pure"},
        {"simulation/fighter/Player.cpp", "<thread>", "simulation/ is pure"},
        {"core/Log.cpp", "<sys/socket.h>", "core/ is pure"},
        {"bots/Bobot.cpp", "<SDL2/SDL.h>", "bots/ is pure"},
        {"simulation/contentfiles/FileData.cpp", "<filesystem>", ""},
        {"simulation/contentfiles/FileData.cpp", "\"simulation/content/GameDataHolder.h\"", ""},
        {"simulation/synctest/SyncTest.cpp", "\"simulation/world/Game.h\"", ""},
        {"bots/Bobot.cpp", "\"simulation/fighter/Player.h\"", ""},
        {"bots/Bobot.cpp", "\"simulation/synctest/InputScript.h\"", "bots/ may not use simulation/synctest/"},
        {"core/math/ExtendVector.h", "\"runtime/Pool.h\"", "core/ may not use runtime/"},
        {"records/UserData.h", "\"simulation/world/Game.h\"", "records/ may not use simulation/"},
        {"engine/Logger.cpp", "\"core/Log.h\"", "engine/ may not use core/"},
        {"engine/Host.cpp", "<curl/curl.h>", ""},
        {"runtime/CoreLogBridge.cpp", "\"core/Log.h\"", ""},
        {"runtime/Pool.cpp", "\"engine/SceneObject.h\"", ""},
        {"runtime/Pool.cpp", "\"simulation/world/Game.h\"", "runtime/ may not use simulation/"},
        {"platform/Ads.cpp", "\"core/Log.h\"", "platform/ may not use core/"},
        {"match/ClientGame.cpp", "\"bots/Bobot.h\"", ""},
        {"match/ClientGame.cpp", "\"platform/Matchmaking.h\"", ""},
        {"match/ClientGame.cpp", "\"backend/DataServer.h\"", "match/ may not use backend/"},
        {"match/ClientGame.cpp", "\"simulation/synctest/InputScript.h\"",
         "match/ may not use simulation/synctest/"},
        {"backend/DataServer.cpp", "\"simulation/world/Game.h\"", "backend/ may not use simulation/"},
        {"localbackend/Database.cpp", "\"backend/SaveGame.h\"", ""},
        {"lobby/Lobby.cpp", "\"app/Controller.h\"", ""},
        {"app/Controller.cpp", "\"lobby/Lobby.h\"", "app/ may not use lobby/"},
        {"app/Controller.cpp", "\"simulation/contentfiles/FileData.h\"", ""},
        {"tools/battle/main.cpp", "\"simulation/synctest/SyncTest.h\"", ""},
        {"tools/layers/main.cpp", "\"tests/support/ShippedContent.h\"", "tools/ may not use tests/support/"},
        {"tools/battle/MatchRun.cpp", "\"tests/support/LoopbackGameServer.h\"", ""},
        {"tools/viewer/BattleViewer.h", "\"tools/battle/BotBattle.h\"", ""},
        {"bench/SnapshotBench.cpp", "\"tests/support/ShippedContent.h\"", ""},
        {"bench/MatchDriverBench.cpp", "\"tools/battle/MatchRun.h\"", ""},
        {"tests/bots/BotFixture.h", "\"tests/support/ShippedContent.h\"", ""},
        {"tests/bots/BotFixture.h", "\"tests/bots/BotFixture.h\"", ""},
        {"tests/bots/BobotTest.cpp", "\"tests/simulation/world/BattleFixture.h\"", ""},
        {"tests/simulation/world/WorldTest.cpp", "\"tests/bots/BotFixture.h\"",
         "tests/simulation/ may not use tests/bots/"},
        {"tests/window/WindowTest.cpp", "\"tests/media/MediaFixture.h\"", ""},
        {"tests/localbackend/StoreTest.cpp", "\"tests/backend/BackendFixture.h\"", ""},
        {"tests/backend/ReplyTest.cpp", "\"tests/localbackend/Fixture.h\"",
         "tests/backend/ may not use tests/localbackend/"},
        {"tests/engine/HostTest.cpp", "\"simulation/world/Game.h\"", "tests/engine/ may not use simulation/"},
        {"tests/simulation/snapshots/DeterminismTest.cpp", "\"simulation/synctest/SyncTest.h\"", ""},
        {"tests/tools/LayerCheckTest.cpp", "\"tools/layers/IncludeCheck.h\"", ""},
        {"docs/Example.cpp", "\"core/Log.h\"", "the folder belongs to no layer"},
    };
    const IncludeCheck check(LayerRules::Project());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " including " + c.include);
        // The path only selects the rules and the text is passed in beside it, so each row is
        // judged as a file holding this single include.
        const auto violations = check.CheckFile(c.file, "#include " + std::string(c.include) + "\n");
        if (*c.why == '\0') {
            EXPECT_TRUE(violations.empty()) << testing::PrintToString(Texts(violations));
        } else {
            // Exactly one violation is wanted, so an include that broke two rules and was reported
            // twice would fail here. The check also guards the indexing below.
            ASSERT_EQ(violations.size(), 1u);
            EXPECT_EQ(violations[0].File, c.file);
            // The row gives only part of the reason, such as "simulation/ is pure", so the rest of
            // the wording may change without touching the table.
            EXPECT_NE(violations[0].Why.find(c.why), std::string::npos) << violations[0].Text();
        }
    }
}

// A small tree with one wrong include: the program names the file, the line and the include,
// and fails; mended, it passes.
TEST(LayerCheck, ProgramFailsOnAWrongIncludeNamingFileAndInclude) {
    const auto root =
        std::filesystem::temp_directory_path() / ("velmor-layer-check-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    // Makes the parent folders as needed and replaces a file that already exists, which is how the
    // wrong include is mended later. The stream closes within the statement, so the program
    // started afterwards sees the full text.
    const auto write = [&](const std::string& file, const std::string& text) {
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("core/Log.h", "#pragma once\n#include <string>\n");
    write("engine/Time.h", "#pragma once\n");
    write("simulation/world/Game.cpp", "#include \"core/Log.h\"\n\n#include \"engine/Time.h\"\n");
    // Build output and hidden folders are not the project's sources.
    write("build/simulation/Generated.cpp", "#include \"engine/Time.h\"\n");
    // Both this file and the one before hold the same forbidden include below a folder named
    // simulation. If either were scanned, the program would report more than the one violation
    // expected.
    write(".cache/simulation/Stale.cpp", "#include \"engine/Time.h\"\n");

    // Runs the program on the tree as it stands at that moment and returns its exit code with
    // everything it printed, errors included, as the shell joins the two streams. It captures by
    // reference and keeps nothing between calls, so it serves both before and after the mending.
    const auto run = [&] {
        const std::string command = std::string(VELMOR_LAYER_CHECK) + " " + root.string() + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        char buffer[4096];
        // Lines longer than the buffer arrive in pieces and are joined again by the append.
        // Reading goes on to the end before pclose, so the program is not cut off while still
        // writing.
        while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        const int status = pipe != nullptr ? ::pclose(pipe) : -1;
        // A pipe that did not open leaves the status at -1, which does not count as a normal exit,
        // so the code returned is -1. The same happens when the shell is ended by a signal, and -1
        // matches neither of the codes expected below.
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, output);
    };
    const auto [exit, output] = run();
    EXPECT_EQ(exit, 1);
    // The whole text is compared, not searched, so an extra line or a different count in the
    // summary fails the test.
    EXPECT_EQ(output,
              "simulation/world/Game.cpp:3: includes \"engine/Time.h\": simulation/ may not use engine/\n"
              "1 include breaks the layers\n");

    write("simulation/world/Game.cpp", "#include \"core/Log.h\"\n");
    const auto [mendedExit, mendedOutput] = run();
    // Only the exit code is checked for the mended tree; the output is printed if it is not zero.
    EXPECT_EQ(mendedExit, 0) << mendedOutput;
    std::filesystem::remove_all(root);
}

}  // namespace

/*
 * Tests the game object that holds the current player record: its starting state, the battle id
 * set through the current player interface, the debug flag that follows the record into the
 * preferences, and the event raised when the record is replaced. The fixture runs a headless
 * engine over a scratch folder, because the flag is read back from that engine's preferences. The
 * event is static and shared by all tests, so the fixture clears its handlers before and after
 * each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/Game.h"
#include "engine/HeadlessRunner.h"
#include "engine/PlayerPrefs.h"
#include "records/MyData.h"

namespace Velmor::Testing {
namespace {

using App::Game;

class GameTest : public ::testing::Test {
protected:
    GameTest() {
        std::filesystem::remove_all(root);
        runner = std::make_unique<Engine::HeadlessRunner>(
            Engine::HostOptions{root / "Assets", root / "Data", nullptr});
        Game::OnMyDataChanged.Clear();
    }
    // The handlers go first, since they capture locals of a test that has ended. The engine is
    // taken down before its folder is deleted.
    ~GameTest() override {
        Game::OnMyDataChanged.Clear();
        runner.reset();
        std::filesystem::remove_all(root);
    }

    static std::shared_ptr<MyData> Record(bool debug) {
        auto record = std::make_shared<MyData>();
        record->Debug = debug;
        return record;
    }
    // The default of -1 tells a flag that was never stored from one stored as 0.
    int PlayerDebug() { return runner->GetHost().Prefs().GetInt("PlayerDebug", -1); }

    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("velmor-app-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<Engine::HeadlessRunner> runner;
    // Built before the constructor's body makes the engine and destroyed after the destructor's
    // body has reset it, so the game's own construction and destruction run without this fixture's
    // engine.
    Game game;
};

TEST_F(GameTest, StartsWithoutARecordOrABattle) {
    EXPECT_EQ(game.MyData(), nullptr);
    EXPECT_EQ(game.gameId, -1);
    EXPECT_EQ(game.RemoteState, App::RemoteState::None);
    EXPECT_TRUE(Game::IsLow);
}

TEST_F(GameTest, TheBattleTheBackEndMadeIsTheGamesBattle) {
    // As the local back end hands it over, through the current player.
    ICurrentPlayer& currentPlayer = game;
    currentPlayer.SetGameId(12);
    EXPECT_EQ(game.gameId, 12);
}

TEST_F(GameTest, TheRecordsDebugFlagOpensThePanelOnceAndFollowsIntoThePrefs) {
#ifdef NDEBUG
    // A release build opens the panel only for a developer account.
    game.SetMyData(Record(false));
    EXPECT_EQ(PlayerDebug(), 0);
    EXPECT_FALSE(game.debugPanelInitialized);
#endif
    game.SetMyData(Record(true));
    EXPECT_EQ(PlayerDebug(), 1);
    EXPECT_TRUE(game.debugPanelInitialized);

    // The flag taken back is stored, but the panel stays open.
    game.SetMyData(Record(false));
    EXPECT_EQ(PlayerDebug(), 0);
    EXPECT_TRUE(game.debugPanelInitialized);
    game.SetMyData(nullptr);
    EXPECT_EQ(PlayerDebug(), 0);
}

TEST_F(GameTest, EveryReplacementRaisesTheEvent) {
    std::vector<std::shared_ptr<MyData>> seen;
    // The handler reads the record from the game instead of receiving it, so the list also proves
    // that the new record is in place before the event is raised.
    const int id = Game::OnMyDataChanged.Add([&] { seen.push_back(game.MyData()); });
    const auto record = Record(false);
    game.SetMyData(record);
    game.SetMyData(record);
    const auto other = Record(false);
    game.SetMyData(other);
    // Shared pointers compare by address. Setting the same record twice must raise the event
    // twice, and other counts as different although its content is the same.
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<MyData>>{record, record, other}));

    Game::OnMyDataChanged.Remove(id);
    game.SetMyData(record);
    EXPECT_EQ(seen.size(), 3u);
    // The app's current account is the same record.
    EXPECT_EQ(game.Current(), record);
}

TEST_F(GameTest, HandlersComeAndGoFromOtherThreadsWhileTheRecordIsReplaced) {
    std::atomic<int> main{0};
    Game::OnMyDataChanged.Add([&] { ++main; });
    std::atomic<bool> stop{false};
    std::atomic<int> raisedOnThreads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop) {
                // Counts up only when a replacement falls between this Add and the Remove below,
                // so the total differs from run to run and is compared only with itself.
                const int id = Game::OnMyDataChanged.Add([&] { ++raisedOnThreads; });
                Game::OnMyDataChanged.Remove(id);
            }
        });
    }
    constexpr int replacements = 2000;
    for (int i = 0; i < replacements; ++i) {
        game.SetMyData(Record(false));
    }
    // Must come before the joins, as the threads loop until they see it.
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    // The handler added first was never lost to a concurrent change of the list.
    EXPECT_EQ(main, replacements);
    // Every handler the threads added is gone again.
    const int before = raisedOnThreads;
    game.SetMyData(Record(false));
    EXPECT_EQ(raisedOnThreads, before);
    EXPECT_EQ(main, replacements + 1);
}

}  // namespace
}  // namespace Velmor::Testing

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bots/Bobot.h"
#include "core/gameplay/GameInput.h"
#include "core/gameplay/GameTime.h"
#include "match/connection/ClientConnection.h"
#include "match/connection/EndPoint.h"
#include "match/connection/RateLimitedLog.h"
#include "match/input/IInputManager.h"
#include "match/replay/Replay.h"
#include "simulation/snapshots/GameState.h"
#include "simulation/world/Game.h"

namespace Velmor {
class BattleData;
class Player;
}  // namespace Velmor

namespace Velmor::Engine {
class MainThreadQueue;
}

namespace Velmor::Gameplay {

// Runs one match on the client. Every frame it restores the newest state the game server sent
// and simulates again the ticks it had already predicted, then simulates every tick the match
// clock says is due with the local player's input, which it sends to the server stamped a few
// ticks ahead. The rival's inputs come with the server's states, or from a bot. The same code
// runs an online match, a local battle (no server: the client starts the match itself and a bot
// plays the rival) and a replay played back through a stand-in connection, clock and input.
//
// Threads: everything runs on the thread that constructed it (the main thread). What the
// connection raises on its own threads (the connect acknowledgement, the game start, a failure)
// is posted to the main-thread queue and runs when the queue is drained, which the frame loop
// does every frame, also while the battle waits for the start.
class ClientGame {
public:
    using ConnectionType = Networking::ClientConnection<GameInput, GameState>;
    using SnapshotWithInputs = ConnectionType::SnapshotWithInputs;

    // Ticks by which the local input is sent ahead, before the input source's own lag.
    static constexpr std::int32_t InputLag = 4;
    // A frame that finds the clock further than this from the tick counter jumps instead.
    static constexpr std::int32_t MaxCatchUpTicks = 8;
    // A state older than this many ticks is restored without simulating the ticks since: one
    // second of simulation in a single frame would stall it, and the clock jump follows.
    static constexpr std::int32_t MaxResimulatedTicks = 60;

    // What the rollback did, for the developer tools and the tests.
    struct RollbackCounts {
        std::int64_t Rollbacks = 0;
        std::int64_t ResimulatedTicks = 0;
        // Older than a state already restored: recorded, not restored.
        std::int64_t OlderStates = 0;
        // Refused by the world (the log says why).
        std::int64_t RefusedStates = 0;
        // Restored without simulating again: too far behind.
        std::int64_t FarBehindStates = 0;
        std::int64_t ClockJumps = 0;
    };

    // Starts connecting at once. An end point with port 0 names no server (a local battle): no
    // socket is opened and the connection counts as failed from the start, so every local battle
    // plays the same way. `mainThread` must outlive the driver.
    ClientGame(const EndPoint& endPoint, std::int32_t playerId, std::optional<std::string> playerSessionId,
               std::function<void(std::int32_t gameId)> onServerConnected,
               std::function<void(Player& local, Player& remote)> onServerGameReady,
               Engine::MainThreadQueue& mainThread);
    ~ClientGame();
    ClientGame(const ClientGame&) = delete;
    ClientGame& operator=(const ClientGame&) = delete;

    // Replaced by a stand-in connection for replay playback.
    std::shared_ptr<ConnectionType> Connection;
    std::function<void(std::int32_t gameId)> OnServerConnected;
    std::function<void(Player& local, Player& remote)> OnServerGameReady;
    std::unique_ptr<Velmor::Game> game;
    // The match clock; absent until the match starts.
    std::optional<GameTime> gameTime;
    // Local inputs sent and not yet covered by a server state, each stamped with the tick it
    // takes effect at; at most one per tick.
    std::vector<GameInput> pendingInputs;
    // The rival's: the input list of the last restored state, or the bot's.
    std::vector<GameInput> rivalInputs;
    std::int32_t PlayerId = 0;
    // Shared-clock milliseconds when the match start was handled; -1 before.
    std::int64_t ReadyReceived = -1;
    bool serverGameReady = false;
    bool ConnectionFailed = false;
    bool PlayingReplay = false;
    bool ShouldSaveReplay = false;
    Gameplay::Replay Replay;
    // The local input source; set once Started holds, before the first Next.
    Velmor::IInputManager* IInputManager = nullptr;
    bool RecievedEndFromServer = false;
    // This frame's own record of the world, while a battle without a server is recorded, with the
    // rival's inputs as the frame's ticks applied them.
    std::optional<SnapshotWithInputs> fakeState;
    // Plays the rival in a local battle.
    std::unique_ptr<Ai::Bobot> bobot;

    // Raised once, on the main thread, when an online connection fails or falls silent for
    // 15 s after the match has started (and before the server has ended it), or sends a game
    // start the match cannot begin from, with the reason: the battle scene shows it, as the
    // match would otherwise play on against a rival that no longer moves.
    std::function<void(const std::string& reason)> OnConnectionLost;
    bool ConnectionLost = false;
    // The scene loader's log, copied into each recorded frame and then emptied; none without one.
    std::vector<std::string>* SceneLoaderLog = nullptr;
    RollbackCounts Counts;

    // Creates the battle world. A game start that came before it is handled now.
    void Setup(std::shared_ptr<const BattleData> battleData);
    // Starts the match: the clock at `startTime` (shared-clock milliseconds) and the world at
    // `state`. The connection's game start comes here on the main thread; a local battle calls
    // it itself. A second start is ignored.
    void ServerGameReady(std::int64_t startTime, const GameState& state);
    void SetReady();
    void Pause(bool paused);
    void Destroy();
    // One frame of the match; called every frame once Started holds.
    void Next();
    // The rival's input for a tick ahead (a bot's).
    void AddRivalInput(const GameInput& input);

    Player& LocalPlayer() const;
    Player& RemotePlayer() const;
    // The connection has heard from the server within 15 s.
    bool Active() const { return !Connection->HasTimedOut(); }
    // From 3 s before the match start on, once the start has been handled.
    bool AboutToStart() const { return serverGameReady && gameTime->AboutToStart(); }
    bool Started() const { return serverGameReady && gameTime->HasStarted(); }
    // The tick of the newest state restored; -1 before the first.
    std::int32_t NewestRestoredTick() const { return newestRestoredTick; }

private:
    struct HeldStart {
        std::int64_t StartTime;
        GameState State;
    };

    bool IsPlayer1() const;
    bool Recording() const { return ShouldSaveReplay && !PlayingReplay; }
    void Tick();
    // Reads, stamps, sends and keeps the local input of the tick at the counter.
    void TakeLocalInput();
    void SyncState(SnapshotWithInputs& packet);
    static GameInput InputForFrame(std::int32_t tick, const std::vector<GameInput>& list);
    void FailedConnection();
    void FailStart(const std::string& reason);
    void ReportLost(const std::string& reason);
    // Runs `work` now on the main thread, else posts it there.
    void OnMainThread(std::function<void()> work);
    ReplaySnapshot StartRecordedFrame(std::int64_t now, std::int32_t expected);

    Engine::MainThreadQueue& mainThread;
    const std::thread::id mainThreadId = std::this_thread::get_id();
    // Posted work is dropped once the driver is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool hasServer = true;
    std::shared_ptr<const BattleData> battleData;
    std::optional<HeldStart> heldStart;
    // No state older than this is restored: the pending inputs up to it are gone.
    std::int32_t newestRestoredTick = -1;
    // This frame's record, while one is kept, and the local inputs it has read so far.
    std::optional<ReplaySnapshot> recordedFrame;
    std::int32_t inputsTaken = 0;
    Networking::RateLimitedLog refusedStates{LogLevel::Warning, std::chrono::milliseconds(1000)};
};

}  // namespace Velmor::Gameplay

#include "match/driver/ClientGame.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "core/Log.h"
#include "core/gameplay/Clock.h"
#include "core/gameplay/Frame.h"
#include "engine/MainThreadQueue.h"
#include "records/BattleData.h"
#include "simulation/fighter/Player.h"

namespace Velmor::Gameplay {

namespace {

// One input per tick: a later one for a tick already held replaces it (after the clock has
// jumped back, the same tick is stamped again), so a lookup never finds a stale one.
void StoreByTick(std::vector<GameInput>& list, const GameInput& input) {
    if (list.empty() || list.back().Tick < input.Tick) {
        list.push_back(input);
        return;
    }
    const auto same = std::find_if(list.begin(), list.end(),
                                   [&](const GameInput& held) { return held.Tick == input.Tick; });
    if (same != list.end()) {
        *same = input;
    } else {
        list.push_back(input);
    }
}

}  // namespace

ClientGame::ClientGame(const EndPoint& endPoint, std::int32_t playerId,
                       std::optional<std::string> playerSessionId,
                       std::function<void(std::int32_t gameId)> onServerConnected,
                       std::function<void(Player& local, Player& remote)> onServerGameReady,
                       Engine::MainThreadQueue& queue)
    : Connection(std::make_shared<ConnectionType>()),
      OnServerConnected(std::move(onServerConnected)),
      OnServerGameReady(std::move(onServerGameReady)),
      PlayerId(playerId),
      mainThread(queue) {
    const Networking::IPEndPoint address = endPoint.ToIPEndPoint();
    Log::Info("Game Server: " + address.ToString());
    Connection->OnServerConnected = [this](std::int32_t gameId) {
        OnMainThread([this, gameId] {
            if (OnServerConnected) {
                OnServerConnected(gameId);
            }
        });
    };
    Connection->OnServerGameReady = [this](std::int64_t startTime, const GameState& state) {
        OnMainThread([this, startTime, state] { ServerGameReady(startTime, state); });
    };
    Connection->OnFailedConnection = [this] { OnMainThread([this] { FailedConnection(); }); };
    if (address.Port == 0) {
        // Port 0 is how a battle without a server is set up. A socket "connected" there would
        // fail later, at a moment the system decides; a local battle must play the same way
        // every time, so there is no socket at all.
        hasServer = false;
        ConnectionFailed = true;
        Log::Info("Game Server: none at port 0, a local battle");
        return;
    }
    Connection->Setup(address, playerId, std::move(playerSessionId));
}

ClientGame::~ClientGame() {
    // The threads end before anything they post to goes.
    if (Connection) {
        Connection->Destroy();
    }
}

void ClientGame::OnMainThread(std::function<void()> work) {
    if (std::this_thread::get_id() == mainThreadId) {
        work();
        return;
    }
    mainThread.Post(std::weak_ptr<void>(alive), std::move(work));
}

void ClientGame::Setup(std::shared_ptr<const BattleData> battle) {
    if (game) {
        throw std::logic_error("ClientGame::Setup called twice");
    }
    if (battle == nullptr) {
        throw std::invalid_argument("ClientGame::Setup needs the battle record");
    }
    game = std::make_unique<Velmor::Game>(*battle);
    battleData = std::move(battle);
    if (heldStart) {
        const HeldStart start = std::move(*heldStart);
        heldStart.reset();
        ServerGameReady(start.StartTime, start.State);
    }
}

void ClientGame::ServerGameReady(std::int64_t startTime, const GameState& state) {
    if (serverGameReady) {
        Log::Warning("Game Server: a second game start ignored; the match has started");
        return;
    }
    if (!game) {
        // A server may start the match before the battle scene has set up the world.
        Log::Info("Game Server: game start before the battle is set up; held until then");
        heldStart = HeldStart{startTime, state};
        return;
    }
    // Further from this device's clock than that, the match time is nonsense and its arithmetic
    // would overflow.
    constexpr std::int64_t day = 24LL * 60 * 60 * 1000;
    const std::int64_t now = Networking::Clock::Time();
    if (startTime < now - day || startTime > now + day) {
        FailStart("the game start's time " + std::to_string(startTime) + " is more than a day from " +
                  std::to_string(now));
        return;
    }
    Log::Info("Server Game Ready");
    GameTime clock(startTime);
    try {
        game->SyncState(state, clock);
    } catch (const std::invalid_argument& error) {
        FailStart(std::string("the game start's state is refused: ") + error.what());
        return;
    }
    gameTime = clock;
    RemotePlayer().Remote = true;
    if (OnServerGameReady) {
        OnServerGameReady(LocalPlayer(), RemotePlayer());
    }
    ReadyReceived = Networking::Clock::Time();
    // Last: Started holds only once everything above has run.
    serverGameReady = true;
}

void ClientGame::SetReady() {
    if (Connection) {
        Connection->SetReady();
    }
}

void ClientGame::Pause(bool paused) {
    if (Connection) {
        Connection->Paused = paused;
    }
}

void ClientGame::Destroy() {
    if (Connection) {
        Connection->Destroy();
    }
}

bool ClientGame::IsPlayer1() const {
    return game->Player1->Id == PlayerId;
}

Player& ClientGame::LocalPlayer() const {
    return IsPlayer1() ? *game->Player1 : *game->Player2;
}

Player& ClientGame::RemotePlayer() const {
    return IsPlayer1() ? *game->Player2 : *game->Player1;
}

void ClientGame::FailStart(const std::string& reason) {
    // A match cannot begin from what that server sent: it is of no use, and the battle must know.
    Log::Error("Game Server: " + reason);
    ConnectionFailed = true;
    ReportLost(reason);
}

void ClientGame::FailedConnection() {
    ConnectionFailed = true;
    if (serverGameReady) {
        ReportLost("the connection to the game server failed");
    }
}

void ClientGame::ReportLost(const std::string& reason) {
    if (!hasServer || PlayingReplay || RecievedEndFromServer || ConnectionLost) {
        return;
    }
    ConnectionLost = true;
    Log::Error("Game Server: the match cannot go on with the server: " + reason);
    if (OnConnectionLost) {
        OnConnectionLost(reason);
    }
}

ReplaySnapshot ClientGame::StartRecordedFrame(std::int64_t now, std::int32_t expected) {
    ReplaySnapshot frame;
    frame.GameState = game->State();
    frame.CurrentTick = gameTime->CurrentTick;
    frame.RunningTime = gameTime->RunningTimeAt(now);
    frame.TickGap = expected - gameTime->CurrentTick;
    frame.ExpectedTickOnStart = expected;
    frame.Reliable = IInputManager->Reliable();
    frame.InputLag = IInputManager->InputLag();
    frame.Time = now - gameTime->startTime;
    frame.Log = IInputManager->GetLog();
    if (SceneLoaderLog != nullptr) {
        frame.Log.insert(frame.Log.end(), SceneLoaderLog->begin(), SceneLoaderLog->end());
        SceneLoaderLog->clear();
    }
    IInputManager->ClearLog();
    return frame;
}

void ClientGame::Next() {
    if (!game || !gameTime) {
        return;
    }
    if (IInputManager == nullptr) {
        throw std::logic_error("ClientGame::Next needs its input source (IInputManager)");
    }
    // One reading of the clock serves the whole frame: the ticks it runs are those due when it
    // began, and a replay played back at the recorded frame times runs the same ones.
    const std::int64_t now = gameTime->clock->time();
    const std::int32_t expected = gameTime->ExpectedTickAt(now);
    const bool recording = Recording();
    recordedFrame.reset();
    if (recording) {
        recordedFrame = StartRecordedFrame(now, expected);
    }
    inputsTaken = 0;

    // The tick counter may have been moved back since (a clock jump, a jump in a replay): a
    // state between the two may be restored again.
    newestRestoredTick = std::min(newestRestoredTick, gameTime->CurrentTick);
    std::optional<SnapshotWithInputs> last;
    while (Connection->HasSnapshot()) {
        SnapshotWithInputs packet = Connection->GetSnapshot();
        if (recording) {
            SnapshotWithInputs copy = packet;
            copy.ReceviedTime -= gameTime->startTime;
            recordedFrame->NetworkSnapshots.push_back(std::move(copy));
        }
        if (packet.Snapshot.Ended) {
            RecievedEndFromServer = true;
        }
        last = std::move(packet);
    }
    if (last) {
        SyncState(*last);
    }
    if (hasServer && !Active()) {
        ReportLost("no word from the game server for 15 s");
    }

    fakeState.reset();
    if (ConnectionFailed && recording) {
        fakeState = SnapshotWithInputs{Networking::Clock::Time(), game->State(), {}};
    }

    if (std::abs(static_cast<std::int64_t>(expected) - gameTime->CurrentTick) > MaxCatchUpTicks) {
        gameTime->CurrentTick = expected;
        ++Counts.ClockJumps;
    }

    if (RecievedEndFromServer) {
        Connection->Disconnect();
    }

    const std::int64_t loopStart = gameTime->clock->time();
    while (expected - gameTime->CurrentTick >= 1) {
        gameTime->CurrentTick += 1;
        TakeLocalInput();
        Tick();
    }

    if (recording) {
        recordedFrame->ExpectedTickOnEnd = gameTime->ExpectedTick();
        recordedFrame->TickDuration = static_cast<float>(gameTime->clock->time() - loopStart) / 1000.0f;
        if (fakeState) {
            recordedFrame->NetworkSnapshots.push_back(std::move(*fakeState));
            fakeState.reset();
        }
        if (Replay.BattleData == nullptr) {
            Replay.BattleData = battleData;
        }
        Replay.MyId = PlayerId;
        Replay.List.push_back(std::move(*recordedFrame));
        recordedFrame.reset();
    }
}

void ClientGame::TakeLocalInput() {
    IInputManager->ProcessInput();
    GameInput input = IInputManager->GetInput(gameTime->CurrentTick);
    if (recordedFrame) {
        recordedFrame->LocalInputs.push_back(input);
    }
    const std::int32_t lag = IInputManager->InputLag();
    // A source that cannot tell which tick a gesture belongs to returns it for every tick it is
    // asked: catch-up ticks keep what is held, not what is done once.
    if (inputsTaken > 0 && !IInputManager->Reliable()) {
        input.ClearOneTimeActions();
    }
    ++inputsTaken;
    input.Tick = input.Tick + InputLag - lag;
    if (!ConnectionFailed) {
        Connection->Send(input);
    }
    // One for a tick a restored state already covers would never be looked up.
    if (input.Present && input.Tick > newestRestoredTick) {
        StoreByTick(pendingInputs, input);
    }
}

void ClientGame::SyncState(SnapshotWithInputs& packet) {
    const std::int32_t tick = packet.Snapshot.Tick;
    // A reordered datagram: restoring it would simulate again ticks whose pending inputs the
    // newer state has already taken away.
    if (tick < newestRestoredTick) {
        ++Counts.OlderStates;
        return;
    }
    const std::int32_t old = gameTime->CurrentTick;
    gameTime->CurrentTick = tick;
    try {
        game->SyncState(packet.Snapshot, *gameTime);
    } catch (const std::invalid_argument& error) {
        gameTime->CurrentTick = old;
        ++Counts.RefusedStates;
        refusedStates.Write("Game Server: the state of tick " + std::to_string(tick) +
                            " is refused: " + error.what());
        return;
    }
    newestRestoredTick = tick;
    ++Counts.Rollbacks;
    std::erase_if(pendingInputs, [tick](const GameInput& input) { return input.Tick <= tick; });
    rivalInputs = std::move(packet.Inputs);
    const std::int64_t behind = static_cast<std::int64_t>(old) - tick;
    if (behind < 0 && -behind <= MaxCatchUpTicks) {
        // The server is ahead of this client: its state stands in for the ticks the client had
        // yet to simulate, but what the player did in them still takes effect a few ticks on,
        // which the server has yet to simulate.
        for (std::int32_t t = old + 1; t <= tick; ++t) {
            gameTime->CurrentTick = t;
            TakeLocalInput();
        }
        return;
    }
    if (behind > MaxResimulatedTicks) {
        ++Counts.FarBehindStates;
        Log::Warning("Game Server: the state of tick " + std::to_string(tick) + " came at tick " +
                     std::to_string(old) + ", more than " + std::to_string(MaxResimulatedTicks) +
                     " ticks behind: restored without simulating again");
        return;
    }
    for (std::int32_t t = tick + 1; t <= old; ++t) {
        gameTime->CurrentTick = t;
        Tick();
        ++Counts.ResimulatedTicks;
    }
}

void ClientGame::Tick() {
    if (bobot) {
        AddRivalInput(bobot->Tick(*game, *gameTime));
    }
    const GameInput local = InputForFrame(gameTime->CurrentTick, pendingInputs);
    const GameInput rival = InputForFrame(gameTime->CurrentTick, rivalInputs);
    Frame frame;
    frame.Time = *gameTime;
    frame.P1Input = IsPlayer1() ? local : rival;
    frame.P2Input = IsPlayer1() ? rival : local;
    game->Tick(frame, false);
    if (fakeState) {
        // What the rival played in this tick, after whatever handles the world's ticks (a training
        // dummy) rewrote it. Played back, the frame restores its own record and takes these as
        // the rival's inputs, with no bot: the bot's inputs for ticks ahead would leave the rival
        // standing.
        GameInput played = RemotePlayer().Input;
        if (played.Present) {
            played.Tick = gameTime->CurrentTick;
            fakeState->Inputs.push_back(played);
        }
    }
}

GameInput ClientGame::InputForFrame(std::int32_t tick, const std::vector<GameInput>& list) {
    const auto found =
        std::find_if(list.begin(), list.end(), [tick](const GameInput& input) { return input.Tick == tick; });
    return found != list.end() ? *found : GameInput{};
}

void ClientGame::AddRivalInput(const GameInput& input) {
    if (input.Present) {
        StoreByTick(rivalInputs, input);
    }
    const std::int32_t oldest = gameTime.value().CurrentTick - 1;
    std::erase_if(rivalInputs, [oldest](const GameInput& held) { return held.Tick < oldest; });
}

}  // namespace Velmor::Gameplay

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "match/connection/IPEndPoint.h"
#include "match/driver/ClientGame.h"
#include "simulation/snapshots/GameState.h"
#include "simulation/synctest/HeadlessBattle.h"
#include "tools/battle/BotBattle.h"

namespace Velmor {
class BattleData;
}

namespace Velmor::Tools {

// What the network does to the datagrams between the client and the loopback game server, each
// way.
struct MatchLink {
    double Loss = 0.0;
    double Reorder = 0.0;
    std::chrono::milliseconds Latency{0};
};

// One battle played through the match driver, as the app plays it.
struct MatchReport {
    // The server ended the battle (a local battle: the world did).
    bool Ended = false;
    std::int32_t EndTick = -1;
    // The client's world when the run stopped.
    Simulation::BattleResult Result;
    std::int64_t Frames = 0;
    // CPU time of the driver's work in one frame.
    double MeanFrameMicros = 0.0;
    double MaxFrameMicros = 0.0;
    Gameplay::ClientGame::RollbackCounts Counts;
    // Ticks the client ended a frame at with the rival's inputs in hand (the newest restored
    // state carried them), against the loopback server's state of the same tick.
    std::int64_t Compared = 0;
    std::int64_t Differing = 0;
    std::int32_t FirstDiffering = -1;
    // The last of them at or before the end, and whether it was the server's.
    std::int32_t FinalTick = -1;
    bool FinalEqual = false;
    // Why the connection was lost, when it was.
    std::string Lost;
};

// A local battle: no server, the client starts the match, a bot plays the rival; the player is
// random, scripted, idle or a bot too. Frames come
// every 1/60 s of a clock of its own, so it runs as fast as it can and the same every time.
MatchReport PlayLocal(const std::shared_ptr<const BattleData>& battle, const FighterSpec& local,
                      const FighterSpec& rival, std::uint64_t seed);
// Against the loopback game server, in this process, over real UDP in real time; the server
// plays the rival (random, script or idle).
MatchReport PlayOnline(const std::shared_ptr<const BattleData>& battle, const FighterSpec& local,
                       const FighterSpec& rival, std::uint64_t seed, const MatchLink& link);
// Against a game server outside the process, in real time.
MatchReport PlayAgainst(const std::shared_ptr<const BattleData>& battle, const FighterSpec& local,
                        const Networking::IPEndPoint& server, const std::string& session, std::uint64_t seed);

// "HOST:PORT" with an IPv4 address or a host name; nothing when it names no IPv4 socket address.
std::optional<Networking::IPEndPoint> ParseServer(const std::string& text);

}  // namespace Velmor::Tools

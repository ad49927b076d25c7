#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/gameplay/GameInput.h"
#include "match/connection/IPEndPoint.h"
#include "match/connection/UdpSocket.h"
#include "match/packets/ClientInputPacket.h"
#include "match/packets/ClientPacketHeader.h"
#include "match/packets/ClientPingPacket.h"
#include "match/packets/ServerStatePacket.h"
#include "match/sequences/ReceiverSequence.h"
#include "simulation/snapshots/GameState.h"
#include "tests/support/FaultyLink.h"

namespace Velmor {
class BattleData;
class Game;
}  // namespace Velmor

namespace Velmor::Testing {

// Datagrams a broken or hostile server sends between its good ones.
enum class BadDatagram {
    Empty,
    // A state packet cut short.
    Truncated,
    // Larger than the client's receive buffer.
    Oversized,
    UnknownKind,
    // A state packet that counts 255 rival inputs and ends after the real ones.
    InputCountPastEnd,
    // A state whose fighter counts 255 projectiles, cut off at the buffer's size.
    ProjectileCountPastEnd,
    // A whole state packet whose fighter stands at a position that is not a number.
    UnplayableState,
};

// The dedicated game server of an online match, on an ephemeral loopback port, for one
// client: it answers Connect and Ready, sends the game start until it is acknowledged, pings,
// applies each client input at its tick in its own authoritative world (the rival played by
// `Rival`), and sends a state packet after every tick with the acknowledgements of the
// client's input packets and the rival inputs ahead of the state. Faults can be injected on
// both directions, and bad datagrams between the good ones. Everything runs on one server
// thread; the test reads what happened through Stats and the records.
class LoopbackGameServer {
public:
    using RivalInput = std::function<GameInput(const Game& world, std::int32_t tick)>;
    using InputPacket = Networking::ClientInputPacket<GameInput>;
    using StatePacket = Networking::ServerStatePacket<GameState, GameInput>;

    struct Options {
        std::int32_t GameId = 4242;
        // The second fighter; not present on every tick when empty.
        RivalInput Rival;
        // Rival inputs after the state's tick that each state packet carries.
        std::int32_t RivalInputsAhead = 8;
        // The first tick the world runs. The match driver runs tick 0 first, as its clock's tick
        // counter starts at -1.
        std::int32_t FirstTick = 1;
        // A tick waits for the client's input of it, up to MaxInputWait; else it runs without.
        bool WaitForClientInputs = true;
        // Ticks before it run without waiting: the client sends nothing for them (the match
        // driver's first input takes effect 4 ticks after the start). Before it, FirstTick.
        std::optional<std::int32_t> FirstInputTick;
        std::chrono::milliseconds MaxInputWait{3000};
        // Shared-clock milliseconds from the first Ready to the start of the match.
        std::int64_t StartLead = 150;
        // 0: the game start is repeated every 17 ms until acknowledged; else exactly this many copies.
        int GameStartCopies = 0;
        // The game start goes out right after the connect acknowledgement, before any Ready.
        bool GameStartBeforeReady = false;
        // Connect packets ignored before the first one is answered.
        int DropFirstConnects = 0;
        // False: the server sends nothing of its own accord, only what the test asks for.
        bool Answer = true;
        std::chrono::milliseconds PingInterval{200};
        DatagramFaults ToClient;
        DatagramFaults FromClient;
        // Bad datagrams, sent in this order, one after a state packet with BadDatagramRate.
        std::vector<BadDatagram> BadDatagrams;
        double BadDatagramRate = 0.0;
        std::uint64_t Seed = 7;
    };

    struct Stats {
        int Connects = 0;
        int Readies = 0;
        int GameStartsSent = 0;
        int GameStartAcks = 0;
        int PingsSent = 0;
        int Disconnects = 0;
        int MessagePackets = 0;
        int BadDatagramsSent = 0;
        // Client datagrams the server could not read.
        int Unreadable = 0;
        // Messages taken in order, each once however often it came.
        int UniqueMessages = 0;
        // Ticks from the first input tick on that ran without the client's input.
        int MissedInputs = 0;
        std::int32_t WorldTick = 0;
        bool Ended = false;
        // The session id of every Connect, from this client or any other sender.
        std::vector<std::optional<std::string>> SessionIds;
        // Every client packet's header, in arrival order.
        std::vector<Networking::ClientPacketHeader> Headers;
        std::vector<Networking::ClientPingPacket> Echoes;
        // The message numbers of each input packet, in arrival order.
        std::vector<std::vector<std::int32_t>> PacketMessages;
    };

    // What the world ran: the inputs applied at each tick and the state after it.
    struct Record {
        std::map<std::int32_t, GameInput> ClientInputs;
        std::map<std::int32_t, GameInput> RivalInputs;
        std::map<std::int32_t, GameState> States;
    };

    LoopbackGameServer(const BattleData& battle, Options options);
    ~LoopbackGameServer();
    LoopbackGameServer(const LoopbackGameServer&) = delete;
    LoopbackGameServer& operator=(const LoopbackGameServer&) = delete;

    Networking::IPEndPoint Address() const { return address; }
    GameState InitialState() const { return initialState; }

    Stats CurrentStats() const;
    Record WorldRecord() const;
    // Waits until `done` holds for the stats, at most `bound`; whether it held.
    bool WaitFor(const std::function<bool(const Stats&)>& done,
                 std::chrono::milliseconds bound = std::chrono::seconds(20)) const;

    // From any thread; carried out by the server thread before they return.
    void SendPing();
    void SendConnectAck(std::int32_t gameId);
    void SetSilent(bool silent);

private:
    using Datagram = FaultyLink::Datagram;

    void Run();
    void Receive(const Datagram& datagram);
    void ReceiveForeign(const Datagram& datagram);
    void Handle(const Datagram& datagram);
    void HandleMessages(const InputPacket& packet);
    void Pace();
    void StepWorld(std::int64_t now);
    void SendState(const GameState& state);
    void SendBadDatagram();
    void SendGameStart();
    void Emit(Datagram datagram);
    void Post(std::function<void()> command);
    // Under `lock`: changes the stats and wakes WaitFor.
    void Update(const std::function<void(Stats&)>& change);

    template <typename Packet>
    static Datagram Write(const Packet& packet);

    Options options;
    std::unique_ptr<Game> world;
    GameState initialState;
    Networking::UdpSocket socket;
    Networking::IPEndPoint address;
    std::optional<Networking::IPEndPoint> client;
    FaultyLink toClient;
    FaultyLink fromClient;
    std::mt19937_64 random;

    // Server thread only.
    Networking::ReceiverSequence<std::uint8_t> packets{1024};
    Networking::ReceiverSequence<Networking::ClientMessage<GameInput>> messages{1024};
    std::map<std::int32_t, GameInput> clientInputs;
    std::map<std::int32_t, GameInput> rivalInputs;
    bool connected = false;
    bool silent = false;
    int connectsToDrop = 0;
    bool gameStartDue = false;
    bool gameStartAcked = false;
    int gameStartCopies = 0;
    std::int64_t startTime = 0;
    bool started = false;
    std::int64_t nextGameStart = 0;
    std::int64_t nextPing = 0;
    std::int32_t pingId = 0;
    std::int64_t nextFinalState = 0;
    std::optional<std::chrono::steady_clock::time_point> waitingSince;
    std::int32_t stateSequence = 0;
    std::size_t nextBad = 0;
    std::optional<StatePacket> lastState;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    Stats stats;
    Record record;
    std::deque<std::function<void()>> commands;
    std::int64_t commandsPosted = 0;
    std::int64_t commandsDone = 0;

    std::thread thread;
};

}  // namespace Velmor::Testing

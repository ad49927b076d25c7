/*
 * Plays the server side of a match against one client over a loopback socket. A single thread
 * loops in Run: it takes client datagrams through one simulated link, runs commands queued by the
 * test, then lets Pace ping, announce the start and step the world. Replies leave through Emit and
 * a second link. Connection and match state belong to that thread and carry no lock; stats, the
 * record and the command queue are shared with the test under `lock`. The world steps once Connect
 * or Ready has fixed a start time and that time has come.
 */
#include "tests/support/LoopbackGameServer.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/Log.h"
#include "core/gameplay/Clock.h"
#include "core/gameplay/Frame.h"
#include "core/serialization/Deserializer.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "match/packets/ClientConnectPacket.h"
#include "match/packets/ClientHeaderPacket.h"
#include "match/packets/PacketKind.h"
#include "match/packets/ServerConnectAckPacket.h"
#include "match/packets/ServerGameStartPacket.h"
#include "match/packets/ServerPingPacket.h"
#include "match/packets/ServerReadyAckPacket.h"
#include "simulation/world/Game.h"

namespace Velmor::Testing {

using namespace Networking;

namespace {

// Bounds how long a pass of Run blocks on the socket, so commands, delayed datagrams and ticks
// still get their turn when the client sends nothing.
constexpr std::chrono::milliseconds PassWait{1};
constexpr std::int64_t RepeatInterval = 17;
constexpr std::size_t ReceiveBufferSize = 4096;
// Room for a state with every projectile a count byte allows.
constexpr std::size_t WriteBufferSize = 16384;
// What the client's receive buffer holds; an oversized datagram is one byte more at least.
constexpr std::size_t ClientReceiveBuffer = 10240;

// When tick `tick` of a match that starts at `start` is due on the shared clock.
std::int64_t TickDue(std::int64_t start, std::int32_t tick) {
    // Computed from the tick number instead of adding a rounded step, so rounding does not pile
    // up: tick 1 is due 17 ms after the start, tick 3 after 50 ms, tick 60 after 1000 ms.
    return start + static_cast<std::int64_t>(std::ceil(tick * 1000.0 / 60.0));
}

}  // namespace

template <typename Packet>
LoopbackGameServer::Datagram LoopbackGameServer::Write(const Packet& packet) {
    // Serializes into a buffer of full size first and then trims it to the bytes written, as the
    // size is not known beforehand.
    Datagram bytes(WriteBufferSize);
    Serialization::Serializer serializer(bytes);
    packet.Serialize(serializer);
    bytes.resize(static_cast<std::size_t>(serializer.Size()));
    return bytes;
}

// Port 0 lets the system pick a free port, so the address is read back from the bound socket. The
// two links and the bad datagram draws get neighbouring seeds (7, 8 and 9 by default), so a change
// in one stream of draws leaves the others alone.
LoopbackGameServer::LoopbackGameServer(const BattleData& battle, Options serverOptions)
    : options(std::move(serverOptions)),
      world(std::make_unique<Game>(battle)),
      socket(UdpSocket::Bound(IPEndPoint{IPEndPoint::Loopback, 0})),
      address(socket.LocalEndPoint()),
      toClient(options.ToClient, options.Seed),
      fromClient(options.FromClient, options.Seed + 1),
      random(options.Seed + 2),
      silent(!options.Answer),
      connectsToDrop(options.DropFirstConnects) {
    // StepWorld runs LastTick + 1 next, so this makes FirstTick the first tick. It precedes the
    // State() call so that the initial state is taken after the change.
    world->LastTick = options.FirstTick - 1;
    initialState = world->State();
    // Started last: Run uses the members set up above without a lock.
    thread = std::thread([this] { Run(); });
}

LoopbackGameServer::~LoopbackGameServer() {
    // Makes Receive report Interrupted, on which Run returns. Without it the join would wait on an
    // endless loop.
    socket.Interrupt();
    thread.join();
}

// Returns a copy made under the lock, so the test can inspect it while the server thread keeps
// counting.
LoopbackGameServer::Stats LoopbackGameServer::CurrentStats() const {
    std::lock_guard guard(lock);
    return stats;
}

LoopbackGameServer::Record LoopbackGameServer::WorldRecord() const {
    std::lock_guard guard(lock);
    return record;
}

bool LoopbackGameServer::WaitFor(const std::function<bool(const Stats&)>& done,
                                 std::chrono::milliseconds bound) const {
    std::unique_lock guard(lock);
    // `done` is called with `lock` held, so it must not call CurrentStats, WorldRecord or anything
    // else that takes the lock. At the time limit it is checked once more and that result is
    // returned.
    return changed.wait_for(guard, bound, [&] { return done(stats); });
}

void LoopbackGameServer::Update(const std::function<void(Stats&)>& change) {
    {
        std::lock_guard guard(lock);
        change(stats);
    }
    // Notifies after the lock is released, so a woken waiter can take it at once.
    changed.notify_all();
}

// Must not be called on the server thread, which would then wait for itself until the timeout.
void LoopbackGameServer::Post(std::function<void()> command) {
    std::unique_lock guard(lock);
    commands.push_back(std::move(command));
    // Commands run in posting order, so the ticket is the count that commandsDone reaches once
    // this one has run: the third command waits for 3. A higher count also passes, as later
    // commands may finish before this waiter wakes.
    const std::int64_t ticket = ++commandsPosted;
    // Done when it returns: what the test does next sees the server after the command.
    if (!changed.wait_for(guard, std::chrono::seconds(10), [&] { return commandsDone >= ticket; })) {
        throw std::runtime_error("The loopback game server did not carry out a command");
    }
}

void LoopbackGameServer::SendPing() {
    // Runs on the server thread because pingId and the link are used there without a lock. The ids
    // continue the same series as the pings from Pace.
    Post([this] {
        ServerPingPacket ping;
        ping.Id = ++pingId;
        Emit(Write(ping));
        Update([](Stats& s) { ++s.PingsSent; });
    });
}

void LoopbackGameServer::SendConnectAck(std::int32_t gameId) {
    // Does not look at `silent` or `connected`, so a test can send an acknowledgement at a moment,
    // or with a game id, that Handle would not produce.
    Post([this, gameId] {
        ServerConnectAckPacket ack;
        ack.GameId = gameId;
        Emit(Write(ack));
    });
}

void LoopbackGameServer::SetSilent(bool quiet) {
    Post([this, quiet] { silent = quiet; });
}

void LoopbackGameServer::Run() {
    Datagram buffer(ReceiveBufferSize);
    std::vector<Datagram> arrived;
    try {
        while (true) {
            const UdpSocket::Received received = socket.Receive(buffer, PassWait);
            if (received.Status == UdpSocket::ReceiveStatus::Interrupted) {
                return;
            }
            if (received.Status == UdpSocket::ReceiveStatus::Datagram) {
                // One client per server: the first sender is the client.
                if (!client) {
                    client = received.From;
                }
                // Keeps the copy inside the buffer even if the reported size is larger than what
                // was stored.
                const std::size_t size = std::min(received.Size, buffer.size());
                Datagram datagram(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
                if (received.From == *client) {
                    fromClient.Offer(std::move(datagram), FaultyLink::Clock::now(), arrived);
                } else {
                    // Other senders bypass the faulty link, and their datagrams do not reach
                    // Handle, so they cannot change the match.
                    ReceiveForeign(datagram);
                }
            }
            // Asked on each pass, not just after a receive, so datagrams the link held back come
            // out even when the socket is quiet.
            fromClient.Due(FaultyLink::Clock::now(), arrived);
            for (const Datagram& datagram : arrived) {
                Receive(datagram);
            }
            arrived.clear();

            std::deque<std::function<void()>> due;
            {
                std::lock_guard guard(lock);
                // Takes the queue out under the lock but runs the commands without it: they call
                // Update, which locks the same mutex and would deadlock.
                due.swap(commands);
            }
            for (auto& command : due) {
                command();
                // Counted after the command has run, as Post returns on the strength of this
                // number.
                std::lock_guard guard(lock);
                ++commandsDone;
            }
            changed.notify_all();
            Pace();
            std::vector<Datagram> late;
            // Sends what the link delayed earlier. Emit sends just what the link releases at the
            // moment of the offer.
            toClient.Due(FaultyLink::Clock::now(), late);
            for (const Datagram& datagram : late) {
                if (client) {
                    socket.SendTo(datagram, *client);
                }
            }
        }
    } catch (const std::exception& error) {
        // A test server that fails must say so: the test then sees nothing more arrive.
        Log::Error(std::string("Loopback game server stopped: ") + error.what());
    }
}

// Turns an unreadable datagram into a count, so the loop goes on. Exceptions of other types pass
// through and end Run.
void LoopbackGameServer::Receive(const Datagram& datagram) {
    try {
        Handle(datagram);
    } catch (const Serialization::SerializationError& error) {
        Log::Warning(std::string("Loopback game server dropped a client datagram: ") + error.what());
        Update([](Stats& s) { ++s.Unreadable; });
    }
}

void LoopbackGameServer::ReceiveForeign(const Datagram& datagram) {
    if (datagram.empty() || datagram[0] != static_cast<std::uint8_t>(ClientPacketType::Connect)) {
        return;
    }
    try {
        Serialization::Deserializer reader(datagram);
        const auto connect = ClientConnectPacket::FromDeserializer(reader);
        // Adds to SessionIds but not to Connects, which counts the client's own packets. No answer
        // is sent.
        Update([&](Stats& s) { s.SessionIds.push_back(connect.PlayerSessionId); });
    } catch (const Serialization::SerializationError&) {
        Update([](Stats& s) { ++s.Unreadable; });
    }
}

void LoopbackGameServer::Handle(const Datagram& datagram) {
    Serialization::Deserializer reader(datagram);
    if (datagram.empty()) {
        throw Serialization::SerializationError("empty datagram");
    }
    // Peeking leaves the kind byte in place, so the packet readers below start at the beginning of
    // the datagram.
    const auto kind = static_cast<ClientPacketType>(reader.PeekByte());
    ClientPacketHeader header;
    // The header gets a reader of its own, since reading it through `reader` would move the
    // position the packet is parsed from.
    Serialization::Deserializer headerReader(datagram);
    header.Deserialize(headerReader);
    switch (kind) {
        case ClientPacketType::Connect: {
            const auto connect = ClientConnectPacket::FromDeserializer(reader);
            Update([&](Stats& s) {
                s.Headers.push_back(header);
                ++s.Connects;
                s.SessionIds.push_back(connect.PlayerSessionId);
            });
            // A dropped Connect is still counted, but leaves `connected` false, so a Ready after
            // it gets no answer. With DropFirstConnects at 2, the third Connect is acknowledged
            // and Connects is then 3.
            if (connectsToDrop > 0) {
                --connectsToDrop;
                return;
            }
            // Set even while silent, so once SetSilent(false) has run a Ready is answered without
            // a new Connect.
            connected = true;
            if (!silent) {
                ServerConnectAckPacket ack;
                ack.GameId = options.GameId;
                Emit(Write(ack));
                if (options.GameStartBeforeReady && !gameStartDue) {
                    gameStartDue = true;
                    startTime = Clock::Time() + options.StartLead;
                }
            }
            return;
        }
        case ClientPacketType::Ready: {
            // The result is discarded; the call is there to reject a malformed packet before it is
            // counted.
            ClientReadyPacket::FromDeserializer(reader);
            Update([&](Stats& s) {
                s.Headers.push_back(header);
                ++s.Readies;
            });
            // A Ready from a client that never connected names no player the server knows.
            if (!connected || silent) {
                return;
            }
            Emit(Write(ServerReadyAckPacket{}));
            // Each Ready is acknowledged again, but the start time is fixed once. With a lead of
            // 150, a Ready at 1000 sets 1150, and a repeat at 1100 leaves it there.
            if (!gameStartDue) {
                gameStartDue = true;
                startTime = Clock::Time() + options.StartLead;
            }
            return;
        }
        case ClientPacketType::GameStartAck:
            ClientGameStartAckPacket::FromDeserializer(reader);
            gameStartAcked = true;
            Update([&](Stats& s) {
                s.Headers.push_back(header);
                ++s.GameStartAcks;
            });
            return;
        case ClientPacketType::Ping: {
            const auto echo = ClientPingPacket::FromDeserializer(reader);
            Update([&](Stats& s) {
                s.Headers.push_back(header);
                s.Echoes.push_back(echo);
            });
            return;
        }
        case ClientPacketType::Message:
            HandleMessages(InputPacket::FromDeserializer(reader));
            return;
        case ClientPacketType::Disconnect:
            ClientDisconnectPacket::FromDeserializer(reader);
            Update([&](Stats& s) {
                s.Headers.push_back(header);
                ++s.Disconnects;
            });
            return;
    }
    throw Serialization::SerializationError("unknown client packet kind " + KindName(kind));
}

void LoopbackGameServer::HandleMessages(const InputPacket& packet) {
    // Packets with a negative number, or too far behind the newest one, are not recorded for
    // acknowledgement. Their messages are still looked at below.
    if (packet.Sequence >= 0 && packet.Sequence > packets.LastAcked - packets.BufferSize()) {
        packets.Add(packet.MessageCount, packet.Sequence);
    }
    std::vector<std::int32_t> numbers;
    for (std::size_t i = 0; i < packet.MessageCount; ++i) {
        const auto& message = packet.Messages[i];
        numbers.push_back(message.Sequence);
        // Takes a message that is newer than the last one fetched, not yet stored, and within the
        // buffer's reach. Resent messages fail here, though their numbers still go into
        // PacketMessages.
        const bool fresh = message.Sequence > messages.Current && !messages.HasItem(message.Sequence) &&
                           message.Sequence - messages.Current <= messages.BufferSize();
        if (fresh) {
            messages.Add(message, message.Sequence);
        }
    }
    int taken = 0;
    while (const auto message = messages.Fetch()) {
        // emplace keeps the first input stored for a tick; a later message for the same tick does
        // not replace it.
        clientInputs.emplace(message->Content.Tick, message->Content);
        ++taken;
    }
    Update([&](Stats& s) {
        s.Headers.push_back(packet.Header);
        ++s.MessagePackets;
        s.PacketMessages.push_back(std::move(numbers));
        s.UniqueMessages += taken;
    });
}

void LoopbackGameServer::Pace() {
    // Silence stops the world too. When it is lifted, StepWorld catches up on the ticks that fell
    // due meanwhile.
    if (silent || !client) {
        return;
    }
    const std::int64_t now = Clock::Time();
    // An interval of 0 turns these pings off. nextPing begins at 0, so the first goes out as soon
    // as the client is connected. Counting on from `now` avoids a burst after a pause.
    if (connected && options.PingInterval.count() > 0 && now >= nextPing) {
        nextPing = now + options.PingInterval.count();
        ServerPingPacket ping;
        ping.Id = ++pingId;
        Emit(Write(ping));
        Update([](Stats& s) { ++s.PingsSent; });
    }
    // With a fixed number of copies the acknowledgement is ignored: at 3 copies, the second and
    // third go out even if the first was acknowledged.
    const bool repeatStart =
        options.GameStartCopies > 0 ? gameStartCopies < options.GameStartCopies : !gameStartAcked;
    if (gameStartDue && repeatStart && now >= nextGameStart) {
        nextGameStart = now + RepeatInterval;
        SendGameStart();
    }
    // The match begins on time whether or not the client has acknowledged the start.
    if (gameStartDue && !started && now >= startTime) {
        started = true;
    }
    if (started) {
        StepWorld(now);
    }
}

void LoopbackGameServer::SendGameStart() {
    ServerGameStartPacket<GameState> start;
    // Each copy carries the same start time and the state from before the first tick, even if the
    // world has moved on since.
    start.StartTime = startTime;
    start.State = initialState;
    ++gameStartCopies;
    Emit(Write(start));
    Update([](Stats& s) { ++s.GameStartsSent; });
}

void LoopbackGameServer::StepWorld(std::int64_t now) {
    if (world->Ended()) {
        // The final state goes on, so the client sees the end and its last inputs are acknowledged.
        if (now >= nextFinalState) {
            nextFinalState = now + RepeatInterval;
            SendState(world->State());
        }
        return;
    }
    // Runs all ticks that are due, each with its own state packet. For a start at 1000 and
    // LastTick 0, a pass at 1040 runs ticks 1 (1017) and 2 (1034) and leaves 3 (1050).
    while (!world->Ended() && now >= TickDue(startTime, world->LastTick + 1)) {
        const std::int32_t tick = world->LastTick + 1;
        auto input = clientInputs.find(tick);
        const bool inputDue = tick >= options.FirstInputTick.value_or(options.FirstTick);
        if (input == clientInputs.end() && options.WaitForClientInputs && inputDue) {
            // Keeps the moment the wait began across passes. Returning instead of blocking lets
            // Run receive the very input that is awaited.
            const auto since = waitingSince.value_or(std::chrono::steady_clock::now());
            waitingSince = since;
            if (std::chrono::steady_clock::now() - since < options.MaxInputWait) {
                return;
            }
        }
        // Gives the next missing input the full MaxInputWait again.
        waitingSince.reset();
        GameInput clientInput;
        clientInput.Tick = tick;
        if (input != clientInputs.end()) {
            clientInput = input->second;
        }
        // An input is chosen once and then kept, because state packets announce it to the client
        // before its tick runs. With 8 ahead, tick 1 fills 1 to 9 and tick 2 adds just 10. The
        // rival therefore decides on the world as it stands at that earlier moment.
        for (std::int32_t ahead = tick; ahead <= tick + options.RivalInputsAhead; ++ahead) {
            if (!rivalInputs.contains(ahead)) {
                GameInput rival = options.Rival ? options.Rival(*world, ahead) : GameInput{};
                // Overrides whatever tick the callback left in the input.
                rival.Tick = ahead;
                rivalInputs.emplace(ahead, rival);
            }
        }
        Gameplay::Frame frame;
        frame.Time.CurrentTick = tick;
        frame.P1Input = clientInput;
        frame.P2Input = rivalInputs.at(tick);
        world->Tick(frame);
        const GameState state = world->State();
        {
            std::lock_guard guard(lock);
            // Record and stats change under one lock, so a test that sees WorldTick reach a tick
            // also finds that tick in the record.
            record.ClientInputs[tick] = clientInput;
            record.RivalInputs[tick] = frame.P2Input;
            record.States[tick] = state;
            stats.WorldTick = tick;
            stats.Ended = state.Ended;
            stats.MissedInputs += input == clientInputs.end() && inputDue ? 1 : 0;
        }
        changed.notify_all();
        SendState(state);
    }
}

void LoopbackGameServer::SendState(const GameState& state) {
    StatePacket packet;
    packet.GameId = options.GameId;
    // Counts packets handed to the link, so one the link loses shows up at the client as a gap.
    packet.Sequence = stateSequence++;
    packet.Ack = packets.LastAcked;
    packet.AckBits = packets.AckBits();
    packet.LastMessageSequence = messages.Current;
    packet.State = state;
    for (std::int32_t tick = world->LastTick + 1; tick <= world->LastTick + options.RivalInputsAhead;
         ++tick) {
        if (const auto rival = rivalInputs.find(tick); rival != rivalInputs.end()) {
            packet.Inputs.push_back(rival->second);
        }
    }
    // The count is a single byte, so RivalInputsAhead must stay at 255 or below.
    packet.InputsCount = static_cast<std::uint8_t>(packet.Inputs.size());
    Emit(Write(packet));
    // Kept as the template for SendBadDatagram, so it has to be set before the call below.
    lastState = std::move(packet);
    if (!options.BadDatagrams.empty() &&
        std::uniform_real_distribution<double>(0.0, 1.0)(random) < options.BadDatagramRate) {
        SendBadDatagram();
    }
}

void LoopbackGameServer::SendBadDatagram() {
    // Cycles through the list: with two kinds the order is 0, 1, 0, 1.
    const BadDatagram kind = options.BadDatagrams[nextBad++ % options.BadDatagrams.size()];
    StatePacket packet = *lastState;
    Datagram bytes;
    switch (kind) {
        case BadDatagram::Empty:
            break;
        case BadDatagram::Truncated:
            bytes = Write(packet);
            // Between 1 byte and one less than the whole, so the result is neither empty nor
            // complete.
            bytes.resize(std::uniform_int_distribution<std::size_t>(1, bytes.size() - 1)(random));
            break;
        case BadDatagram::Oversized:
            bytes = Write(packet);
            // Pads the valid packet to between 10241 and 12241 bytes.
            bytes.resize(
                ClientReceiveBuffer + 1 + std::uniform_int_distribution<std::size_t>(0, 2000)(random), 0xA5);
            break;
        case BadDatagram::UnknownKind:
            bytes = Write(packet);
            bytes[0] = 9;
            break;
        case BadDatagram::InputCountPastEnd: {
            // The honest size is measured before the inputs are inflated; cutting back to it
            // leaves the count of 255 without the data to match.
            const std::size_t size = Write(packet).size();
            packet.Inputs.resize(255, packet.Inputs.empty() ? GameInput{} : packet.Inputs.back());
            packet.InputsCount = 255;
            bytes = Write(packet);
            bytes.resize(size);
            break;
        }
        case BadDatagram::ProjectileCountPastEnd: {
            EmissionSnapshot grenade;
            packet.State.Player1.Emissions.assign(255, grenade);
            bytes = Write(packet);
            bytes.resize(ClientReceiveBuffer);
            break;
        }
        case BadDatagram::UnplayableState:
            // The rest of the packet is intact and of full length, so the bad value is found by
            // checking the state, not by a failed read.
            packet.State.Player2.Position.setX(std::numeric_limits<float>::quiet_NaN());
            bytes = Write(packet);
            break;
    }
    if (client) {
        // Straight onto the wire: the faults of the link are not what is tested here.
        socket.SendTo(bytes, *client);
    }
    Update([](Stats& s) { ++s.BadDatagramsSent; });
}

// Before the first client datagram there is no destination, so the bytes are dropped. Otherwise
// the link decides what leaves now, which may be nothing; what it holds back is sent by Run.
void LoopbackGameServer::Emit(Datagram datagram) {
    if (!client) {
        return;
    }
    std::vector<Datagram> out;
    toClient.Offer(std::move(datagram), FaultyLink::Clock::now(), out);
    for (const Datagram& bytes : out) {
        socket.SendTo(bytes, *client);
    }
}

}  // namespace Velmor::Testing

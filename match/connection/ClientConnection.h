#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/Log.h"
#include "core/Utf16.h"
#include "core/gameplay/Clock.h"
#include "core/gameplay/GameInput.h"
#include "core/serialization/SerializationError.h"
#include "core/serialization/Serializer.h"
#include "match/connection/ConnectionState.h"
#include "match/connection/IPEndPoint.h"
#include "match/connection/RateLimitedLog.h"
#include "match/connection/SocketError.h"
#include "match/connection/UdpSocket.h"
#include "match/packets/Acknowledgements.h"
#include "match/packets/ClientConnectPacket.h"
#include "match/packets/ClientHeaderPacket.h"
#include "match/packets/ClientInputPacket.h"
#include "match/packets/ClientPingPacket.h"
#include "match/packets/ServerPacketReader.h"
#include "match/sequences/SenderSequence.h"
#include "simulation/snapshots/GameState.h"

namespace Velmor::Networking {

// The client end of the UDP link to the game server of one online match. It connects, says
// ready, takes the game start, sends every local input as a numbered message repeated until
// the server acknowledges it, answers pings, and queues the server's states for the main
// thread. A send thread makes one pass every 17 ms; a receive thread waits on the socket.
//
// Threads and locks: the main thread calls Setup, Send, HasSnapshot, GetSnapshot, SetReady,
// Disconnect and Destroy and writes Paused. OnServerConnected and OnServerGameReady run on
// the receive thread; OnFailedConnection on whichever thread met the failure. Set the
// callbacks before Setup. Each window has its own lock and the queue a third; when two are
// held it is always the packets window's, then the messages window's; the queue's is never
// held with another. Destroy (and so the destructor) must not be called from a callback.
template <typename InputType, typename SnapshotType>
class ClientConnection {
public:
    // What the main thread takes out: one server state with the rival inputs the server applied.
    struct SnapshotWithInputs {
        std::int64_t ReceviedTime = 0;
        SnapshotType Snapshot;
        std::vector<InputType> Inputs;
    };

    using Message = ClientMessage<InputType>;
    using InputPacket = ClientInputPacket<InputType>;
    using StatePacket = ServerStatePacket<SnapshotType, InputType>;

    static constexpr std::int32_t WindowSize = 1024;
    static constexpr std::int64_t noMessageTimeout = 15000;
    static constexpr std::size_t ConnectBufferSize = 256;
    static constexpr std::size_t SmallBufferSize = 128;
    static constexpr std::size_t InputBufferSize = 2048;
    static constexpr std::size_t ReceiveBufferSize = 10240;
    static constexpr std::chrono::milliseconds PassInterval{17};
    // Passes in a row whose send failed before the connection counts as failed (half a second).
    static constexpr int FailedPassesBeforeReport = 30;
    // How long a receive waits before it looks at Paused and Aborted again.
    static constexpr std::chrono::milliseconds ReceiveWait{20};
    // Bad datagrams and failed sends are logged at most once a second each.
    static constexpr std::chrono::milliseconds TroubleLogInterval{1000};

    ClientConnection() = default;
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;
    virtual ~ClientConnection() { Destroy(); }

    // Set by the owner while the app is paused: neither thread sends or receives meanwhile.
    std::atomic<bool> Paused{false};
    // Set by Destroy: the threads end.
    std::atomic<bool> Aborted{false};

    std::function<void(std::int32_t gameId)> OnServerConnected;
    std::function<void(std::int64_t startTime, const SnapshotType& state)> OnServerGameReady;
    std::function<void()> OnFailedConnection;

    // Connects to the server and starts both threads. A session id too long for the connect
    // packet throws std::invalid_argument, before anything starts; a socket that cannot be
    // opened raises OnFailedConnection instead, and no thread starts. Called once.
    void Setup(const IPEndPoint& server, std::int32_t playerId, std::optional<std::string> playerSessionId);

    // Queues one input as a message repeated until acknowledged.
    virtual void Send(const InputType& input);

    bool HasSnapshot() const { return unreadCount.load() > 0; }
    // The oldest queued state; only after HasSnapshot() was true.
    SnapshotWithInputs GetSnapshot();

    // 15,000 ms or more passed since the last datagram (or since Setup when none came);
    // always before Setup.
    bool HasTimedOut() const {
        return !setUp.load() || Clock::Time() - lastReceivedTime.load() > noMessageTimeout - 1;
    }

    void SetReady() { ready = true; }

    // Sends one Disconnect packet; the threads go on until Destroy.
    virtual void Disconnect();

    // Ends both threads and closes the socket. No callback runs once it has returned.
    void Destroy();

    std::int32_t PlayerId() const { return playerId; }
    const std::optional<std::string>& PlayerSessionId() const { return playerSessionId; }
    std::int32_t GameId() const { return gameId.load(); }
    ConnectionState State() const { return state.load(); }
    // Messages sent or queued that the server has not acknowledged yet, counting up to 100.
    std::int32_t UnackedMessages() const {
        std::lock_guard lock(messagesLock);
        return sentMessagesSequence.CountUnackedItems(0.0);
    }

protected:
    // Every datagram goes out here; throws SocketError. A subclass that overrides it calls
    // Destroy in its own destructor, so the threads end before its part of the object goes.
    virtual void SendDatagram(std::span<const std::uint8_t> datagram) { client.Send(datagram); }
    // Hands one state to the main thread, as if it had just arrived: the receive thread's way,
    // and that of a connection that plays recorded states back. Safe from any thread.
    void QueueState(StatePacket packet);

private:
    void ReceiveThread();
    void SendThread();
    // One send pass; false when the next pass is to begin at once.
    bool SendPass(Serialization::Serializer& inputSerializer, std::span<std::uint8_t> inputBuffer);
    bool SendInputs(Serialization::Serializer& inputSerializer, std::span<std::uint8_t> inputBuffer);
    void HandleDatagram(std::size_t size);
    void Handle(const ServerConnectAckPacket& packet);
    void Handle(const ServerReadyAckPacket& packet);
    void Handle(const ServerGameStartPacket<SnapshotType>& packet);
    void Handle(const ServerPingPacket& packet);
    void Handle(StatePacket& packet);
    void PacketAck(const InputPacket& packet);
    template <typename Packet, std::size_t Size>
    void SendPacket(const Packet& packet, std::array<std::uint8_t, Size>& buffer,
                    Serialization::Serializer& writer);
    // Logs the reason and raises OnFailedConnection, the first time only.
    void ReportFailure(const std::string& reason);
    // Sleeps, or returns early once Destroy wakes the thread.
    void Sleep(std::chrono::milliseconds duration);
    // Runs a thread's body: whatever escapes it is logged and reported, never lost.
    void RunThread(const char* name, void (ClientConnection::*body)());

    std::int32_t playerId = 0;
    std::optional<std::string> playerSessionId;
    std::atomic<std::int32_t> gameId{0};
    UdpSocket client;

    mutable std::mutex messagesLock;
    SenderSequence<Message> sentMessagesSequence{WindowSize};
    std::mutex packetsLock;
    SenderSequence<InputPacket> sentPacketsSequence{WindowSize};

    std::thread receiveThread;
    std::thread sendThread;

    std::mutex queueLock;
    std::deque<StatePacket> UnreadReceived;
    std::atomic<std::size_t> unreadCount{0};

    std::atomic<ConnectionState> state{ConnectionState::Idle};
    std::atomic<bool> setUp{false};
    std::atomic<bool> ready{false};
    std::atomic<bool> readyAcked{false};
    std::atomic<bool> receivedGameStart{false};
    std::atomic<bool> failureReported{false};
    std::atomic<std::int64_t> lastReceivedTime{-1};
    bool destroyed = false;

    // Each buffer is written by one thread only: connect and ready by the send thread, the
    // game-start acknowledgement and ping by the receive thread, disconnect by the main thread.
    std::array<std::uint8_t, SmallBufferSize> disconnectBuffer{};
    Serialization::Serializer disconnectSerializer;
    std::array<std::uint8_t, ConnectBufferSize> connectBuffer{};
    std::size_t connectSize = 0;
    std::array<std::uint8_t, SmallBufferSize> gameStartAckBuffer{};
    Serialization::Serializer gameStartAckSerializer;
    std::array<std::uint8_t, SmallBufferSize> readyBuffer{};
    Serialization::Serializer readySerializer;
    std::array<std::uint8_t, SmallBufferSize> pingBuffer{};
    Serialization::Serializer pingSerializer;
    std::vector<std::uint8_t> receiveBuffer = std::vector<std::uint8_t>(ReceiveBufferSize);

    std::mutex sleepLock;
    std::condition_variable wake;
};

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Setup(const IPEndPoint& server, std::int32_t player,
                                                      std::optional<std::string> sessionId) {
    if (setUp.load()) {
        throw std::logic_error("ClientConnection::Setup called twice");
    }
    // The connect packet never changes: written once, here, where a session id that does not
    // fit can still be refused to the caller.
    Serialization::Serializer connectWriter(connectBuffer);
    try {
        ClientConnectPacket(player, sessionId).Serialize(connectWriter);
    } catch (const Serialization::SerializationError&) {
        throw std::invalid_argument(
            "The player session id takes " + std::to_string(ToUtf16(*sessionId).size()) +
            " UTF-16 units; the connect packet holds " +
            std::to_string((ConnectBufferSize - ClientConnectPacket::BaseSizeInBytes) / 2) + " at most");
    }
    connectSize = static_cast<std::size_t>(connectWriter.Size());
    playerId = player;
    playerSessionId = std::move(sessionId);
    sentPacketsSequence.OnAck = [this](const InputPacket& packet) { PacketAck(packet); };
    lastReceivedTime = Clock::Time();
    setUp = true;

    try {
        client = UdpSocket::Connected(server);
    } catch (const SocketError& error) {
        ReportFailure(std::string("Cannot connect to the game server: ") + error.what());
        return;
    }
    state = ConnectionState::Connecting;
    try {
        receiveThread =
            std::thread(&ClientConnection::RunThread, this, "receive", &ClientConnection::ReceiveThread);
        sendThread = std::thread(&ClientConnection::RunThread, this, "send", &ClientConnection::SendThread);
    } catch (...) {
        Destroy();
        throw;
    }
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Send(const InputType& input) {
    std::int32_t waiting = -1;
    {
        std::lock_guard lock(messagesLock);
        if (sentMessagesSequence.NextOverwritesUnacked()) {
            waiting = sentMessagesSequence.FirstUnAcked();
        } else {
            const std::int32_t n = sentMessagesSequence.MoveNext();
            sentMessagesSequence.Add(Message(n, input), n);
        }
    }
    if (waiting >= 0) {
        // Reusing the slot would lose that input and stop every later one from going out.
        ReportFailure("The game server has not acknowledged input message " + std::to_string(waiting) +
                      " after " + std::to_string(WindowSize) + " newer ones; new inputs are dropped");
    }
}

template <typename InputType, typename SnapshotType>
auto ClientConnection<InputType, SnapshotType>::GetSnapshot() -> SnapshotWithInputs {
    std::lock_guard lock(queueLock);
    if (UnreadReceived.empty()) {
        throw std::logic_error("ClientConnection::GetSnapshot with no state queued");
    }
    StatePacket packet = std::move(UnreadReceived.front());
    UnreadReceived.pop_front();
    unreadCount = UnreadReceived.size();
    return SnapshotWithInputs{packet.ReceivedTime, std::move(packet.State), std::move(packet.Inputs)};
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Disconnect() {
    if (!client.IsOpen()) {
        return;
    }
    try {
        SendPacket(ClientDisconnectPacket(gameId.load(), playerId), disconnectBuffer, disconnectSerializer);
    } catch (const SocketError& error) {
        Log::Error(std::string("Disconnect from the game server not sent: ") + error.what());
    }
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Destroy() {
    if (destroyed) {
        return;
    }
    const auto self = std::this_thread::get_id();
    if (self == receiveThread.get_id() || self == sendThread.get_id()) {
        throw std::logic_error("ClientConnection::Destroy called from one of its own threads");
    }
    destroyed = true;
    Aborted = true;
    client.Interrupt();
    { std::lock_guard lock(sleepLock); }
    wake.notify_all();
    if (receiveThread.joinable()) {
        receiveThread.join();
    }
    if (sendThread.joinable()) {
        sendThread.join();
    }
    client.Close();
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::RunThread(const char* name,
                                                          void (ClientConnection::*body)()) {
    try {
        (this->*body)();
    } catch (const std::exception& error) {
        if (!Aborted) {
            ReportFailure(std::string("Game server connection's ") + name +
                          " thread failed: " + error.what());
        }
    }
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Sleep(std::chrono::milliseconds duration) {
    std::unique_lock lock(sleepLock);
    wake.wait_for(lock, duration, [this] { return Aborted.load(); });
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::ReportFailure(const std::string& reason) {
    if (failureReported.exchange(true)) {
        return;
    }
    Log::Error(reason);
    if (OnFailedConnection) {
        OnFailedConnection();
    }
}

template <typename InputType, typename SnapshotType>
template <typename Packet, std::size_t Size>
void ClientConnection<InputType, SnapshotType>::SendPacket(const Packet& packet,
                                                           std::array<std::uint8_t, Size>& buffer,
                                                           Serialization::Serializer& writer) {
    writer.SetBytes(buffer);
    packet.Serialize(writer);
    SendDatagram(std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(writer.Size())));
}

// ---- send thread

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::SendThread() {
    Sleep(std::chrono::milliseconds(1));
    std::vector<std::uint8_t> inputBuffer(InputBufferSize);
    Serialization::Serializer inputSerializer(inputBuffer);
    RateLimitedLog failedSends(LogLevel::Error, TroubleLogInterval);
    int failedPasses = 0;
    while (!Aborted) {
        if (Paused) {
            Sleep(std::chrono::milliseconds(1));
            continue;
        }
        bool sleep = true;
        try {
            sleep = SendPass(inputSerializer, inputBuffer);
            failedPasses = 0;
        } catch (const SocketError& error) {
            if (Aborted) {
                return;
            }
            // One refused send (a stray ICMP answer, a full buffer) is no reason to give up;
            // sends that keep failing are.
            failedSends.Write(std::string("Send to the game server failed: ") + error.what());
            if (++failedPasses >= FailedPassesBeforeReport) {
                ReportFailure("Sends to the game server keep failing: " + std::string(error.what()));
                return;
            }
        }
        if (sleep) {
            Sleep(PassInterval);
        }
    }
}

template <typename InputType, typename SnapshotType>
bool ClientConnection<InputType, SnapshotType>::SendPass(Serialization::Serializer& inputSerializer,
                                                         std::span<std::uint8_t> inputBuffer) {
    const ConnectionState now = state.load();
    const bool isReady = ready.load();
    const bool isReadyAcked = readyAcked.load();
    // Connect goes on until it is acknowledged, also once Ready is being sent: a server that
    // lost every Connect would otherwise never learn who sends Ready.
    if (now == ConnectionState::Connecting) {
        SendDatagram(std::span<const std::uint8_t>(connectBuffer).first(connectSize));
    }
    if (isReady && !isReadyAcked &&
        (now == ConnectionState::Connecting || now == ConnectionState::Connected)) {
        SendPacket(ClientReadyPacket(gameId.load(), playerId), readyBuffer, readySerializer);
    }
    if ((now == ConnectionState::Connected && !isReady) || (isReady && isReadyAcked)) {
        return SendInputs(inputSerializer, inputBuffer);
    }
    return true;
}

template <typename InputType, typename SnapshotType>
bool ClientConnection<InputType, SnapshotType>::SendInputs(Serialization::Serializer& inputSerializer,
                                                           std::span<std::uint8_t> inputBuffer) {
    // Every due message (not sent within the last millisecond) goes out again, the oldest 50.
    constexpr double resendAfter = 1.0;
    std::vector<Message> messages;
    {
        std::lock_guard lock(messagesLock);
        if (sentMessagesSequence.CountUnackedItems(resendAfter) == 0) {
            return true;
        }
    }
    {
        std::lock_guard lock(messagesLock);
        // The packets window keeps the array, so a later acknowledgement knows what it carried.
        messages.resize(InputPacket::MaxMessages);
        const std::int32_t count = sentMessagesSequence.LoadMostRelevantItems(resendAfter, messages);
        messages.resize(static_cast<std::size_t>(count));
        for (const Message& message : messages) {
            sentMessagesSequence.Send(message.Sequence);
        }
    }
    if (messages.empty()) {
        Log::Warning("WARNING: Empty Packet");
        return false;
    }
    InputPacket packet(gameId.load(), playerId);
    packet.MessageCount = static_cast<std::uint8_t>(messages.size());
    packet.Messages = std::move(messages);
    {
        std::lock_guard lock(packetsLock);
        packet.Sequence = sentPacketsSequence.MoveNext();
        sentPacketsSequence.Add(packet, packet.Sequence);
        sentPacketsSequence.Send(packet.Sequence);
    }
    inputSerializer.SetBytes(inputBuffer);
    packet.Serialize(inputSerializer);
    SendDatagram(
        std::span<const std::uint8_t>(inputBuffer).first(static_cast<std::size_t>(inputSerializer.Size())));
    return true;
}

// ---- receive thread

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::ReceiveThread() {
    Sleep(std::chrono::milliseconds(1));
    RateLimitedLog badDatagrams(LogLevel::Warning, TroubleLogInterval);
    while (!Aborted) {
        if (Paused) {
            Sleep(std::chrono::milliseconds(1));
            continue;
        }
        UdpSocket::Received received;
        try {
            received = client.Receive(receiveBuffer, ReceiveWait);
            if (received.Status != UdpSocket::ReceiveStatus::Datagram) {
                continue;
            }
            if (received.Size == 0) {
                badDatagrams.Write("packet with 0 size");
                continue;
            }
            lastReceivedTime = Clock::Time();
            if (received.Size > receiveBuffer.size()) {
                badDatagrams.Write("Dropped a game server datagram of " + std::to_string(received.Size) +
                                   " bytes: larger than the receive buffer of " +
                                   std::to_string(receiveBuffer.size()));
                continue;
            }
            auto read = ReadServerPacket<SnapshotType, InputType>(
                std::span<const std::uint8_t>(receiveBuffer).first(received.Size));
            if (!read.Packet) {
                badDatagrams.Write("Dropped a game server datagram of " + std::to_string(received.Size) +
                                   " bytes: " + read.Error);
                continue;
            }
            std::visit([this](auto& packet) { this->Handle(packet); }, *read.Packet);
        } catch (const SocketError& error) {
            if (!Aborted) {
                ReportFailure(std::string("Receive from the game server failed: ") + error.what());
            }
            return;
        }
    }
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Handle(const ServerConnectAckPacket& packet) {
    gameId = packet.GameId;
    ConnectionState expected = ConnectionState::Connecting;
    if (state.compare_exchange_strong(expected, ConnectionState::Connected) && OnServerConnected) {
        OnServerConnected(packet.GameId);
    }
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Handle(const ServerReadyAckPacket&) {
    readyAcked = true;
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Handle(const ServerGameStartPacket<SnapshotType>& packet) {
    // Every copy is acknowledged, so the server stops repeating it; only the first starts the match.
    SendPacket(ClientGameStartAckPacket(gameId.load(), playerId), gameStartAckBuffer, gameStartAckSerializer);
    if (!receivedGameStart.exchange(true) && OnServerGameReady) {
        OnServerGameReady(packet.StartTime, packet.State);
    }
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Handle(const ServerPingPacket& packet) {
    ClientPingPacket answer(gameId.load(), playerId);
    answer.Id = packet.Id;
    answer.Time = Clock::Time();
    SendPacket(answer, pingBuffer, pingSerializer);
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::Handle(StatePacket& packet) {
    packet.ReceivedTime = Clock::Time();
    {
        std::lock_guard lock(packetsLock);
        ForEachAcknowledged(packet.Ack, packet.AckBits,
                            [this](std::int32_t n) { sentPacketsSequence.Ack(n); });
    }
    QueueState(std::move(packet));
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::QueueState(StatePacket packet) {
    std::lock_guard lock(queueLock);
    UnreadReceived.push_back(std::move(packet));
    unreadCount = UnreadReceived.size();
}

template <typename InputType, typename SnapshotType>
void ClientConnection<InputType, SnapshotType>::PacketAck(const InputPacket& packet) {
    // Called inside the packets window's lock: the messages window's comes second.
    for (std::size_t i = 0; i < packet.MessageCount && i < packet.Messages.size(); ++i) {
        std::lock_guard lock(messagesLock);
        sentMessagesSequence.Ack(packet.Messages[i].Sequence);
    }
}

extern template class ClientConnection<GameInput, GameState>;

}  // namespace Velmor::Networking

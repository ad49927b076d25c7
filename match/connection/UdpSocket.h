#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "match/connection/IPEndPoint.h"

namespace Velmor::Networking {

// An IPv4 UDP socket over POSIX, either connected to one peer (the client end) or bound to a
// local address. A receive can be interrupted from another thread, so the thread that waits
// in it can be joined. Failures throw SocketError.
class UdpSocket {
public:
    enum class ReceiveStatus { Datagram, TimedOut, Interrupted };

    struct Received {
        ReceiveStatus Status = ReceiveStatus::TimedOut;
        // The datagram's whole length, which may exceed the buffer; only the buffer's size
        // was kept then.
        std::size_t Size = 0;
        IPEndPoint From;
    };

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;

    // A socket that sends to and hears only from `peer`.
    static UdpSocket Connected(const IPEndPoint& peer);
    // A socket bound to `local` (port 0: any free port).
    static UdpSocket Bound(const IPEndPoint& local);

    bool IsOpen() const { return fd >= 0; }
    IPEndPoint LocalEndPoint() const;

    // To the connected peer.
    void Send(std::span<const std::uint8_t> datagram) const;
    void SendTo(std::span<const std::uint8_t> datagram, const IPEndPoint& to) const;

    // Waits up to `timeout` for one datagram and reads it into `buffer`.
    Received Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) const;

    // From any thread: the receive waiting now and every later one return Interrupted.
    void Interrupt() const;

    // Only once no other thread uses the socket.
    void Close();

private:
    explicit UdpSocket(int fd);
    static UdpSocket Open();

    int fd = -1;
    // The interrupt pipe: a byte written to wakeWrite makes wakeRead readable for good.
    int wakeRead = -1;
    int wakeWrite = -1;
};

}  // namespace Velmor::Networking

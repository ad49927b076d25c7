/*
 * Wraps an IPv4 datagram socket together with a pipe that wakes its receiver. Connected and Bound
 * build on Open, whose result already owns the descriptors, so a failing connect or bind closes
 * them as the exception unwinds. Receive polls the socket and the pipe together; Interrupt writes
 * to the pipe and nothing reads it back, so the wake-up lasts. To shut down, interrupt, join the
 * receiving thread, then close.
 */
#include "match/connection/UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "match/connection/SocketError.h"

namespace Velmor::Networking {

SocketError::SocketError(const std::string& what, int code)
    : std::runtime_error(what + ": " + std::strerror(code)), Code(code) {}

namespace {

// Takes errno before anything else can change it, then names the call that failed.
[[noreturn]] void Fail(const char* call, const IPEndPoint* peer = nullptr) {
    const int code = errno;
    throw SocketError(peer != nullptr ? std::string(call) + " " + peer->ToString() : std::string(call), code);
}

sockaddr_in ToSockAddr(const IPEndPoint& endPoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endPoint.Port);
    // The octets are already in network order, so they are copied as they stand; only the port
    // needs swapping.
    std::memcpy(&address.sin_addr.s_addr, endPoint.Address.data(), endPoint.Address.size());
    return address;
}

IPEndPoint FromSockAddr(const sockaddr_in& address) {
    IPEndPoint endPoint;
    std::memcpy(endPoint.Address.data(), &address.sin_addr.s_addr, endPoint.Address.size());
    endPoint.Port = ntohs(address.sin_port);
    return endPoint;
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        // The -1 makes a second close do nothing, so the destructor may follow an explicit Close.
        fd = -1;
    }
}

}  // namespace

UdpSocket::UdpSocket(int socketFd) : fd(socketFd) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int code = errno;
        // The destructor does not run when a constructor throws, so the socket is closed by hand,
        // after errno is saved because close may change it.
        CloseFd(fd);
        throw SocketError("pipe", code);
    }
    wakeRead = pipeFds[0];
    wakeWrite = pipeFds[1];
}

UdpSocket::~UdpSocket() {
    Close();
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd(std::exchange(other.fd, -1)),
      wakeRead(std::exchange(other.wakeRead, -1)),
      wakeWrite(std::exchange(other.wakeWrite, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        // The descriptors held so far are closed first, or overwriting them would leak them.
        Close();
        fd = std::exchange(other.fd, -1);
        wakeRead = std::exchange(other.wakeRead, -1);
        wakeWrite = std::exchange(other.wakeWrite, -1);
    }
    return *this;
}

UdpSocket UdpSocket::Open() {
    const int socketFd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) {
        Fail("socket");
    }
    return UdpSocket(socketFd);
}

UdpSocket UdpSocket::Connected(const IPEndPoint& peer) {
    UdpSocket socket = Open();
    const sockaddr_in address = ToSockAddr(peer);
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Fail("connect to", &peer);
    }
    return socket;
}

UdpSocket UdpSocket::Bound(const IPEndPoint& local) {
    UdpSocket socket = Open();
    const sockaddr_in address = ToSockAddr(local);
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Fail("bind to", &local);
    }
    return socket;
}

IPEndPoint UdpSocket::LocalEndPoint() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // After a bind to port 0 this is how the port the system picked is learned.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Fail("getsockname");
    }
    return FromSockAddr(address);
}

void UdpSocket::Send(std::span<const std::uint8_t> datagram) const {
    // A signal before anything was sent gives EINTR and the send is repeated; other errors throw.
    // On a connected socket, the error may stem from an earlier datagram the peer's host refused.
    while (::send(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL) < 0) {
        if (errno != EINTR) {
            Fail("send");
        }
    }
}

void UdpSocket::SendTo(std::span<const std::uint8_t> datagram, const IPEndPoint& to) const {
    const sockaddr_in address = ToSockAddr(to);
    while (::sendto(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        if (errno != EINTR) {
            Fail("send to", &to);
        }
    }
}

UdpSocket::Received UdpSocket::Receive(std::span<std::uint8_t> buffer,
                                       std::chrono::milliseconds timeout) const {
    pollfd watched[2] = {{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
    const int ready = ::poll(watched, 2, static_cast<int>(timeout.count()));
    if (ready < 0) {
        if (errno == EINTR) {
            // A signal ends the wait early and is reported as TimedOut, so that status does not
            // prove the full timeout has passed.
            return {};
        }
        Fail("poll");
    }
    // Checked before the socket, so waiting datagrams cannot delay a stop.
    if (watched[1].revents != 0) {
        return {ReceiveStatus::Interrupted, 0, {}};
    }
    if (ready == 0) {
        return {};
    }
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC makes the call report the datagram's real length, so an oversized one is
    // recognised rather than taken for a short one.
    const ssize_t size = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                    reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (size < 0) {
        // Readiness is only a hint: the datagram may be gone by now, and MSG_DONTWAIT then returns
        // here instead of blocking past the timeout.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            return {};
        }
        Fail("receive");
    }
    // With a 1000-byte buffer and a 1400-byte datagram, Size is 1400, so compare it with the
    // buffer before reading. An empty datagram is valid and gives Size 0.
    return {ReceiveStatus::Datagram, static_cast<std::size_t>(size), FromSockAddr(from)};
}

void UdpSocket::Interrupt() const {
    // A default-built, moved-from or closed socket has no pipe, and the call does nothing.
    if (wakeWrite >= 0) {
        const std::uint8_t byte = 1;
        // A full pipe is already readable, which is all the interrupt needs.
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    }
}

void UdpSocket::Close() {
    CloseFd(fd);
    CloseFd(wakeRead);
    CloseFd(wakeWrite);
}

}  // namespace Velmor::Networking

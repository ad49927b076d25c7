#pragma once

#include <httplib.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace Velmor::Testing {

// An HTTP server on an ephemeral loopback port, serving on its own thread for one test.
class LoopbackHttpServer {
public:
    LoopbackHttpServer() = default;
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
    ~LoopbackHttpServer() { Stop(); }

    httplib::Server& Routes() { return server; }

    void Start() {
        // One request per connection, so stopping never waits out a client's kept-alive socket.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            throw std::runtime_error("cannot bind a loopback port");
        }
        thread = std::thread([this] { server.listen_after_bind(); });
        // The socket is bound and listening already; wait only for the accept loop to start.
        while (!server.is_running()) {
            std::this_thread::yield();
        }
    }

    void Stop() {
        server.stop();
        if (thread.joinable()) {
            thread.join();
        }
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

}  // namespace Velmor::Testing

#pragma once
// A cpp-httplib server on 127.0.0.1 and a free port, listening on its own thread, for tests that
// need a real peer. Header-only so that the asset tests can share it.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"

namespace QelTest {

class LoopbackServer {
public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> pServer = std::make_unique<httplib::Server>())
        : _server(std::move(pServer)) {}
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Routes() { return *_server; }
    bool IsValid() const { return _server->is_valid(); }

    // The socket listens once this returns true, before the thread runs.
    bool Start() {
        _port = _server->bind_to_any_port("127.0.0.1");
        if (_port <= 0) return false;
        _thread = std::thread([this] { _server->listen_after_bind(); });
        return true;
    }

    void Stop() {
        if (_thread.joinable()) {
            // stop() is a no-op until the thread has entered its accept loop.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!_server->is_running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            _server->stop();
            _thread.join();
        }
    }

    int Port() const { return _port; }
    std::string Url(const std::string& pPath, const std::string& pScheme = "http") const {
        return pScheme + "://127.0.0.1:" + std::to_string(_port) + pPath;
    }

private:
    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;
};

// Holds slow handlers until released (or until a generous limit), so a test never leaves a
// server thread sleeping after it ends.
class Gate {
public:
    void Wait(std::chrono::seconds pLimit = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(_mutex);
        _cv.wait_for(lock, pLimit, [this] { return _open; });
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _open = true;
        }
        _cv.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _open = false;
};

// Steps the system as a frame loop would until the request is done; the limit only guards
// against a hung test and is no statement about speed.
inline bool PumpUntilDone(Engine::WebRequestSystem& pSystem, const Engine::WebRequest& pRequest,
                          std::chrono::seconds pLimit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + pLimit;
    while (!pRequest.IsDone() && std::chrono::steady_clock::now() < deadline) {
        pSystem.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pRequest.IsDone();
}

}  // namespace QelTest

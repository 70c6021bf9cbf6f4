#pragma once
// A real HTTP server on the loopback interface for the tests that talk to one: it
// binds a free port at once, serves on a thread of its own from Start to Stop, and
// can hold an answer back to stand for a slow server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "services/http/desktop/HttpLib.h"

namespace bl::test {

// A loopback port that was free a moment ago and has nothing listening on it.
inline int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class LoopbackServer {
public:
    LoopbackServer() : m_port(m_server.bind_to_any_port("127.0.0.1")) {}
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Where the routes go, before Start.
    httplib::Server& Routes() { return m_server; }

    // httplib inflates gzip request bodies before the routes see them; this keeps
    // the bytes as sent (what a signature covers) and tells the routes by renaming
    // the header to "X-Sent-Encoding" (the request object is the server's own).
    void KeepGzipBodiesAsSent() {
        m_server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
            auto& r = const_cast<httplib::Request&>(req);
            if (r.get_header_value("Content-Encoding") == "gzip") {
                r.headers.erase("Content-Encoding");
                r.headers.emplace("X-Sent-Encoding", "gzip");
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    // Serves from now on; returns once the server listens.
    void Start() {
        if (m_port <= 0) return; // nothing bound: every request fails, and says so
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Lets held answers go and stops serving. An owner whose routes use its own
    // members calls this in its destructor, before those members go.
    void Stop() {
        Release();
        if (!m_thread.joinable()) return;
        m_server.stop();
        m_thread.join();
    }

    // In a route: waits for Release (or 5 s), as a slow server's answer would.
    void HoldUntilReleased() {
        std::unique_lock lock(m_holdMutex);
        m_released.wait_for(lock, std::chrono::seconds(5), [this] { return m_isReleased; });
    }
    void Release() {
        std::lock_guard lock(m_holdMutex);
        m_isReleased = true;
        m_released.notify_all();
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    int m_port;
    std::thread m_thread;
    std::mutex m_holdMutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
};

} // namespace bl::test

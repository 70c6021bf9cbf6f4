#pragma once
// Bounds a whole HTTP request in time and in bytes received. The HTTP client's own
// timeouts apply to each read, so a server that trickles its headers a byte at a
// time keeps a request open for ever, and one that sends headers without end
// grows memory until the process dies. The watchdog runs beside the request,
// reads the socket's received-byte count, and aborts the request (through the
// callback, which stops the client) at the deadline or past the byte budget.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace bl::svc {

class RequestWatchdog {
public:
    enum class Verdict { None, Late, Oversize };

    RequestWatchdog(std::chrono::milliseconds limit, std::uint64_t maxBytes, std::function<void()> abort);
    // Stops watching and joins.
    ~RequestWatchdog();
    RequestWatchdog(const RequestWatchdog&) = delete;
    RequestWatchdog& operator=(const RequestWatchdog&) = delete;

    // The request's socket, once connected (the client's socket hook calls this).
    void Watch(int socketFd);
    // Stops watching; what it found, if it aborted the request.
    Verdict Finish();

private:
    void Run();

    std::chrono::steady_clock::time_point m_deadline;
    std::uint64_t m_maxBytes;
    std::function<void()> m_abort;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    int m_fd = -1;
    Verdict m_verdict = Verdict::None;
    std::thread m_thread;
};

} // namespace bl::svc

#include "services/http/desktop/RequestWatchdog.h"

// The kernel's tcp_info (for tcpi_bytes_received); glibc's copy of the struct is
// older, and this file stays clear of the HTTP client's headers that include it.
#include <cstddef>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace bl::svc {

namespace {

// Bytes the connection has received so far (TLS records and headers included);
// 0 when the count is not available.
std::uint64_t BytesReceived(int fd) {
    tcp_info info{};
    socklen_t len = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return 0;
    if (len < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) return 0;
    return info.tcpi_bytes_received;
}

// Often enough that a fast sender gets little past the budget, rarely enough to
// cost nothing measurable.
constexpr std::chrono::milliseconds kPoll{5};

} // namespace

RequestWatchdog::RequestWatchdog(std::chrono::milliseconds limit, std::uint64_t maxBytes,
                                 std::function<void()> abort)
    : m_deadline(std::chrono::steady_clock::now() + limit), m_maxBytes(maxBytes), m_abort(std::move(abort)) {
    m_thread = std::thread([this] { Run(); });
}

RequestWatchdog::~RequestWatchdog() {
    Finish();
}

void RequestWatchdog::Watch(int socketFd) {
    std::lock_guard lock(m_mutex);
    m_fd = socketFd;
}

RequestWatchdog::Verdict RequestWatchdog::Finish() {
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    return m_verdict;
}

void RequestWatchdog::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        m_wake.wait_for(lock, kPoll, [this] { return m_done; });
        if (m_done) break;
        if (std::chrono::steady_clock::now() >= m_deadline)
            m_verdict = Verdict::Late;
        else if (m_fd >= 0 && BytesReceived(m_fd) > m_maxBytes)
            m_verdict = Verdict::Oversize;
        if (m_verdict != Verdict::None) {
            // The abort takes the client's own lock; ours is not needed for it.
            lock.unlock();
            m_abort();
            lock.lock();
            break;
        }
    }
}

} // namespace bl::svc

// Servers that answer slowly or without end, documents with too many keys and
// settings out of range: the fetch ends within its timeout and byte budget, the
// main thread stays within a frame, bad settings keep the defaults.
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "services/remoteconfig/RemoteConfigClient.h"
#include "services/settings/Settings.h"
#include "support/ProfileFixture.h"

using namespace bl::svc;
using namespace std::chrono_literals;

namespace {

// One connection at a time on a loopback port; `serve` writes whatever it likes
// to the accepted socket until it returns or the server stops.
class RawServer {
public:
    explicit RawServer(std::function<void(int fd, const std::atomic<bool>& stop)> serve) : m_serve(std::move(serve)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_listen, 4);
        m_thread = std::thread([this] {
            while (!m_stop) {
                int fd = ::accept(m_listen, nullptr, nullptr);
                if (fd < 0) return;
                char buf[4096];
                (void)::recv(fd, buf, sizeof buf, MSG_DONTWAIT); // the request; not needed
                // Sends give up now and then so the server notices `stop`.
                timeval tv{0, 100 * 1000};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                m_serve(fd, m_stop);
                ::close(fd);
                if (!m_stop) ++PeerGone;
            }
        });
    }
    ~RawServer() {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/config"; }
    // Connections whose client hung up while the server was still sending.
    std::atomic<int> PeerGone{0};

private:
    std::function<void(int, const std::atomic<bool>&)> m_serve;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// False once the peer has hung up; a send that timed out counts as sent.
bool Send(int fd, const std::string& text) {
    char drain[4096];
    ssize_t got;
    while ((got = ::recv(fd, drain, sizeof drain, MSG_DONTWAIT)) > 0) {
    }
    if (got == 0) return false;
    const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
}



class HostileServerTest : public bl::test::ProfileFixture {
protected:
    HostileServerTest() : ProfileFixture("busline-rc-hostile-", 4000) {}

    TaskStatus Fetch(RemoteConfigClient& client) {
        std::optional<TaskStatus> status;
        client.FetchAsync(0s, [&](TaskStatus s) { status = s; });
        EXPECT_TRUE(Pump([&] { return status.has_value(); })) << "fetch never completed";
        return status.value_or(TaskStatus::Canceled);
    }
};

TEST_F(HostileServerTest, TrickledOrEndlessHeadersEndTheFetchAtItsBounds) {
    struct Case {
        const char* name;
        std::function<void(int, const std::atomic<bool>&)> serve;
        const char* logged;
    };
    const Case cases[] = {
        // One header byte every 50 ms: each read is quick, the whole never ends.
        {"trickle",
         [](int fd, const std::atomic<bool>& stop) {
             Send(fd, "HTTP/1.1 200 OK\r\nX-Slow: ");
             while (!stop && Send(fd, "a")) std::this_thread::sleep_for(50ms);
         },
         "in time"},
        // Headers as fast as the socket takes them.
        {"endless",
         [](int fd, const std::atomic<bool>& stop) {
             Send(fd, "HTTP/1.1 200 OK\r\n");
             const std::string line = "X-More: " + std::string(1000, 'b') + "\r\n";
             while (!stop && Send(fd, line)) {
             }
         },
         "larger than allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(c.serve);
        RemoteConfigClient client(Profile());
        client.SetSource(server.Url());
        client.SetFetchTimeout(600ms);
        bl::LogCapture log;
        EXPECT_EQ(Fetch(client), TaskStatus::Faulted);
        EXPECT_EQ(client.Info().FailureReason, FetchFailureReason::Error);
        EXPECT_TRUE(log.Contains(c.logged)) << "expected a log line with: " << c.logged;
        for (int i = 0; i < 200 && server.PeerGone == 0; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(server.PeerGone, 1) << "the aborted connection is closed";
    }
}

TEST_F(HostileServerTest, DocumentsWithTooManyKeysAreRefused) {
    auto document = [](int keys) {
        std::string text = "{";
        for (int i = 0; i < keys; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
        return text + "}";
    };
    const auto file = m_dir / "config.json";
    RemoteConfigClient client(Profile());
    client.SetSource(file.string());

    std::ofstream(file) << document(RemoteConfigClient::MaxDocumentKeys + 1);
    bl::LogCapture log;
    EXPECT_EQ(Fetch(client), TaskStatus::Faulted);
    EXPECT_TRUE(log.Contains("more than 1000 keys"));

    std::ofstream(file) << document(RemoteConfigClient::MaxDocumentKeys);
    EXPECT_EQ(Fetch(client), TaskStatus::Completed);
}

TEST_F(HostileServerTest, TimeoutSettingsOutOfRangeKeepTheDefault) {
    const auto assets = m_dir / "assets";
    const auto user = m_dir / "user";
    std::filesystem::create_directories(assets / "settings");
    std::filesystem::create_directories(user);
    std::ofstream(assets / "settings" / "remoteconfig.json") << R"({"source": "", "fetch_timeout_ms": 30000})";
    bl::Paths::SetAssetRoot(assets);
    for (const char* value : {"1e300", "9.3e18", "-5", "0.5"}) {
        SCOPED_TRACE(value);
        std::ofstream(user / "remoteconfig.json") << std::string(R"({"fetch_timeout_ms": )") + value + "}";
        Settings::SetUserDir(user);
        RemoteConfigClient client(Profile());
        client.SetFetchTimeout(1234ms);
        bl::LogCapture log;
        client.ApplySettings();
        EXPECT_EQ(client.FetchTimeout(), RemoteConfigClient::DefaultFetchTimeout);
        EXPECT_TRUE(log.Contains("fetch_timeout_ms")) << "a log line names the key";
    }
    std::ofstream(user / "remoteconfig.json") << R"({"fetch_timeout_ms": 2500})";
    Settings::SetUserDir(user);
    RemoteConfigClient client(Profile());
    client.ApplySettings();
    EXPECT_EQ(client.FetchTimeout(), 2500ms);
    Settings::SetUserDir({});
    bl::Paths::SetAssetRoot({});
}

} // namespace

/*
 * Uploads the queued "game" events to the collector from a thread of its own. Start checks the URL
 * and launches Run, which opens its own connection to the queue, fetches remote configs with an
 * init request if a handler was given, then sends batches and writes the outcome back as row
 * states. m_mutex guards the stop and flush flags, the idle count and the pointer to the active
 * client, through which other threads reach this one. Rows stay Pending until the collector has
 * answered, so an interruption leads to a resend, not a loss.
 */
#include "services/analytics/EventUploader.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/analytics/AnalyticsTypes.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/UploadCodec.h"
#include "services/remoteconfig/HttpLib.h"
#include "services/remoteconfig/HttpUrl.h"
#include "services/remoteconfig/RequestWatchdog.h"

namespace bl::svc {

namespace {
constexpr std::size_t MaxInitAnswerBytes = 1024 * 1024;
constexpr std::size_t MaxAnswerHeaderBytes = 256 * 1024;
}

EventUploader::EventUploader(std::filesystem::path profileDb, std::size_t queueCapacity, std::string baseUrl,
                             Account account, Options options, ConfigsHandler onConfigs)
    : m_profileDb(std::move(profileDb)), m_capacity(queueCapacity), m_baseUrl(std::move(baseUrl)),
      m_account(std::move(account)), m_options(options), m_onConfigs(std::move(onConfigs)) {}

// A grace period gives the thread time for a last pass. After that m_stop is set and a running
// request is stopped, so that join need not sit out the request timeout.
EventUploader::~EventUploader() {
    if (m_options.ShutdownGrace.count() > 0 && m_thread.joinable()) {
        // Ask for one more pass and wait until the thread has gone idle after it.
        std::unique_lock lock(m_mutex);
        // The thread may be idle already, so the wait below is for a count above the present one.
        const std::uint64_t seen = m_idleCount;
        m_flush = true;
        m_cv.notify_all();
        m_cv.wait_for(lock, m_options.ShutdownGrace, [&] { return m_idleCount > seen; });
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        if (m_activeClient) static_cast<httplib::Client*>(m_activeClient)->stop();
    }
    m_cv.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

// Trailing slashes go because Run appends "/v2/": "/api/" becomes "/api". A repeated call does not
// start a second thread.
bool EventUploader::Start() {
    auto url = HttpUrl::Parse(m_baseUrl);
    if (!url) {
        Log::Errorf("analytics: upload URL \"{}\" is not an http(s) URL; events stay queued", m_baseUrl);
        return false;
    }
    m_schemeHostPort = url->SchemeHostPort;
    m_pathPrefix = url->Path;
    while (!m_pathPrefix.empty() && m_pathPrefix.back() == '/')
        m_pathPrefix.pop_back();
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    return true;
}

// Returns without waiting for the upload. The flag cuts short an idle wait, not a backoff.
void EventUploader::Flush() {
    {
        std::lock_guard lock(m_mutex);
        m_flush = true;
    }
    m_cv.notify_all();
}

// During a backoff (flushWakes false) a flush request is neither obeyed nor cleared, so it still
// ends the next idle wait at once. m_stop ends both kinds of wait.
void EventUploader::Wait(std::chrono::milliseconds d, bool flushWakes) {
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, d, [&] { return m_stop || (flushWakes && m_flush); });
    if (flushWakes) m_flush = false;
}

// Sends one compressed body, blocking the uploader thread, and sorts the result: Ok, Retry (the
// rows stay Pending) or Rejected (the request is given up). response may be null.
EventUploader::Outcome EventUploader::Post(const std::string& path, const std::string& json,
                                           std::string* response) {
    auto body = UploadCodec::Gzip(json);
    if (!body) {
        Log::Error("analytics: compressing an upload failed");
        return Outcome::Retry;
    }
    httplib::Client client(m_schemeHostPort);
    client.set_connection_timeout(m_options.RequestTimeout);
    client.set_read_timeout(m_options.RequestTimeout);
    client.set_write_timeout(m_options.RequestTimeout);
    client.set_keep_alive(false);
    client.set_follow_location(false);
    {
        // Testing m_stop and publishing the client under one lock leaves no gap: either the stop
        // is seen here, or the destructor finds the client and stops it.
        std::lock_guard lock(m_mutex);
        if (m_stop) return Outcome::Retry;
        m_activeClient = &client;
    }
    // The signature is computed over the compressed bytes, so exactly these must be sent.
    httplib::Headers headers{{"Content-Encoding", "gzip"},
                             {"Authorization", UploadCodec::Signature(m_account.SecretKey, *body)}};
    // The answer is read whole into memory: bound the request (trickled or endless
    // headers, a huge body) as a whole, not only each read.
    RequestWatchdog watchdog(m_options.RequestTimeout, MaxInitAnswerBytes + MaxAnswerHeaderBytes,
                             [&client] { client.stop(); });
    client.set_socket_options([&watchdog](socket_t sock) { watchdog.Watch(static_cast<int>(sock)); });
    auto result = client.Post(path.c_str(), headers, *body, "application/json");
    const RequestWatchdog::Verdict verdict = watchdog.Finish();
    {
        // Has to happen before client goes out of scope, or the destructor could call stop on a
        // dead object.
        std::lock_guard lock(m_mutex);
        m_activeClient = nullptr;
    }
    if (verdict != RequestWatchdog::Verdict::None) {
        Log::Warnf("analytics: upload to {} aborted: {}", m_schemeHostPort,
                   verdict == RequestWatchdog::Verdict::Late ? "no answer in time"
                                                             : "the answer is too large");
        return Outcome::Retry;
    }
    if (!result) {
        Log::Warnf("analytics: upload to {} failed: {}", m_schemeHostPort,
                   httplib::to_string(result.error()));
        return Outcome::Retry;
    }
    int status = result->status;
    if (status >= 200 && status < 300) {
        // An oversized body becomes an empty text, which Run treats as an answer without configs.
        if (response) *response = result->body.size() <= MaxInitAnswerBytes ? result->body : std::string();
        return Outcome::Ok;
    }
    // These can pass without any change to the events: server trouble, timeout, rate limit,
    // credentials. Another status, such as 400, makes the batch Rejected so that it does not hold
    // up the rows behind it.
    if (status >= 500 || status == 408 || status == 429 || status == 401 || status == 403) {
        Log::Warnf("analytics: collector answered HTTP {}; will retry", status);
        return Outcome::Retry;
    }
    Log::Errorf("analytics: collector refused a request with HTTP {}", status);
    return Outcome::Rejected;
}

void EventUploader::Run() {
    EventQueue queue;
    if (!queue.Open(m_profileDb, m_capacity)) return;
    const std::string prefix = m_pathPrefix + "/v2/" + m_account.GameKey;
    auto backoff = m_options.InitialBackoff;
    bool initDone = !m_onConfigs;
    // Rows the collector acknowledged whose state could not be written yet (the
    // database was busy): they must never go out again.
    std::set<std::int64_t> acknowledged;

    while (true) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) return;
        }
        bool failed = false;
        // No events go out until init is settled. Retry leads to the backoff at the end of the
        // loop; Rejected settles it without calling the handler.
        if (!initDone) {
            nlohmann::json init = {
                {"platform", "linux"}, {"sdk_version", "busline 1"}, {"user_id", m_account.UserId}};
            std::string answer;
            auto outcome = Post(prefix + "/init", init.dump(), &answer);
            if (outcome == Outcome::Retry) {
                failed = true;
            } else {
                initDone = true;
                std::map<std::string, std::string> configs;
                // With false as the last argument a parse error gives a discarded value, not an
                // exception, and is_object is then false.
                auto doc = nlohmann::json::parse(answer, nullptr, false);
                auto it = doc.is_object() ? doc.find("configs") : doc.end();
                if (outcome == Outcome::Ok && it != doc.end() && it->is_object()) {
                    for (auto c = it->begin(); c != it->end(); ++c) {
                        if (c.value().is_string())
                            configs[c.key()] = c.value().get<std::string>();
                        else
                            Log::Warnf("analytics: remote config \"{}\" is not a text; ignored",
                                       c.key().substr(0, 64));
                    }
                } else if (outcome == Outcome::Ok) {
                    Log::Warn("analytics: init answer has no \"configs\" object");
                }
                // Called on the uploader thread, with an empty map if the answer held no usable
                // configs.
                if (outcome == Outcome::Ok) m_onConfigs(std::move(configs));
            }
        }
        if (!failed) {
            if (!acknowledged.empty() &&
                queue.SetState(std::vector<std::int64_t>(acknowledged.begin(), acknowledged.end()),
                               EventQueue::State::Sent))
                acknowledged.clear();
            // Acknowledged rows that still read Pending would take up places: with 3 of them and a
            // limit of 100, 103 rows are asked for, leaving room for 100 new ones.
            auto rows = queue.PendingBatch("game", m_options.MaxBatchEvents + acknowledged.size());
            std::string json = "[";
            std::vector<std::int64_t> ids;
            for (auto& row : rows) {
                if (acknowledged.count(row.Id)) continue;
                auto event = nlohmann::json::parse(row.Body, nullptr, false);
                if (!event.is_object()) {
                    queue.SetState({row.Id}, EventQueue::State::Rejected);
                    continue;
                }
                // Lets the collector drop a copy should an acknowledgement be lost.
                event["event_uuid"] = EventUuid(m_account.UserId, row.Id);
                std::string text = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                // The 2 stands for the comma and the closing bracket: with 60 bytes so far and a
                // limit of 100, a text of 38 fits and one of 39 waits. The first event goes in
                // whatever its size, so a large one cannot block the queue.
                if (!ids.empty() && json.size() + text.size() + 2 > m_options.MaxBatchBytes) break;
                if (ids.size() >= m_options.MaxBatchEvents) break;
                if (!ids.empty()) json += ',';
                json += text;
                ids.push_back(row.Id);
            }
            json += ']';
            if (ids.empty()) {
                {
                    // Counted under the mutex because the destructor's wait reads it; the notify
                    // below wakes that wait.
                    std::lock_guard lock(m_mutex);
                    ++m_idleCount;
                }
                m_cv.notify_all();
                Wait(m_options.FlushInterval, true);
                continue;
            }
            auto outcome = Post(prefix + "/events", json, nullptr);
            if (outcome == Outcome::Ok) {
                m_delivered += ids.size();
                if (!queue.SetState(ids, EventQueue::State::Sent))
                    acknowledged.insert(ids.begin(), ids.end());
                // A success resets the delay and goes straight on to the next batch, so a backlog
                // drains without pauses.
                backoff = m_options.InitialBackoff;
                continue;
            }
            if (outcome == Outcome::Rejected) {
                queue.SetState(ids, EventQueue::State::Rejected);
                continue;
            }
            failed = true;
        }
        // Reached after a Retry from init or events. An InitialBackoff of 1 s and a MaxBackoff of
        // 5 s would give waits of 1, 2, 4, 5 and 5 s.
        Wait(backoff, false);
        backoff = std::min(backoff * 2, m_options.MaxBackoff);
    }
}

} // namespace bl::svc

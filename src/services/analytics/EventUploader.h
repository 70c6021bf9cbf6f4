#pragma once
// Sends queued game-analytics events to the collector through an HttpTransport, so
// no frame ever waits for the network. It runs on the main thread, driven by the
// transport's completions and MainThread timers, the same on every platform. Each
// request is
//   POST {url}/v2/{game_key}/events, body a JSON list of events, gzip-compressed,
//   Authorization: base64(HMAC-SHA256(secret key, body as sent)),
// at most MaxBatchBytes of JSON per request (read from the queue and compressed on
// the main thread, once per request). A row leaves the pending state only after
// the collector answered 2xx; transport failures, 5xx, 408, 429, 401 and 403 are
// retried with capped exponential backoff; any other answer means the collector
// will never take the batch, so its rows are marked rejected (and logged) rather
// than blocking the queue. Before the first batch it asks {url}/v2/{game_key}/init
// for the remote configuration values.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/MainThread.h"
#include "services/analytics/EventQueue.h"
#include "services/http/HttpTransport.h"

namespace bl::svc {

class EventUploader {
public:
    struct Options {
        std::chrono::milliseconds FlushInterval{8000}; // how long pending events may wait for company
        std::chrono::milliseconds InitialBackoff{1000};
        std::chrono::milliseconds MaxBackoff{120000};
        std::chrono::milliseconds RequestTimeout{10000};
        std::size_t MaxBatchBytes = 1000 * 1000;
        std::size_t MaxBatchEvents = 1000;
        // On destruction, how long the session start and the events still pending may
        // take to go out before the uploader stops (0: stop at once). A quitting
        // game uses a short grace so the last level's events are not left for a next
        // run that may never come; what does not make it stays queued. Only where the
        // main thread may wait (the desktop); the browser stops at once.
        std::chrono::milliseconds ShutdownGrace{0};
    };
    // Runs on the main thread, inside the uploader's own work, with the values of a
    // successful init answer: whatever may destroy the uploader must be posted.
    using ConfigsHandler = std::function<void(std::map<std::string, std::string>)>;

    struct Account {
        std::string GameKey;
        std::string SecretKey;
        std::string UserId;
    };

    // `transport` carries the requests (tests pass their own); none: the platform's.
    EventUploader(std::filesystem::path profileDb, std::size_t queueCapacity, std::string baseUrl,
                  Account account, Options options, ConfigsHandler onConfigs,
                  std::unique_ptr<HttpTransport> transport = nullptr);
    // After the shutdown grace, aborts a request in flight; unsent events stay
    // queued for the next run.
    ~EventUploader();
    EventUploader(const EventUploader&) = delete;
    EventUploader& operator=(const EventUploader&) = delete;

    // False, logged, when the URL is not http(s)://host[:port][/prefix]. Otherwise
    // the session start goes out at once.
    bool Start();
    // Sends what is pending at the next frame instead of at the next flush interval
    // (after the request in flight, or the retry wait, when there is one).
    void Flush();
    std::uint64_t DeliveredCount() const { return m_delivered; }

private:
    enum class Outcome { Ok, Retry, Rejected };
    // Stopped: not started. Sending: a request is in flight. Idle: waiting for the
    // flush interval or a Flush. Backoff: waiting to try again after a failure.
    enum class Phase { Stopped, Sending, Idle, Backoff };

    void SendInit();
    void OnInit(Outcome outcome, const std::string& answer);
    // Sends the next batch, or goes idle when nothing is pending.
    void SendBatch();
    void OnBatch(Outcome outcome);
    void GoIdle();
    void Backoff();
    // Posts `json` gzip'd and signed; `then` gets the outcome and the answer's body.
    void Post(const std::string& path, const std::string& json,
              std::function<void(Outcome, std::string)> then);
    Outcome Judge(const HttpResponse& response) const;
    // Waits `delay` in `phase`, then carries on.
    void Arm(std::chrono::milliseconds delay, Phase phase);
    void Wake(std::uint64_t timer);

    std::filesystem::path m_profileDb;
    std::size_t m_capacity;
    std::string m_baseUrl;
    Account m_account;
    Options m_options;
    ConfigsHandler m_onConfigs;
    std::string m_schemeHostPort, m_pathPrefix, m_prefix;

    EventQueue m_queue;
    Phase m_phase = Phase::Stopped;
    bool m_initDone = false;
    bool m_flush = false; // a Flush came while busy: one more pass before going idle
    std::chrono::milliseconds m_backoff{0};
    std::vector<std::int64_t> m_batchIds; // the rows of the batch in flight
    // Rows the collector acknowledged whose state could not be written yet (the
    // database was busy): they must never go out again.
    std::set<std::int64_t> m_acknowledged;
    std::uint64_t m_idleCount = 0; // times a pass found nothing left to send
    std::uint64_t m_timer = 0;     // the armed wait; a wait that fires under another number is stale
    MainThread::Clock::time_point m_wakeAt{};
    std::uint64_t m_delivered = 0;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // timers hold it weakly
    std::unique_ptr<HttpTransport> m_transport;
};

} // namespace bl::svc

#pragma once
// Sends queued game-analytics events to the collector from a background thread,
// so no frame ever waits for the network. Each request is
//   POST {url}/v2/{game_key}/events, body a JSON list of events, gzip-compressed,
//   Authorization: base64(HMAC-SHA256(secret key, body as sent)),
// at most MaxBatchBytes of JSON per request. A row leaves the pending state only
// after the collector answered 2xx; transport failures, 5xx, 408, 429, 401 and 403
// are retried with capped exponential backoff; any other answer means the
// collector will never take the batch, so its rows are marked rejected (and
// logged) rather than blocking the queue. Before the first batch it asks
// {url}/v2/{game_key}/init for the remote configuration values.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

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
        // take to go out before the thread is stopped (0: stop at once). A quitting
        // game uses a short grace so the last level's events are not left for a next
        // run that may never come; what does not make it stays queued.
        std::chrono::milliseconds ShutdownGrace{0};
    };
    // Runs on the uploader thread with the values of a successful init answer.
    using ConfigsHandler = std::function<void(std::map<std::string, std::string>)>;

    struct Account {
        std::string GameKey;
        std::string SecretKey;
        std::string UserId;
    };

    EventUploader(std::filesystem::path profileDb, std::size_t queueCapacity, std::string baseUrl,
                  Account account, Options options, ConfigsHandler onConfigs);
    // Stops the thread (aborting a request in flight) and joins it; unsent events
    // stay queued for the next run.
    ~EventUploader();
    EventUploader(const EventUploader&) = delete;
    EventUploader& operator=(const EventUploader&) = delete;

    // False, logged, when the URL is not http(s)://host[:port][/prefix].
    bool Start();
    // Sends what is pending now instead of at the next flush interval.
    void Flush();
    std::uint64_t DeliveredCount() const { return m_delivered; }

private:
    enum class Outcome { Ok, Retry, Rejected };
    void Run();
    Outcome Post(const std::string& path, const std::string& json, std::string* response);
    // Sleeps up to `d`; wakes early on Stop, and on Flush when `flushWakes`.
    void Wait(std::chrono::milliseconds d, bool flushWakes);
    struct Cancel;

    std::filesystem::path m_profileDb;
    std::size_t m_capacity;
    std::string m_baseUrl;
    Account m_account;
    Options m_options;
    ConfigsHandler m_onConfigs;
    std::string m_schemeHostPort, m_pathPrefix;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_flush = false;
    std::uint64_t m_idleCount = 0; // times the thread found nothing left to send
    void* m_activeClient = nullptr; // the httplib::Client in flight, under m_mutex
    std::atomic<std::uint64_t> m_delivered{0};
    std::thread m_thread;
};

} // namespace bl::svc

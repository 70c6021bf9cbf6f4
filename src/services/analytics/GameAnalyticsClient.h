#pragma once
// Our game-analytics service. Events are checked against the collector's rules,
// then committed to the persistent queue (EventQueue) before the call returns; when
// an upload URL is set, EventUploader sends them through the platform's HTTP
// transport. All methods are for the main thread.
//
// Remote configuration values come from the collector's init answer when an
// upload URL is set, otherwise from "remote_configs" in
// assets/settings/analytics.json; either way they arrive on the main thread and
// the update listeners are told.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/analytics/AnalyticsTypes.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/EventUploader.h"

namespace bl::svc {

class GameAnalyticsClient {
public:
    // Milliseconds of a monotonic clock; tests inject their own.
    using Clock = std::function<std::int64_t()>;
    struct Options {
        std::size_t QueueCapacity = EventQueue::DefaultCapacity;
        EventUploader::Options Upload;
        Clock MonotonicMs; // timers; default steady_clock
        Clock WallMs;      // event time stamps; default system_clock
        // Draws the install and session ids; default std::random_device. A run that
        // must repeat draws them from its seed.
        std::function<std::uint64_t()> RandomId;
        // Makes the uploader's transport (tests pass their own); default: the platform's.
        std::function<std::unique_ptr<HttpTransport>()> Transport;
    };

    explicit GameAnalyticsClient(const std::filesystem::path& profileDb);
    GameAnalyticsClient(const std::filesystem::path& profileDb, Options options);
    // Stops the uploader (after its shutdown grace); what was not sent stays queued.
    ~GameAnalyticsClient();
    GameAnalyticsClient(const GameAnalyticsClient&) = delete;
    GameAnalyticsClient& operator=(const GameAnalyticsClient&) = delete;

    // The collector's base URL (--analytics-url). Set before Initialize; without
    // one, events are only recorded.
    void SetUploadUrl(std::string url);

    // Keys come from settings, never from code. False (logged) for an empty key
    // or an unusable profile database.
    bool Initialize(std::string gameKey, std::string secretKey);
    // "game_key" and "secret_key" from assets/settings/analytics.json.
    bool InitializeFromSettings();
    bool IsInitialized() const { return m_initialized; }

    // When a list is configured, only its values are accepted by SetCustomDimension01.
    void ConfigureAvailableCustomDimensions01(std::vector<std::string> values);
    bool SetCustomDimension01(std::string_view value);
    const std::string& CustomDimension01() const { return m_dimension01; }

    bool IsRemoteConfigsReady() const;
    std::string GetRemoteConfigsValueAsString(std::string_view key, std::string_view defaultValue) const;
    // Called on the main thread whenever remote values arrive; the id removes it.
    int AddRemoteConfigsListener(std::function<void()> listener);
    void RemoveRemoteConfigsListener(int id);

    // Named timers in milliseconds. Starting a running timer restarts it; stopping
    // an unknown one gives 0.
    void StartTimer(std::string_view key);
    void PauseTimer(std::string_view key);
    void ResumeTimer(std::string_view key);
    std::int64_t StopTimer(std::string_view key);

    // Each returns true when the event was accepted (queued); a refused one is logged.
    bool AddDesignEvent(std::string_view eventId, std::optional<double> value = std::nullopt);
    bool AddProgressionEvent(GAProgressionStatus status, std::string_view part1, std::string_view part2 = {},
                             std::string_view part3 = {}, std::optional<int> score = std::nullopt);
    bool AddResourceEvent(GAResourceFlow flow, std::string_view currency, float amount,
                          std::string_view itemType, std::string_view itemId);
    bool AddAdEvent(GAAdAction action, GAAdType type, std::string_view networkName,
                    std::string_view placement, std::optional<std::int64_t> durationMs = std::nullopt);

    // Sends pending events now rather than at the next flush interval.
    void Flush();
    std::int64_t DroppedCount() const { return m_queue.DroppedCount(); }
    std::size_t PendingCount() const { return m_queue.Count(EventQueue::State::Pending); }
    const std::string& UserId() const { return m_userId; }

private:
    struct Timer {
        std::int64_t Accumulated = 0;
        std::int64_t StartedAt = 0;
        bool Running = false;
    };
    struct Remote; // remote values, shared with continuations posted by the uploader's handler
    bool Enqueue(const char* category, nlohmann::json body);

    std::filesystem::path m_profileDb;
    Options m_options;
    EventQueue m_queue;
    std::string m_uploadUrl;
    bool m_initialized = false;
    std::string m_userId, m_sessionId;
    std::vector<std::string> m_allowedDimensions01;
    std::string m_dimension01;
    std::map<std::string, Timer, std::less<>> m_timers;
    std::shared_ptr<Remote> m_remote;
    std::unique_ptr<EventUploader> m_uploader;
};

} // namespace bl::svc

/*
 * Turns calls from the game into analytics events and stores them in a persistent queue. The
 * constructor opens the queue and settles the user and session ids; Initialize must succeed before
 * events are accepted and, given an upload URL, creates an uploader that reads the same database
 * through its own queue object. Each Add method checks its input, builds a small JSON body and
 * passes it to Enqueue, which adds the common fields and stores it. Remote configuration values
 * sit in a shared Remote, filled from the collector or from the settings. Timers live only in
 * memory and are independent of the queue.
 */
#include "services/analytics/GameAnalyticsClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "services/analytics/AnalyticsTypes.h"
#include "services/analytics/EventRules.h"
#include "services/settings/Settings.h"

namespace bl::svc {

namespace {

// Used for timer spans, since this clock does not jump when the system time is changed.
std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
std::int64_t SystemMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Fills the digits from the right, so small values keep their leading zeros: 255 gives
// 00000000000000ff.
std::string Hex(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

std::uint64_t RandomId() {
    std::random_device rd;
    std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    return v ? v : 1;
}

} // namespace

// Shared so that a posted arrival can hold it weakly: after the client is gone the arrival does
// nothing, and while Arrived runs the locked pointer keeps this alive even if a listener destroys
// the client.
struct GameAnalyticsClient::Remote {
    std::map<std::string, std::string, std::less<>> Values;
    bool Ready = false;
    int NextId = 1;
    std::vector<std::pair<int, std::function<void()>>> Listeners;

    // Values and Ready are set before the listeners run, so a listener can already read the new
    // values.
    void Arrived(std::map<std::string, std::string, std::less<>> values) {
        Values = std::move(values);
        Ready = true;
        // Copy: a listener may remove itself.
        auto listeners = Listeners;
        for (auto& [id, fn] : listeners)
            if (fn) fn();
    }
};

GameAnalyticsClient::GameAnalyticsClient(const std::filesystem::path& profileDb)
    : GameAnalyticsClient(profileDb, Options()) {}

// Clock and random functions that the options leave unset get the real ones. When the queue cannot
// be opened the ids stay empty, and Initialize later refuses to start.
GameAnalyticsClient::GameAnalyticsClient(const std::filesystem::path& profileDb, Options options)
    : m_profileDb(profileDb), m_options(std::move(options)), m_remote(std::make_shared<Remote>()) {
    if (!m_options.MonotonicMs) m_options.MonotonicMs = SteadyMs;
    if (!m_options.WallMs) m_options.WallMs = SystemMs;
    if (!m_options.RandomId) m_options.RandomId = RandomId;
    if (!m_queue.Open(profileDb, m_options.QueueCapacity)) return;
    auto install = m_queue.Meta("install_id", 0);
    if (install == 0) {
        // The shift clears the top bit so the number stays positive as a signed value. A random 1
        // would shift down to 0, which means "no id stored yet", so the result is raised to at
        // least 1.
        install = std::max<std::int64_t>(1, static_cast<std::int64_t>(m_options.RandomId() >> 1));
        m_queue.SetMeta("install_id", install);
    }
    m_userId = UserIdOf(install);
    // Drawn anew for each client object and never stored, unlike the install id.
    m_sessionId = Hex(m_options.RandomId());
}

// The uploader may spend its shutdown grace here, so it goes first, while the other members still
// exist.
GameAnalyticsClient::~GameAnalyticsClient() {
    m_uploader.reset();
}

// Initialize reads this once, so the URL must be set before it succeeds to have an effect.
void GameAnalyticsClient::SetUploadUrl(std::string url) {
    m_uploadUrl = std::move(url);
}

// An absent or non-array "custom_dimensions_01" leaves the list configured earlier in place;
// entries that are not strings are skipped.
bool GameAnalyticsClient::InitializeFromSettings() {
    const auto& settings = Settings::Group("analytics");
    if (auto it = settings.Json().find("custom_dimensions_01");
        it != settings.Json().end() && it->is_array()) {
        std::vector<std::string> values;
        for (auto& v : *it)
            if (v.is_string()) values.push_back(v.get<std::string>());
        ConfigureAvailableCustomDimensions01(std::move(values));
    }
    return Initialize(settings.String("game_key"), settings.String("secret_key"));
}

// After a success, further calls return true and ignore their keys. A failure leaves the client
// uninitialised, so the call can be repeated.
bool GameAnalyticsClient::Initialize(std::string gameKey, std::string secretKey) {
    if (m_initialized) return true;
    if (gameKey.empty() || secretKey.empty()) {
        Log::Error("analytics: settings/analytics.json: \"game_key\" and \"secret_key\" must be set; "
                   "analytics is off");
        return false;
    }
    if (!m_queue.IsOpen()) {
        Log::Errorf("analytics: cannot use {}; analytics is off", m_profileDb.string());
        return false;
    }
    m_initialized = true;
    if (!m_uploadUrl.empty()) {
        std::weak_ptr<Remote> weak = m_remote;
        // Posted, so a listener runs outside the uploader's own work (it may even
        // destroy this client).
        auto onConfigs = [weak](std::map<std::string, std::string> values) {
            MainThread::Post([weak, values = std::move(values)]() mutable {
                if (auto remote = weak.lock()) remote->Arrived({values.begin(), values.end()});
            });
        };
        m_uploader = std::make_unique<EventUploader>(m_profileDb, m_options.QueueCapacity, m_uploadUrl,
                                                     EventUploader::Account{gameKey, secretKey, m_userId},
                                                     m_options.Upload, onConfigs,
                                                     m_options.Transport ? m_options.Transport() : nullptr);
        // Start fails only on an unusable URL. The client stays initialised all the same, and
        // events go on being stored as pending.
        if (!m_uploader->Start()) m_uploader.reset();
    } else {
        // Without an upload URL the values come from the settings and are ready before Initialize
        // returns.
        std::map<std::string, std::string, std::less<>> values;
        const auto& json = Settings::Group("analytics").Json();
        if (auto it = json.find("remote_configs"); it != json.end() && it->is_object()) {
            for (auto c = it->begin(); c != it->end(); ++c) {
                if (c.value().is_string())
                    values[c.key()] = c.value().get<std::string>();
                else
                    Log::Errorf("settings: analytics.json: key \"remote_configs.{}\" is not a string",
                                c.key());
            }
        }
        m_remote->Values = std::move(values);
        m_remote->Ready = true;
    }
    Log::Infof("analytics: started (user {}, upload {})", m_userId, m_uploader ? "on" : "off");
    return true;
}

void GameAnalyticsClient::ConfigureAvailableCustomDimensions01(std::vector<std::string> values) {
    m_allowedDimensions01 = std::move(values);
}

// With no list configured, any valid UTF-8 is accepted, and an empty value then leaves custom_01
// out of later events. A refused value keeps the previous dimension.
bool GameAnalyticsClient::SetCustomDimension01(std::string_view value) {
    if (!EventRules::ValidUtf8(value)) {
        Log::Warn("analytics: custom dimension 01 value is not valid UTF-8; ignored");
        return false;
    }
    if (!m_allowedDimensions01.empty() &&
        std::find(m_allowedDimensions01.begin(), m_allowedDimensions01.end(), value) ==
            m_allowedDimensions01.end()) {
        Log::Warnf("analytics: custom dimension 01 value \"{}\" is not one of the configured values; ignored",
                   value);
        return false;
    }
    m_dimension01 = std::string(value);
    return true;
}

bool GameAnalyticsClient::IsRemoteConfigsReady() const {
    return m_remote->Ready;
}

// The default covers both a missing key and values that have not arrived. A key that is present
// with an empty text returns that empty text.
std::string GameAnalyticsClient::GetRemoteConfigsValueAsString(std::string_view key,
                                                               std::string_view defaultValue) const {
    if (auto it = m_remote->Values.find(key); m_remote->Ready && it != m_remote->Values.end())
        return it->second;
    return std::string(defaultValue);
}

// The listener is not called for values that are already there; a caller that may come late checks
// IsRemoteConfigsReady as well. Ids count up from 1 and are not reused.
int GameAnalyticsClient::AddRemoteConfigsListener(std::function<void()> listener) {
    int id = m_remote->NextId++;
    m_remote->Listeners.emplace_back(id, std::move(listener));
    return id;
}

void GameAnalyticsClient::RemoveRemoteConfigsListener(int id) {
    auto& l = m_remote->Listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](auto& p) { return p.first == id; }), l.end());
}

// Starting a key that already exists begins again from zero and discards the time gathered so far.
void GameAnalyticsClient::StartTimer(std::string_view key) {
    auto& t = m_timers[std::string(key)];
    t = Timer{0, m_options.MonotonicMs(), true};
}

// Moves the running span into Accumulated, so the time until ResumeTimer is not counted. Started
// at 1000, paused at 1500, resumed at 4000 and stopped at 4200, a timer gives 500 + 200 = 700 ms.
void GameAnalyticsClient::PauseTimer(std::string_view key) {
    auto it = m_timers.find(key);
    if (it == m_timers.end() || !it->second.Running) return;
    it->second.Accumulated += m_options.MonotonicMs() - it->second.StartedAt;
    it->second.Running = false;
}

void GameAnalyticsClient::ResumeTimer(std::string_view key) {
    auto it = m_timers.find(key);
    if (it == m_timers.end() || it->second.Running) return;
    it->second.StartedAt = m_options.MonotonicMs();
    it->second.Running = true;
}

// The timer is removed, so a second stop of the same key logs a warning and returns 0. A paused
// timer yields just its accumulated time.
std::int64_t GameAnalyticsClient::StopTimer(std::string_view key) {
    auto it = m_timers.find(key);
    if (it == m_timers.end()) {
        Log::Warnf("analytics: timer \"{}\" was never started", key);
        return 0;
    }
    std::int64_t total = it->second.Accumulated;
    if (it->second.Running) total += m_options.MonotonicMs() - it->second.StartedAt;
    m_timers.erase(it);
    // Keeps the result from going negative should a clock supplied through the options run
    // backwards.
    return std::max<std::int64_t>(total, 0);
}

// Common fields are written after the caller's, so they win over a body key of the same name. True
// means the event is stored, not that it was delivered; nothing here wakes the uploader, which
// finds the row on a later pass.
bool GameAnalyticsClient::Enqueue(const char* category, nlohmann::json body) {
    if (!m_initialized) {
        Log::Warnf("analytics: {} event before the client was initialised; dropped", category);
        return false;
    }
    std::int64_t now = m_options.WallMs();
    body["category"] = category;
    // The body carries whole seconds, the queue row milliseconds: 1700000000123 is sent as
    // 1700000000.
    body["client_ts"] = now / 1000;
    body["user_id"] = m_userId;
    body["session_id"] = m_sessionId;
    body["v"] = 2;
    body["platform"] = PlatformName();
    if (!m_dimension01.empty()) body["custom_01"] = m_dimension01;
    // The rules refuse invalid UTF-8 in what callers pass; replacing here keeps any
    // text that slipped past them (a custom dimension) from aborting the game.
    return m_queue.Append("game", category,
                          body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                          EventQueue::State::Pending, now) != 0;
}

namespace {
bool Refused(const char* kind, std::string_view what, const std::string& error) {
    if (error.empty()) return false;
    Log::Warnf("analytics: {} event \"{}\" refused: {}", kind, what, error);
    return true;
}

// Stops at the first empty part instead of skipping it, so optional trailing parts leave no stray
// colons: "a", "b", "", "d" gives "a:b".
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) {
        if (p.empty()) break;
        if (!out.empty()) out += ':';
        out += p;
    }
    return out;
}
} // namespace

bool GameAnalyticsClient::AddDesignEvent(std::string_view eventId, std::optional<double> value) {
    if (Refused("design", eventId, EventRules::CheckDesign(eventId, value))) return false;
    nlohmann::json body = {{"event_id", eventId}};
    // Left out when absent, so an event without a value stays distinct from one with the value 0.
    if (value) body["value"] = *value;
    return Enqueue("design", std::move(body));
}

bool GameAnalyticsClient::AddProgressionEvent(GAProgressionStatus status, std::string_view part1,
                                              std::string_view part2, std::string_view part3,
                                              std::optional<int> score) {
    // Built before the check so that a refusal can be logged with it. Join would cut the id at a
    // gap such as part 3 without part 2, but CheckProgression refuses that case.
    auto id = Join({ToString(status), part1, part2, part3});
    if (Refused("progression", id, EventRules::CheckProgression(part1, part2, part3))) return false;
    nlohmann::json body = {{"event_id", id}};
    if (score) body["score"] = *score;
    return Enqueue("progression", std::move(body));
}

bool GameAnalyticsClient::AddResourceEvent(GAResourceFlow flow, std::string_view currency, float amount,
                                           std::string_view itemType, std::string_view itemId) {
    auto id = Join({ToString(flow), currency, itemType, itemId});
    if (Refused("resource", id, EventRules::CheckResource(currency, amount, itemType, itemId))) return false;
    // The collector signs the amount by flow: a sink spends.
    double signedAmount = flow == GAResourceFlow::Sink ? -static_cast<double>(amount) : amount;
    return Enqueue("resource", {{"event_id", id}, {"amount", signedAmount}});
}

// Unlike the other events this one has no joined id; its parts go into separate fields, and a
// refusal is logged under the network name.
bool GameAnalyticsClient::AddAdEvent(GAAdAction action, GAAdType type, std::string_view networkName,
                                     std::string_view placement, std::optional<std::int64_t> durationMs) {
    if (Refused("ad", networkName, EventRules::CheckAd(networkName, placement, durationMs))) return false;
    nlohmann::json body = {{"ad_action", ToString(action)},
                           {"ad_type", ToString(type)},
                           {"ad_sdk_name", networkName},
                           {"ad_placement", placement}};
    if (durationMs) body["ad_duration"] = *durationMs;
    return Enqueue("ads", std::move(body));
}

// Does nothing when uploading is off; the events remain in the queue.
void GameAnalyticsClient::Flush() {
    if (m_uploader) m_uploader->Flush();
}

} // namespace bl::svc

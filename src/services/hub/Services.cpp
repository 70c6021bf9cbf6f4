/*
 * Holds the run's four service clients in one file-local struct and hands out references to them.
 * Start builds them from the config after dropping any earlier set, and Stop destroys them. The
 * accessors may be used only between the two, which an assert checks, and a reference kept across
 * Stop or a second Start dangles.
 */
#include "services/hub/Services.h"

#include <cassert>
#include <memory>
#include <random>

#include "engine/core/Log.h"
#include "services/analytics/EventLogClient.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/remoteconfig/RemoteConfigClient.h"
#include "services/social/SocialClient.h"

namespace bl::svc {

namespace {
struct Hub {
    std::unique_ptr<RemoteConfigClient> remoteConfig;
    std::unique_ptr<GameAnalyticsClient> analytics;
    std::unique_ptr<EventLogClient> eventLog;
    std::unique_ptr<SocialClient> social;
};
Hub g_hub;
} // namespace

void Services::Start(const ServicesConfig& c) {
    Stop();
    g_hub.remoteConfig = std::make_unique<RemoteConfigClient>(c.profile);
    g_hub.remoteConfig->ApplySettings();
    // ApplySettings has already put the settings file's source in place, so this has to come
    // second to override it.
    if (!c.remoteConfigSource.empty()) g_hub.remoteConfig->SetSource(c.remoteConfigSource);
    GameAnalyticsClient::Options analyticsOptions;
    analyticsOptions.Upload.ShutdownGrace = std::chrono::milliseconds(1500);
    if (c.idSeed) {
        // Shared because a std::function may be copied: copies then draw from one sequence, where
        // a generator held by value would give the same ids again in each copy.
        auto ids = std::make_shared<std::mt19937_64>(*c.idSeed);
        analyticsOptions.RandomId = [ids] { return (*ids)(); };
    }
    g_hub.analytics = std::make_unique<GameAnalyticsClient>(c.profile, analyticsOptions);
    if (!c.analyticsUrl.empty()) g_hub.analytics->SetUploadUrl(c.analyticsUrl);
    if (!g_hub.analytics->InitializeFromSettings())
        Log::Warn("analytics: not initialised (check settings/analytics.json)");
    g_hub.eventLog = std::make_unique<EventLogClient>(c.profile);
    g_hub.social = std::make_unique<SocialClient>();
}

void Services::Stop() {
    // Reverse order of creation; each destructor ends its own requests.
    g_hub.social.reset();
    g_hub.eventLog.reset();
    g_hub.analytics.reset();
    g_hub.remoteConfig.reset();
}

bool Services::Started() {
    // This client is created first and destroyed last, so it stands for the set.
    return g_hub.remoteConfig != nullptr;
}

RemoteConfigClient& Services::RemoteConfig() {
    assert(g_hub.remoteConfig && "Services::Start was not called");
    return *g_hub.remoteConfig;
}
GameAnalyticsClient& Services::Analytics() {
    assert(g_hub.analytics && "Services::Start was not called");
    return *g_hub.analytics;
}
EventLogClient& Services::EventLog() {
    assert(g_hub.eventLog && "Services::Start was not called");
    return *g_hub.eventLog;
}
SocialClient& Services::Social() {
    assert(g_hub.social && "Services::Start was not called");
    return *g_hub.social;
}

} // namespace bl::svc

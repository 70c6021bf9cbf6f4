#pragma once
// The outside-service clients of one run, created by the app once the profile is
// known and reached by the game through these accessors (the game never builds
// its own: they share the profile database).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace bl::svc {

class RemoteConfigClient;
class GameAnalyticsClient;
class EventLogClient;
class SocialClient;

struct ServicesConfig {
    std::filesystem::path profile;  // the profile database the clients keep their tables in
    std::string remoteConfigSource; // --remote-config (empty: the settings file's source)
    std::string analyticsUrl;       // --analytics-url (empty: record only, no upload)
    // A run that must repeat: the analytics ids are drawn from this seed (derived from
    // the run's); none: from the system's entropy.
    std::optional<std::uint64_t> idSeed;
};

class Services {
public:
    static void Start(const ServicesConfig& config);
    // Ends the clients: requests in flight are aborted (the desktop first gives the
    // analytics its short shutdown grace); pending analytics rows stay queued for the
    // next run. No client starts a thread of its own, so both work where there are
    // no threads (the browser).
    static void Stop();
    static bool Started();

    static RemoteConfigClient& RemoteConfig();
    static GameAnalyticsClient& Analytics();
    static EventLogClient& EventLog();
    static SocialClient& Social();
};

} // namespace bl::svc

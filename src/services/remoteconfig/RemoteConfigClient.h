#pragma once
// Our remote configuration service. Callers register defaults, fetch a document of
// string values from a source (an http(s) URL or a local JSON file), activate what
// was fetched and read values by key. Every asynchronous step runs its continuation
// on the main thread through MainThread, at least one frame later. The network is
// reached through an HttpTransport, so no frame waits for it; a local file (a
// developer's source, read once at boot and at most MaxDocumentBytes) is read on
// the main thread a frame later, which keeps one code path for the platforms that
// have no threads. Fetched and activated values persist in the profile database.
//
// The remote document is untrusted: at most MaxDocumentBytes and MaxDocumentKeys,
// it must be a JSON object whose values are all strings, and its text is only ever
// stored and handed back as values. A request is bounded as a whole: headers and
// body together within the fetch timeout and the byte budget.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "services/http/HttpTransport.h"
#include "services/remoteconfig/RemoteConfigTypes.h"

namespace bl::svc {

class RemoteConfigClient {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    static constexpr std::size_t MaxDocumentBytes = 1024 * 1024;
    static constexpr std::size_t MaxDocumentKeys = 1000;
    // Status line and headers of an answer, at most.
    static constexpr std::size_t MaxHeaderBytes = 256 * 1024;
    static constexpr std::chrono::milliseconds DefaultFetchTimeout{30000};
    static constexpr std::chrono::milliseconds MaxFetchTimeout{10 * 60 * 1000};
    // Used when a 429 answer has no usable Retry-After.
    static constexpr std::chrono::seconds DefaultThrottle{60};

    // `profileDb` is the player's profile database; the client keeps its own
    // tables and connection there. Loads values activated in an earlier run.
    // `transport` carries the fetches (tests pass their own); none: the platform's.
    explicit RemoteConfigClient(const std::filesystem::path& profileDb,
                                std::unique_ptr<HttpTransport> transport = nullptr);
    // Aborts a fetch in flight; continuations not yet run are dropped.
    ~RemoteConfigClient();
    RemoteConfigClient(const RemoteConfigClient&) = delete;
    RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

    // The checks every fetched document goes through; false with the reason.
    static bool ParseDocument(std::string_view text, Values& out, std::string& why);

    // Takes "source" and "fetch_timeout_ms" from assets/settings/remoteconfig.json
    // (the command line's --remote-config, set afterwards, wins over the file).
    void ApplySettings();
    // "http://host:port/path", "https://...", or a local file path (--remote-config).
    void SetSource(std::string source);
    const std::string& Source() const;
    // Longest a fetch may take from connecting to the last body byte; outside
    // (0, MaxFetchTimeout] the default is used.
    void SetFetchTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds FetchTimeout() const;

    // Available when the client's storage can be used; otherwise UnavailableOther.
    void CheckDependencies(std::function<void(DependencyStatus)> done);
    // Replaces the defaults (visible to lookups at once); `done` runs a frame later.
    void SetDefaultsAsync(Values defaults, std::function<void()> done = {});
    // Fetches unless the last successful fetch is younger than `cacheExpiration`
    // (zero always goes to the source) or the server's throttling is still in force.
    // `done` gets Completed on success, Faulted on failure or throttling; Info()
    // tells which. A fetch asked for while one is in flight joins that one.
    void FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(TaskStatus)> done = {});
    // Makes the last fetched values the ones lookups see; `done(true)` when there
    // was something new to activate.
    void ActivateAsync(std::function<void(bool activated)> done = {});

    // The activated value, else the default, else an empty text (Static).
    ConfigValue GetValue(std::string_view key) const;
    std::string GetString(std::string_view key) const { return GetValue(key).StringValue; }
    const ConfigInfo& Info() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<HttpTransport> m_transport;
};

} // namespace bl::svc

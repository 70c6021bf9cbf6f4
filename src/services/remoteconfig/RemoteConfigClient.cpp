/*
 * Fetches a flat JSON document of strings from a URL or a local file, checks it and serves its
 * values by key. Whatever the source, a fetch that goes out ends as a FetchOutcome, which
 * State::OnFetched records in memory and in the store before it answers the waiting callers.
 * Fetched values stay invisible to GetValue until ActivateAsync copies them over the active layer.
 * State has no lock and relies on its callbacks running on the main thread; they hold it weakly,
 * so those still queued when the client goes away do nothing.
 */
#include "services/remoteconfig/RemoteConfigClient.h"

#include <fstream>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "services/http/HttpTransport.h"
#include "services/http/HttpUrl.h"
#include "services/remoteconfig/ConfigStore.h"
#include "services/settings/Settings.h"

namespace bl::svc {

namespace {

using Clock = std::chrono::system_clock;

std::int64_t ToMillis(WallTime t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
// Zero gives the epoch, which FetchAsync takes to mean that nothing was fetched yet and no
// throttling applies.
WallTime FromMillis(std::int64_t ms) {
    return WallTime(std::chrono::milliseconds(ms));
}

// Result starts as Error, so a failing path only has to fill in Detail and return. Values counts
// only with Ok, RetryAfter only with Throttled.
struct FetchOutcome {
    enum class Kind { Ok, Throttled, Error } Result = Kind::Error;
    RemoteConfigClient::Values Values;
    std::chrono::seconds RetryAfter{0};
    std::string Detail;
};

// A flat object is all we accept; refusing nesting before parsing keeps a hostile
// document from costing more than its size.
bool IsFlat(std::string_view text) {
    // Brackets inside strings are text and must not count, hence the tracking of quotes and
    // backslashes: {"a":"{"} stays at depth 1 and passes, while {"a":{}} reaches depth 2 and is
    // refused. Only nesting is judged here; broken syntax is left to the parser.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[') {
            if (++depth > 1) return false;
        } else if (c == '}' || c == ']')
            --depth;
    }
    return true;
}

FetchOutcome ParseDocument(std::string_view body) {
    FetchOutcome out;
    if (body.size() > RemoteConfigClient::MaxDocumentBytes) {
        out.Detail = "document is larger than 1 MiB";
        return out;
    }
    if (!IsFlat(body)) {
        out.Detail = "document is not a JSON object of string values";
        return out;
    }
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value, which the next line tests.
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.Detail = "document is not a JSON object";
        return out;
    }
    // Every value is stored and activated on the main thread; a bounded count keeps
    // that within a frame.
    if (doc.size() > RemoteConfigClient::MaxDocumentKeys) {
        out.Detail =
            "document has more than " + std::to_string(RemoteConfigClient::MaxDocumentKeys) + " keys";
        return out;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            // The key comes from the document and ends up in the log, so at most 64 bytes of it
            // are quoted.
            out.Detail = "value of \"" + it.key().substr(0, 64) + "\" is not a string";
            return out;
        }
        out.Values[it.key()] = it.value().get<std::string>();
    }
    out.Result = FetchOutcome::Kind::Ok;
    return out;
}

std::chrono::seconds ParseRetryAfter(const std::string& header) {
    // Nine digits at most keep the sum far from overflow. The header's date form is longer than
    // that and gets the default, as does anything but digits. "120" gives 120 s, and "999999999"
    // is cut to 86400 s.
    if (header.empty() || header.size() > 9) return RemoteConfigClient::DefaultThrottle;
    long long value = 0;
    for (char c : header) {
        if (c < '0' || c > '9') return RemoteConfigClient::DefaultThrottle;
        value = value * 10 + (c - '0');
    }
    // A day at most: a misconfigured server must not silence us for good.
    return std::chrono::seconds(std::min<long long>(value, 24 * 3600));
}

FetchOutcome FetchFile(const std::string& path) {
    FetchOutcome out;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.Detail = "cannot read " + path;
        return out;
    }
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > RemoteConfigClient::MaxDocumentBytes) {
        out.Detail = ec ? "cannot read " + path : "document is larger than 1 MiB";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    std::string body(size, '\0');
    // A read that comes up short sets the fail bit, so a file that shrank since it was measured is
    // refused instead of being parsed with a tail of zero bytes. An empty file passes here and
    // fails in ParseDocument.
    if (!in.read(body.data(), static_cast<std::streamsize>(size))) {
        out.Detail = "cannot read " + path;
        return out;
    }
    return ParseDocument(body);
}

HttpRequest ConfigRequest(const std::string& url, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.Method = "GET";
    request.Url = url;
    request.Headers = {{"Accept", "application/json"}};
    // The whole request, headers included, within the timeout and the byte budget.
    request.Timeout = timeout;
    request.MaxBodyBytes = RemoteConfigClient::MaxDocumentBytes;
    // 1 MiB of body plus 256 KiB of headers, 1310720 bytes in all. The two limits report different
    // errors, which Interpret words differently.
    request.MaxAnswerBytes = RemoteConfigClient::MaxDocumentBytes + RemoteConfigClient::MaxHeaderBytes;
    // Interpret looks this header up when the answer is a 429.
    request.WantedHeaders = {"Retry-After"};
    return request;
}

// What an answer from `host` means for the configuration.
FetchOutcome Interpret(const HttpResponse& response, const std::string& host) {
    FetchOutcome out;
    // A throttling answer counts whatever became of its body.
    if (response.Status == 429) {
        out.Result = FetchOutcome::Kind::Throttled;
        out.RetryAfter = ParseRetryAfter(response.Header("Retry-After"));
        return out;
    }
    switch (response.Error) {
    case HttpError::None:
        break;
    case HttpError::Oversize:
        out.Detail = "document is larger than 1 MiB";
        return out;
    case HttpError::OversizeAnswer:
        out.Detail = "answer from " + host + " is larger than allowed";
        return out;
    case HttpError::Timeout:
    case HttpError::ConnectionLost:
        out.Detail = "no answer from " + host + " in time";
        return out;
    case HttpError::Unreachable:
    case HttpError::BadUrl:
        out.Detail = host + " unreachable (" + response.Detail + ")";
        return out;
    }
    // Only a 2xx answer carries a document; a 304 or a 404 ends as an Error with its status in the
    // detail.
    if (response.Status < 200 || response.Status >= 300) {
        out.Detail = "HTTP " + std::to_string(response.Status) + " from " + host;
        return out;
    }
    return ParseDocument(response.Body);
}

} // namespace

// Everything a late callback may touch lives here, apart from the client. Outside a running
// callback the client holds the only strong reference, so a failed lock means that the client is
// gone. InFlight stays true from the FetchAsync that starts a fetch until its result is handled,
// and Waiters gathers the callers to answer then.
struct RemoteConfigClient::State {
    ConfigStore Store;
    std::string Source;
    std::chrono::milliseconds Timeout = DefaultFetchTimeout;
    Values Defaults, Fetched, Active;
    bool PendingActivation = false;
    ConfigInfo Info;
    bool InFlight = false;
    std::vector<std::function<void(TaskStatus)>> Waiters;

    // The list is moved out first because a waiter may call FetchAsync, which appends to Waiters
    // and would upset the loop. Callers clear InFlight beforehand; otherwise such a new fetch
    // would join the one that has just ended and wait for an answer that is already past.
    void Finish(TaskStatus status) {
        auto waiters = std::move(Waiters);
        Waiters.clear();
        for (auto& w : waiters)
            if (w) w(status);
    }

    // Info, the layers and the store are brought up to date before Finish, so a waiter already
    // sees the new state. A failure leaves Fetched, FetchTime and PendingActivation alone, so an
    // earlier document can still be activated.
    void OnFetched(FetchOutcome outcome) {
        InFlight = false;
        auto now = Clock::now();
        switch (outcome.Result) {
        case FetchOutcome::Kind::Ok:
            Fetched = std::move(outcome.Values);
            PendingActivation = true;
            Info.Status = LastFetchStatus::Success;
            Info.FailureReason = FetchFailureReason::None;
            Info.FetchTime = now;
            Store.SaveLayer("fetched", Fetched);
            Store.SaveMeta("fetch_time_ms", ToMillis(now));
            // Stored so that a later run can activate these values without fetching them again.
            Store.SaveMeta("pending_activation", 1);
            Log::Infof("remoteconfig: fetched {} values", Fetched.size());
            Finish(TaskStatus::Completed);
            return;
        case FetchOutcome::Kind::Throttled:
            Info.Status = LastFetchStatus::Failure;
            Info.FailureReason = FetchFailureReason::Throttled;
            // A Retry-After of 120 received at 12:00:00 holds fetches back until 12:02:00. The end
            // time is stored too, so a restart does not shorten the wait.
            Info.ThrottledEndTime = now + outcome.RetryAfter;
            Store.SaveMeta("throttled_end_ms", ToMillis(Info.ThrottledEndTime));
            Log::Warnf("remoteconfig: source throttles fetches until {}",
                       FormatWallTime(Info.ThrottledEndTime));
            Finish(TaskStatus::Faulted);
            return;
        case FetchOutcome::Kind::Error:
            Info.Status = LastFetchStatus::Failure;
            Info.FailureReason = FetchFailureReason::Error;
            Log::Warnf("remoteconfig: fetch failed: {}", outcome.Detail);
            Finish(TaskStatus::Faulted);
            return;
        }
    }
};

RemoteConfigClient::RemoteConfigClient(const std::filesystem::path& profileDb,
                                       std::unique_ptr<HttpTransport> transport)
    : m_state(std::make_shared<State>()),
      m_transport(transport ? std::move(transport) : MakeHttpTransport()) {
    auto& s = *m_state;
    // Without a store the client starts with empty layers and both times at the epoch, so neither
    // the cache window nor throttling holds back the first fetch.
    if (!s.Store.Open(profileDb)) return;
    s.Fetched = s.Store.LoadLayer("fetched");
    s.Active = s.Store.LoadLayer("active");
    s.PendingActivation = s.Store.LoadMeta("pending_activation", 0) != 0;
    s.Info.FetchTime = FromMillis(s.Store.LoadMeta("fetch_time_ms", 0));
    s.Info.ThrottledEndTime = FromMillis(s.Store.LoadMeta("throttled_end_ms", 0));
}

RemoteConfigClient::~RemoteConfigClient() {
    // First, so no completion of a request in flight can reach the state.
    m_transport.reset();
}

// After a failure `out` may hold the entries read before the bad one, so use it only when this
// returns true.
bool RemoteConfigClient::ParseDocument(std::string_view text, Values& out, std::string& why) {
    FetchOutcome outcome = bl::svc::ParseDocument(text);
    out = std::move(outcome.Values);
    why = std::move(outcome.Detail);
    return outcome.Result == FetchOutcome::Kind::Ok;
}

void RemoteConfigClient::ApplySettings() {
    const auto& settings = Settings::Group("remoteconfig");
    if (auto source = settings.String("source"); !source.empty()) SetSource(source);
    // Range-checked before the conversion: 1e300 ms does not fit a duration.
    const double ms = settings.NumberIn("fetch_timeout_ms", static_cast<double>(DefaultFetchTimeout.count()),
                                        1, static_cast<double>(MaxFetchTimeout.count()));
    // The cast drops any fraction: 2500.9 becomes 2500 ms.
    SetFetchTimeout(std::chrono::milliseconds(static_cast<long long>(ms)));
}

// Counts from the next fetch that goes out. The cache window and the throttle end are not tied to
// a source, so they carry over to the new one.
void RemoteConfigClient::SetSource(std::string source) {
    m_state->Source = std::move(source);
}
const std::string& RemoteConfigClient::Source() const {
    return m_state->Source;
}
void RemoteConfigClient::SetFetchTimeout(std::chrono::milliseconds timeout) {
    // A value out of range is replaced, not clamped: 0 or 700000 ms both give 30000 ms.
    m_state->Timeout = timeout.count() > 0 && timeout <= MaxFetchTimeout ? timeout : DefaultFetchTimeout;
}

std::chrono::milliseconds RemoteConfigClient::FetchTimeout() const {
    return m_state->Timeout;
}

void RemoteConfigClient::CheckDependencies(std::function<void(DependencyStatus)> done) {
    // Taken at the time of the call, not when `done` runs.
    DependencyStatus status =
        m_state->Store.IsOpen() ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
    MainThread::Post([weak = std::weak_ptr<State>(m_state), status, done = std::move(done)] {
        if (weak.lock() && done) done(status);
    });
}

void RemoteConfigClient::SetDefaultsAsync(Values defaults, std::function<void()> done) {
    // The whole set is swapped, so a key absent from the new one loses its default. Defaults are
    // not stored, so each run has to set them again.
    m_state->Defaults = std::move(defaults);
    MainThread::Post([weak = std::weak_ptr<State>(m_state), done = std::move(done)] {
        if (weak.lock() && done) done();
    });
}

void RemoteConfigClient::FetchAsync(std::chrono::seconds cacheExpiration,
                                    std::function<void(TaskStatus)> done) {
    auto& s = *m_state;
    // Queued before the InFlight test so that a caller who joins a running fetch is answered with
    // it. The joining caller's own cacheExpiration is then not looked at.
    s.Waiters.push_back(std::move(done));
    if (s.InFlight) return;
    std::weak_ptr<State> weak = m_state;
    auto now = Clock::now();
    // Ends a fetch that needs no request. It goes through MainThread so that `done` does not run
    // inside FetchAsync, just as with a real answer.
    auto finishNow = [weak](LastFetchStatus status, FetchFailureReason reason, TaskStatus task) {
        MainThread::Post([weak, status, reason, task] {
            auto s = weak.lock();
            if (!s) return;
            s->InFlight = false;
            s->Info.Status = status;
            s->Info.FailureReason = reason;
            s->Finish(task);
        });
    };
    // Set before the paths part, so a second call in the same frame joins whichever one is taken.
    s.InFlight = true;
    s.Info.Status = LastFetchStatus::Pending;
    bool haveFetch = s.Info.FetchTime.time_since_epoch().count() > 0;
    // With an expiry of 3600 s and a last success 600 s ago, the call completes without a request.
    // This comes before the throttle test, so values that are still fresh count as success even
    // while the source throttles. FetchTime is restored from the store, so the window spans runs.
    if (cacheExpiration.count() > 0 && haveFetch && now - s.Info.FetchTime < cacheExpiration) {
        finishNow(LastFetchStatus::Success, FetchFailureReason::None, TaskStatus::Completed);
        return;
    }
    if (now < s.Info.ThrottledEndTime) {
        Log::Warnf("remoteconfig: fetch skipped, throttled until {}",
                   FormatWallTime(s.Info.ThrottledEndTime));
        finishNow(LastFetchStatus::Failure, FetchFailureReason::Throttled, TaskStatus::Faulted);
        return;
    }
    // The lock keeps State alive until OnFetched returns, even if a waiter destroys the client
    // meanwhile.
    auto deliver = [weak](FetchOutcome outcome) {
        if (auto s = weak.lock()) s->OnFetched(std::move(outcome));
    };
    if (auto url = HttpUrl::Parse(s.Source)) {
        m_transport->Send(
            ConfigRequest(s.Source, s.Timeout),
            [deliver, host = url->Host](HttpResponse response) { deliver(Interpret(response, host)); });
        return;
    }
    FetchOutcome outcome;
    if (s.Source.empty()) {
        outcome.Detail = "no source configured";
    } else if (s.Source.find("://") != std::string::npos) {
        outcome.Detail = "unsupported source " + s.Source;
    } else {
        // The path is copied, so a SetSource before the next frame does not change which file is
        // read.
        MainThread::Post([deliver, path = s.Source] { deliver(FetchFile(path)); });
        return;
    }
    // Result is still Error, so OnFetched logs the detail and answers Faulted.
    MainThread::Post([deliver, outcome = std::move(outcome)] { deliver(outcome); });
}

void RemoteConfigClient::ActivateAsync(std::function<void(bool)> done) {
    MainThread::Post([weak = std::weak_ptr<State>(m_state), done = std::move(done)] {
        auto s = weak.lock();
        if (!s) return;
        // Read when the callback runs, not when it was queued, so a fetch that finishes in between
        // is activated as well.
        bool activated = s->PendingActivation;
        if (activated) {
            // The layer is replaced whole, not merged: a key missing from the new document falls
            // back to its default.
            s->Active = s->Fetched;
            s->PendingActivation = false;
            // Values first, flag second: a run cut short between the two finds the flag still set
            // and merely activates the same values again.
            s->Store.SaveLayer("active", s->Active);
            s->Store.SaveMeta("pending_activation", 0);
        }
        if (done) done(activated);
    });
}

ConfigValue RemoteConfigClient::GetValue(std::string_view key) const {
    auto& s = *m_state;
    // Presence decides, not content: an activated empty text still hides the default.
    if (auto it = s.Active.find(key); it != s.Active.end()) return {it->second, ValueSource::Remote};
    if (auto it = s.Defaults.find(key); it != s.Defaults.end()) return {it->second, ValueSource::Default};
    return {};
}

const ConfigInfo& RemoteConfigClient::Info() const {
    // A reference to the live record, which later fetches change in place; copy it to compare
    // before and after.
    return m_state->Info;
}

} // namespace bl::svc

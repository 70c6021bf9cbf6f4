/*
 * Drives queued analytics events to the collector as a main-thread state machine with one request
 * in flight at a time. Start opens the queue and sends either the init request or the first batch;
 * Judge sorts each answer into an outcome, which picks the next step: another batch, an idle wait
 * or a retry wait. Arm and Wake carry both kinds of wait, numbered by m_timer so that a replaced
 * wait does nothing when it fires. Rows stay pending in the database until an answer settles them,
 * so a batch that failed is simply read again.
 */
#include "services/analytics/EventUploader.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/analytics/AnalyticsTypes.h"
#include "services/analytics/UploadCodec.h"
#include "services/http/HttpUrl.h"

namespace bl::svc {

namespace {
constexpr std::size_t MaxInitAnswerBytes = 1024 * 1024;
constexpr std::size_t MaxAnswerHeaderBytes = 256 * 1024;
} // namespace

EventUploader::EventUploader(std::filesystem::path profileDb, std::size_t queueCapacity, std::string baseUrl,
                             Account account, Options options, ConfigsHandler onConfigs,
                             std::unique_ptr<HttpTransport> transport)
    : m_profileDb(std::move(profileDb)), m_capacity(queueCapacity), m_baseUrl(std::move(baseUrl)),
      m_account(std::move(account)), m_options(options), m_onConfigs(std::move(onConfigs)),
      m_transport(transport ? std::move(transport) : MakeHttpTransport()) {}

EventUploader::~EventUploader() {
    if (m_options.ShutdownGrace.count() > 0 && m_phase != Phase::Stopped) {
        // One more pass, then wait until it has gone idle: at once when idle now,
        // after the request in flight or the retry wait otherwise.
        const auto deadline = std::chrono::steady_clock::now() + m_options.ShutdownGrace;
        const std::uint64_t seen = m_idleCount;
        if (m_phase == Phase::Idle) {
            // The new number makes the idle wait already posted stale, so it cannot start a second
            // pass.
            ++m_timer;
            m_phase = Phase::Sending;
            SendBatch();
        } else {
            m_flush = true;
        }
        while (m_idleCount == seen) {
            if (m_phase == Phase::Sending) {
                if (!m_transport->DeliverNext(deadline)) break;
            } else if (m_phase == Phase::Backoff && m_wakeAt <= deadline) {
                // Nothing is in flight: this only waits, where waiting is allowed.
                m_transport->DeliverNext(m_wakeAt);
                if (MainThread::Clock::now() < m_wakeAt) break;
                // Called directly with the current number instead of waiting for the posted timer,
                // since the main thread is busy in this loop.
                Wake(m_timer);
            } else {
                break;
            }
        }
    }
    // Completions capture this, so the transport goes while the members they use still exist.
    m_transport.reset();
}

// True does not promise that uploads run: when the queue cannot be opened the phase stays Stopped,
// and then Flush and the destructor's grace do nothing. A further call after a successful start
// sends nothing new.
bool EventUploader::Start() {
    auto url = HttpUrl::Parse(m_baseUrl);
    if (!url) {
        Log::Errorf("analytics: upload URL \"{}\" is not an http(s) URL; events stay queued", m_baseUrl);
        return false;
    }
    m_schemeHostPort = url->SchemeHostPort;
    m_pathPrefix = url->Path;
    // A path of "/stats/" becomes "/stats" and "/" becomes empty, so adding "/v2/" below never
    // doubles the slash.
    while (!m_pathPrefix.empty() && m_pathPrefix.back() == '/')
        m_pathPrefix.pop_back();
    if (m_phase != Phase::Stopped) return true;
    if (!m_queue.Open(m_profileDb, m_capacity))
        return true; // logged by the queue; events stay where they are
    m_prefix = m_pathPrefix + "/v2/" + m_account.GameKey;
    m_backoff = m_options.InitialBackoff;
    // Without a handler nobody would receive the configuration values, so init is skipped and the
    // first batch goes out directly.
    m_initDone = !m_onConfigs;
    m_phase = Phase::Sending;
    if (m_initDone)
        SendBatch();
    else
        SendInit();
    return true;
}

// An idle wait is replaced by one of zero length rather than sending from here, so several calls
// in a row still lead to a single pass.
void EventUploader::Flush() {
    if (m_phase == Phase::Idle)
        Arm(std::chrono::milliseconds(0), Phase::Idle);
    else if (m_phase != Phase::Stopped)
        m_flush = true;
}

// Taking a new number cancels the earlier wait: if wait 5 is pending and Flush arms 6, Wake(5)
// returns at once. The weak pointer covers the other case, a timer that fires after the uploader
// is gone.
void EventUploader::Arm(std::chrono::milliseconds delay, Phase phase) {
    m_phase = phase;
    const std::uint64_t timer = ++m_timer;
    m_wakeAt = MainThread::Now() + delay;
    MainThread::PostAfter(delay, [this, life = std::weak_ptr<int>(m_life), timer] {
        if (life.lock()) Wake(timer);
    });
}

void EventUploader::Wake(std::uint64_t timer) {
    if (timer != m_timer || (m_phase != Phase::Idle && m_phase != Phase::Backoff)) return;
    // An idle wait ends with this pass, which also serves a Flush that came meanwhile.
    if (m_phase == Phase::Idle) m_flush = false;
    m_phase = Phase::Sending;
    if (m_initDone)
        SendBatch();
    else
        SendInit();
}

// Compression comes before signing because the signature covers the compressed bytes. If
// compression fails, `then` runs before Post returns, so callers must have their state ready
// beforehand and do nothing after the call.
void EventUploader::Post(const std::string& path, const std::string& json,
                         std::function<void(Outcome, std::string)> then) {
    auto body = UploadCodec::Gzip(json);
    if (!body) {
        Log::Error("analytics: compressing an upload failed");
        then(Outcome::Retry, {});
        return;
    }
    HttpRequest request;
    request.Method = "POST";
    request.Url = m_schemeHostPort + path;
    request.Headers = {{"Content-Encoding", "gzip"},
                       {"Authorization", UploadCodec::Signature(m_account.SecretKey, *body)}};
    request.ContentType = "application/json";
    request.Body = std::move(*body);
    // The answer is read whole into memory: bound the request (trickled or endless
    // headers, a huge body) as a whole, not only each read.
    request.Timeout = m_options.RequestTimeout;
    // This is 1 MiB plus 256 KiB, 1310720 bytes. A body over 1 MiB that still fits keeps its
    // outcome but reaches `then` as an empty text.
    request.MaxAnswerBytes = MaxInitAnswerBytes + MaxAnswerHeaderBytes;
    request.MaxBodyBytes = request.MaxAnswerBytes;
    m_phase = Phase::Sending;
    m_transport->Send(std::move(request), [this, then = std::move(then)](HttpResponse response) {
        const Outcome outcome = Judge(response);
        std::string answer;
        if (outcome == Outcome::Ok && response.Body.size() <= MaxInitAnswerBytes)
            answer = std::move(response.Body);
        then(outcome, std::move(answer));
    });
}

// Rejected is final for a batch, whose rows are then given up, but for init it only means going on
// without configuration values. A 404 is Rejected, while a 503 is Retry.
EventUploader::Outcome EventUploader::Judge(const HttpResponse& response) const {
    switch (response.Error) {
    case HttpError::None:
        break;
    case HttpError::Timeout:
        Log::Warnf("analytics: upload to {} aborted: no answer in time", m_schemeHostPort);
        return Outcome::Retry;
    case HttpError::Oversize:
    case HttpError::OversizeAnswer:
        Log::Warnf("analytics: upload to {} aborted: the answer is too large", m_schemeHostPort);
        return Outcome::Retry;
    case HttpError::ConnectionLost:
    case HttpError::Unreachable:
    case HttpError::BadUrl:
        Log::Warnf("analytics: upload to {} failed: {}", m_schemeHostPort, response.Detail);
        return Outcome::Retry;
    }
    const int status = response.Status;
    if (status >= 200 && status < 300) return Outcome::Ok;
    if (status >= 500 || status == 408 || status == 429 || status == 401 || status == 403) {
        Log::Warnf("analytics: collector answered HTTP {}; will retry", status);
        return Outcome::Retry;
    }
    Log::Errorf("analytics: collector refused a request with HTTP {}", status);
    return Outcome::Rejected;
}

void EventUploader::SendInit() {
    nlohmann::json init = {
        {"platform", PlatformName()}, {"sdk_version", "busline 1"}, {"user_id", m_account.UserId}};
    Post(m_prefix + "/init", init.dump(),
         [this](Outcome outcome, std::string answer) { OnInit(outcome, answer); });
}

// Only Retry leaves m_initDone false; Wake then sends init again, and batches wait behind it.
void EventUploader::OnInit(Outcome outcome, const std::string& answer) {
    if (outcome == Outcome::Retry) {
        Backoff();
        return;
    }
    m_initDone = true;
    std::map<std::string, std::string> configs;
    // With exceptions turned off, a malformed or empty answer gives a discarded value, which is
    // not an object and so leaves configs empty.
    auto doc = nlohmann::json::parse(answer, nullptr, false);
    auto it = doc.is_object() ? doc.find("configs") : doc.end();
    if (outcome == Outcome::Ok && it != doc.end() && it->is_object()) {
        for (auto c = it->begin(); c != it->end(); ++c) {
            if (c.value().is_string())
                configs[c.key()] = c.value().get<std::string>();
            else
                Log::Warnf("analytics: remote config \"{}\" is not a text; ignored", c.key().substr(0, 64));
        }
    } else if (outcome == Outcome::Ok) {
        Log::Warn("analytics: init answer has no \"configs\" object");
    }
    if (outcome == Outcome::Ok) m_onConfigs(std::move(configs));
    SendBatch();
}

void EventUploader::SendBatch() {
    if (!m_acknowledged.empty() &&
        m_queue.SetState(std::vector<std::int64_t>(m_acknowledged.begin(), m_acknowledged.end()),
                         EventQueue::State::Sent))
        m_acknowledged.clear();
    // Rows in m_acknowledged are still pending in the database and are read again here. With a
    // limit of 1000 events and 3 such rows, 1003 are asked for, so the skipped ones take no places
    // from new events.
    auto rows = m_queue.PendingBatch("game", m_options.MaxBatchEvents + m_acknowledged.size());
    std::string json = "[";
    std::vector<std::int64_t> ids;
    for (auto& row : rows) {
        if (m_acknowledged.count(row.Id)) continue;
        auto event = nlohmann::json::parse(row.Body, nullptr, false);
        // Marking the row rejected keeps it from being read again on later passes.
        if (!event.is_object()) {
            m_queue.SetState({row.Id}, EventQueue::State::Rejected);
            continue;
        }
        // Lets the collector drop a copy should an acknowledgement be lost.
        event["event_uuid"] = EventUuid(m_account.UserId, row.Id);
        std::string text = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // The 2 stands for the comma and the closing bracket: with a limit of 1000000 and 999900
        // bytes so far, a text of 98 bytes fits and one of 99 waits. The first event is exempt, or
        // an oversized one would block the queue for good.
        if (!ids.empty() && json.size() + text.size() + 2 > m_options.MaxBatchBytes) break;
        if (ids.size() >= m_options.MaxBatchEvents) break;
        if (!ids.empty()) json += ',';
        json += text;
        ids.push_back(row.Id);
    }
    json += ']';
    if (ids.empty()) {
        GoIdle();
        return;
    }
    // Stored before Post, because a failed compression calls OnBatch before Post returns.
    m_batchIds = std::move(ids);
    Post(m_prefix + "/events", json, [this](Outcome outcome, std::string) { OnBatch(outcome); });
}

// Retry touches no rows, so the next SendBatch finds them still pending. The ids are moved out
// first because SendBatch fills m_batchIds anew.
void EventUploader::OnBatch(Outcome outcome) {
    std::vector<std::int64_t> ids = std::move(m_batchIds);
    m_batchIds.clear();
    if (outcome == Outcome::Ok) {
        m_delivered += ids.size();
        if (!m_queue.SetState(ids, EventQueue::State::Sent)) m_acknowledged.insert(ids.begin(), ids.end());
        m_backoff = m_options.InitialBackoff;
        SendBatch();
        return;
    }
    if (outcome == Outcome::Rejected) {
        m_queue.SetState(ids, EventQueue::State::Rejected);
        SendBatch();
        return;
    }
    Backoff();
}

void EventUploader::GoIdle() {
    ++m_idleCount;
    if (m_flush) {
        // A Flush came while this pass was busy: what it asked for may have come
        // after the batch was read, so look once more.
        m_flush = false;
        SendBatch();
        return;
    }
    Arm(m_options.FlushInterval, Phase::Idle);
}

// Waits the current delay and doubles it for the next failure: by default 1, 2, 4 and so on up to
// 64 seconds, then 120 from there on. A delivered batch sets it back.
void EventUploader::Backoff() {
    Arm(m_backoff, Phase::Backoff);
    m_backoff = std::min(m_backoff * 2, m_options.MaxBackoff);
}

} // namespace bl::svc

#include "services/http/desktop/HttpLibTransport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/core/MainThread.h"
#include "services/http/HttpUrl.h"
#include "services/http/desktop/HttpLib.h"
#include "services/http/desktop/RequestWatchdog.h"

namespace bl::svc {

struct HttpLibTransport::Core {
    struct Job {
        HttpRequest Request;
        Completion Done;
    };
    struct Finished {
        Completion Done;
        HttpResponse Response;
    };

    std::mutex Mutex;
    std::condition_variable WorkArrived;
    std::condition_variable Finishes;
    std::deque<Job> Jobs;
    std::deque<Finished> Ready;
    std::atomic<bool> Stopping{false};
    httplib::Client* Active = nullptr; // the request in flight, under Mutex

    // Main thread. Whoever takes a finished request runs it, so a completion runs
    // once whether the posted item or DeliverNext gets there first.
    bool DeliverOne(std::unique_lock<std::mutex>& lock) {
        if (Ready.empty() || Stopping) return false;
        Finished f = std::move(Ready.front());
        Ready.pop_front();
        lock.unlock();
        f.Done(std::move(f.Response));
        return true;
    }

    HttpResponse Perform(const HttpRequest& request);
    void Run(const std::weak_ptr<Core>& self);
};

HttpResponse HttpLibTransport::Core::Perform(const HttpRequest& request) {
    HttpResponse out;
    auto url = HttpUrl::Parse(request.Url);
    if (!url) {
        out.Error = HttpError::BadUrl;
        out.Detail = "not an http(s) URL";
        return out;
    }
    httplib::Client client(url->SchemeHostPort);
    // The watchdog ends the request at its time-out; the client's own bounds, per
    // connect and per read, sit just behind it, so a silent server is always told
    // as a time-out and never as a failed read, whichever thread runs first.
    const auto backstop = request.Timeout + std::chrono::seconds(1);
    client.set_connection_timeout(backstop);
    client.set_read_timeout(backstop);
    client.set_write_timeout(backstop);
    client.set_keep_alive(false);
    client.set_follow_location(false);
    {
        std::lock_guard lock(Mutex);
        if (Stopping) return out; // never delivered
        Active = &client;
    }
    // The whole request, headers included, within the time-out and the byte budget.
    RequestWatchdog watchdog(request.Timeout, request.MaxAnswerBytes, [&client] { client.stop(); });
    client.set_socket_options([&watchdog](socket_t sock) { watchdog.Watch(static_cast<int>(sock)); });
    const auto deadline = std::chrono::steady_clock::now() + request.Timeout;

    httplib::Request req;
    req.method = request.Method;
    req.path = url->Path;
    for (const auto& h : request.Headers)
        req.headers.emplace(h.Name, h.Value);
    if (!request.ContentType.empty()) req.headers.emplace("Content-Type", request.ContentType);
    req.body = request.Body;
    bool oversize = false, late = false;
    req.response_handler = [&](const httplib::Response& res) {
        out.Status = res.status;
        for (const auto& name : request.WantedHeaders)
            if (res.has_header(name.c_str()))
                out.Headers.push_back({name, res.get_header_value(name.c_str())});
        return true;
    };
    req.content_receiver = [&](const char* data, size_t length, std::uint64_t, std::uint64_t) {
        if (out.Body.size() + length > request.MaxBodyBytes) {
            oversize = true;
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            late = true;
            return false;
        }
        out.Body.append(data, length);
        return !Stopping.load();
    };
    auto result = client.send(req);
    const RequestWatchdog::Verdict verdict = watchdog.Finish();
    {
        std::lock_guard lock(Mutex);
        Active = nullptr;
    }
    if (oversize)
        out.Error = HttpError::Oversize;
    else if (verdict == RequestWatchdog::Verdict::Oversize)
        out.Error = HttpError::OversizeAnswer;
    else if (late || verdict == RequestWatchdog::Verdict::Late)
        out.Error = HttpError::Timeout;
    else if (!result) {
        // A read that failed (the per-read time-out among its causes) happens on a
        // connection that was made; anything else means none was.
        out.Error =
            result.error() == httplib::Error::Read ? HttpError::ConnectionLost : HttpError::Unreachable;
        out.Detail = httplib::to_string(result.error());
    }
    if (out.Error != HttpError::None) out.Body.clear();
    return out;
}

void HttpLibTransport::Core::Run(const std::weak_ptr<Core>& self) {
    while (true) {
        Job job;
        {
            std::unique_lock lock(Mutex);
            WorkArrived.wait(lock, [this] { return Stopping || !Jobs.empty(); });
            if (Stopping) return;
            job = std::move(Jobs.front());
            Jobs.pop_front();
        }
        HttpResponse response = Perform(job.Request);
        {
            std::lock_guard lock(Mutex);
            if (Stopping) return;
            Ready.push_back({std::move(job.Done), std::move(response)});
        }
        Finishes.notify_all();
        // The weak handle lets a transport destroyed meanwhile drop the delivery.
        MainThread::Post([self] {
            if (auto core = self.lock()) {
                std::unique_lock lock(core->Mutex);
                core->DeliverOne(lock);
            }
        });
    }
}

HttpLibTransport::HttpLibTransport() : m_core(std::make_shared<Core>()) {}

HttpLibTransport::~HttpLibTransport() {
    {
        std::lock_guard lock(m_core->Mutex);
        m_core->Stopping = true;
        if (m_core->Active) m_core->Active->stop();
        m_core->Jobs.clear();
        m_core->Ready.clear();
    }
    m_core->WorkArrived.notify_all();
    m_core->Finishes.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void HttpLibTransport::Send(HttpRequest request, Completion done) {
    {
        std::lock_guard lock(m_core->Mutex);
        m_core->Jobs.push_back({std::move(request), std::move(done)});
    }
    if (!m_worker.joinable()) {
        m_worker = std::thread([core = m_core] { core->Run(core); });
    }
    m_core->WorkArrived.notify_all();
}

bool HttpLibTransport::DeliverNext(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_core->Mutex);
    m_core->Finishes.wait_until(lock, deadline,
                                [this] { return !m_core->Ready.empty() || m_core->Stopping; });
    return m_core->DeliverOne(lock);
}

std::unique_ptr<HttpTransport> MakeHttpTransport() {
    return std::make_unique<HttpLibTransport>();
}

} // namespace bl::svc

#include "services/http/web/FetchTransport.h"

#ifdef __EMSCRIPTEN__
#include <algorithm>
#include <cctype>
#include <cstring>

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>

#include "engine/core/MainThread.h"
#include "services/http/HttpUrl.h"

// emscripten_fetch_close in this emscripten frees a fetch without stopping its
// request, whose handlers would later write into the freed block: a fetch that
// has not ended is aborted here first. (JavaScript: not for clang-format.)
// clang-format off
EM_JS(void, busline_abort_fetch, (unsigned id), {
    if (typeof Fetch !== 'undefined' && Fetch.xhrs && Fetch.xhrs[id - 1]) Fetch.xhrs[id - 1].abort();
});
// clang-format on

namespace bl::svc {

namespace {

// How long past the request's time-out our own timer waits for the browser's.
constexpr double kCapMarginMs = 1000;

bool SameName(const char* a, const std::string& b) {
    const std::size_t n = std::strlen(a);
    if (n != b.size()) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

struct FetchTransport::Call {
    FetchTransport* Owner = nullptr;
    HttpRequest Request; // holds the body while the browser may still read it
    Completion Done;
    emscripten_fetch_t* Fetch = nullptr;
    double StartedMs = 0;
    long CapTimer = 0;
    long ReapTimer = 0;
    bool Answered = false; // the completion has been posted
    // A failed request reads DONE with status 0 whatever happened, so whether its
    // headers had arrived is noted on the way.
    bool HadHeaders = false;
    int HeadersStatus = 0;

    // Posts the completion once; whatever the browser says later is ignored.
    void Answer(HttpResponse response) {
        if (Answered) return;
        Answered = true;
        if (CapTimer) emscripten_clear_timeout(CapTimer);
        CapTimer = 0;
        std::weak_ptr<int> life = Owner->m_life;
        MainThread::Post([life, done = std::move(Done), response = std::move(response)]() mutable {
            if (life.lock()) done(std::move(response));
        });
    }

    // The fetch is closed from a timer of its own, never from inside the browser's
    // callbacks, which still touch it after calling us.
    void Retire() {
        if (ReapTimer) return;
        ReapTimer = emscripten_set_timeout(
            [](void* self) {
                auto* call = static_cast<Call*>(self);
                call->ReapTimer = 0;
                call->Owner->Remove(call);
            },
            0, this);
    }

    void Close() {
        if (CapTimer) emscripten_clear_timeout(CapTimer);
        if (ReapTimer) emscripten_clear_timeout(ReapTimer);
        CapTimer = ReapTimer = 0;
        if (!Fetch) return;
        busline_abort_fetch(Fetch->id);
        Fetch->__attributes.onerror = nullptr; // closing one in flight would call it
        emscripten_fetch_close(Fetch);
        Fetch = nullptr;
    }

    void ReadWantedHeaders(emscripten_fetch_t* fetch, HttpResponse& out) const {
        if (Request.WantedHeaders.empty()) return;
        const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
        if (length == 0) return;
        std::string text(length, '\0');
        emscripten_fetch_get_response_headers(fetch, text.data(), length);
        char** pairs = emscripten_fetch_unpack_response_headers(text.c_str());
        if (!pairs) return;
        for (char** p = pairs; p[0] && p[1]; p += 2) {
            for (const auto& name : Request.WantedHeaders) {
                if (!SameName(p[0], name)) continue;
                std::string value = p[1];
                while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                    value.pop_back();
                out.Headers.push_back({name, std::move(value)});
            }
        }
        emscripten_fetch_free_unpacked_response_headers(pairs);
    }

    // The browser ended the fetch: an answer (any status) or a failure.
    void Ended(emscripten_fetch_t* fetch) {
        Fetch = fetch;
        if (!Answered) {
            HttpResponse out;
            const bool answered = fetch->readyState == 4 && fetch->status >= 100;
            if (answered) {
                out.Status = fetch->status;
                ReadWantedHeaders(fetch, out);
                if (fetch->numBytes > Request.MaxBodyBytes)
                    out.Error = HttpError::Oversize;
                else if (fetch->numBytes > Request.MaxAnswerBytes)
                    out.Error = HttpError::OversizeAnswer;
                else if (fetch->data)
                    out.Body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
            } else if (emscripten_get_now() - StartedMs >= static_cast<double>(Request.Timeout.count())) {
                out.Error = HttpError::Timeout;
            } else {
                // The browser does not say why (no route, refused, CORS); a request
                // that had its headers lost the connection afterwards.
                out.Error = HadHeaders ? HttpError::ConnectionLost : HttpError::Unreachable;
                out.Detail =
                    fetch->statusText[0] ? std::string(fetch->statusText) : std::string("network error");
                out.Status = HeadersStatus;
            }
            Answer(std::move(out));
        }
        Retire();
    }

    void StateChanged(emscripten_fetch_t* fetch) {
        if (fetch->readyState < 2 || fetch->readyState > 3 || HadHeaders) return;
        HadHeaders = true;
        HeadersStatus = fetch->status;
    }

    void Progressed(emscripten_fetch_t* fetch) {
        Fetch = fetch;
        StateChanged(fetch);
        if (Answered) return;
        const std::uint64_t loaded = fetch->dataOffset + fetch->numBytes;
        const std::uint64_t announced = fetch->totalBytes; // 0 when the server did not say
        const std::uint64_t bytes = std::max(loaded, announced);
        if (bytes <= std::min(Request.MaxBodyBytes, Request.MaxAnswerBytes)) return;
        HttpResponse out;
        out.Error = bytes > Request.MaxBodyBytes ? HttpError::Oversize : HttpError::OversizeAnswer;
        out.Status = HeadersStatus;
        ReadWantedHeaders(fetch, out);
        Answer(std::move(out));
        Retire();
    }

    static Call* Of(emscripten_fetch_t* fetch) { return static_cast<Call*>(fetch->userData); }
};

FetchTransport::FetchTransport() : m_life(std::make_shared<int>(0)) {}

FetchTransport::~FetchTransport() {
    for (auto& call : m_calls)
        call->Close();
    m_calls.clear();
}

void FetchTransport::Remove(Call* call) {
    call->Close();
    auto it = std::find_if(m_calls.begin(), m_calls.end(), [call](const auto& c) { return c.get() == call; });
    if (it != m_calls.end()) m_calls.erase(it);
}

void FetchTransport::Send(HttpRequest request, Completion done) {
    m_calls.push_back(std::make_unique<Call>());
    Call* call = m_calls.back().get();
    call->Owner = this;
    call->Request = std::move(request);
    call->Done = std::move(done);
    const HttpRequest& r = call->Request;
    // A request that never got going: answered at once, then forgotten.
    auto refuse = [this, call](HttpError error, const char* detail) {
        HttpResponse out;
        out.Error = error;
        out.Detail = detail;
        call->Answer(std::move(out));
        Remove(call);
    };
    if (!HttpUrl::Parse(r.Url)) {
        refuse(HttpError::BadUrl, "not an http(s) URL");
        return;
    }

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, r.Method.c_str(), sizeof attr.requestMethod - 1);
    // Always the network, never emscripten's IndexedDB cache: a lookup there would
    // start the request later, after the transport may have closed the fetch.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(r.Timeout.count());
    attr.userData = call;
    attr.onsuccess = [](emscripten_fetch_t* f) { Call::Of(f)->Ended(f); };
    attr.onerror = [](emscripten_fetch_t* f) { Call::Of(f)->Ended(f); };
    attr.onprogress = [](emscripten_fetch_t* f) { Call::Of(f)->Progressed(f); };
    attr.onreadystatechange = [](emscripten_fetch_t* f) { Call::Of(f)->StateChanged(f); };
    // emscripten_fetch copies the header strings; the body must stay put (in Call).
    std::vector<const char*> headers;
    for (const auto& h : r.Headers) {
        headers.push_back(h.Name.c_str());
        headers.push_back(h.Value.c_str());
    }
    if (!r.ContentType.empty()) {
        headers.push_back("Content-Type");
        headers.push_back(r.ContentType.c_str());
    }
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    if (!r.Body.empty()) {
        attr.requestData = r.Body.data();
        attr.requestDataSize = r.Body.size();
    }
    call->StartedMs = emscripten_get_now();
    call->CapTimer = emscripten_set_timeout(
        [](void* self) {
            auto* c = static_cast<Call*>(self);
            c->CapTimer = 0;
            HttpResponse out;
            out.Error = HttpError::Timeout;
            c->Answer(std::move(out));
            c->Retire();
        },
        static_cast<double>(r.Timeout.count()) + kCapMarginMs, call);
    // A failure to even start may call onerror from inside emscripten_fetch; the
    // call stays alive until its reap timer.
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, r.Url.c_str());
    if (!fetch) {
        refuse(HttpError::Unreachable, "the browser refused to start the request");
        return;
    }
    call->Fetch = fetch;
}

bool FetchTransport::DeliverNext(std::chrono::steady_clock::time_point) {
    return false;
}

std::unique_ptr<HttpTransport> MakeHttpTransport() {
    return std::make_unique<FetchTransport>();
}

} // namespace bl::svc
#endif

/*
 * Keeps the client's flags and callbacks in one shared State and completes initialisation through
 * a task posted to the main thread. Init queues its callback and has at most one task pending;
 * that task sets Initialized if there is an app id, then runs the queue. App activation counts
 * only after that, while the tracking switch and the overlay notice work at any time.
 */
#include "services/social/SocialClient.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "services/settings/Settings.h"

namespace bl::svc {

struct SocialClient::State {
    std::string AppId;
    bool Initialized = false;
    bool Initializing = false;
    bool Tracking = false;
    int Activations = 0;
    std::vector<InitCallback> Waiting;
    HideCallback OnHide;
};

SocialClient::SocialClient() : SocialClient(Settings::Group("social").String("app_id")) {}

SocialClient::SocialClient(std::string appId) : m_state(std::make_shared<State>()) {
    m_state->AppId = std::move(appId);
}

bool SocialClient::IsInitialized() const {
    return m_state->Initialized;
}

void SocialClient::Init(InitCallback onInitComplete, HideCallback onHide) {
    auto& s = *m_state;
    // A later Init without a hide callback keeps the earlier one.
    if (onHide) s.OnHide = std::move(onHide);
    s.Waiting.push_back(std::move(onInitComplete));
    if (s.Initializing) return;
    s.Initializing = true;
    // Holding the state weakly lets the client be destroyed first; its queued callbacks are then
    // dropped uncalled.
    MainThread::Post([weak = std::weak_ptr<State>(m_state)] {
        auto s = weak.lock();
        if (!s) return;
        s->Initializing = false;
        if (s->AppId.empty())
            Log::Error("social: settings/social.json: \"app_id\" is not set; the service stays off");
        else
            s->Initialized = true;
        // The queue is moved out and Initializing is already false, so a callback may call Init
        // again: that fills the emptied queue and posts a new task, leaving this loop undisturbed.
        auto waiting = std::move(s->Waiting);
        s->Waiting.clear();
        for (auto& cb : waiting)
            if (cb) cb();
    });
}

void SocialClient::ActivateApp() {
    if (!m_state->Initialized) {
        Log::Warn("social: app activation before initialisation; ignored");
        return;
    }
    ++m_state->Activations;
    Log::Info("social: app activated");
}

int SocialClient::ActivationCount() const {
    return m_state->Activations;
}

void SocialClient::SetAdvertiserTrackingEnabled(bool enabled) {
    if (m_state->Tracking != enabled) Log::Infof("social: advertiser tracking {}", enabled ? "on" : "off");
    m_state->Tracking = enabled;
}

bool SocialClient::AdvertiserTrackingEnabled() const {
    return m_state->Tracking;
}

const std::string& SocialClient::AppId() const {
    return m_state->AppId;
}

void SocialClient::SetOverlayShown(bool shown) {
    if (m_state->OnHide) m_state->OnHide(!shown);
}

} // namespace bl::svc

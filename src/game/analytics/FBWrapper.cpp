/*
 * Activates the app at once when the social service is already initialized; otherwise starts it
 * and leaves activation to the callback. Either way tracking is switched on last.
 */
#include "game/analytics/FBWrapper.h"

#include <exception>

#include "engine/core/Log.h"
#include "services/hub/Services.h"
#include "services/social/SocialClient.h"

void FBWrapper::Init() {
    if (!bl::svc::Services::Started()) {
        bl::Log::Warn("social: services not started; the social service stays off");
        return;
    }
    // A real SDK may throw from its start; whatever it raises must not stop the launch.
    try {
        auto& social = bl::svc::Services::Social();
        if (social.IsInitialized()) {
            social.ActivateApp();
            social.SetAdvertiserTrackingEnabled(true);
        } else {
            // The lambdas capture nothing and call static methods, so they stay valid even if this
            // object is gone when the service calls back.
            social.Init([] { FB_InitCallback(); }, [](bool shown) { FB_OnHidePylon(shown); });
        }
    } catch (const std::exception& e) {
        bl::Log::Warnf("social: start failed: {}", e.what());
    } catch (...) {
        bl::Log::Warn("social: start failed");
    }
}

void FBWrapper::FB_InitCallback() {
    // The callback may run after the services have stopped, so the check from Init is repeated.
    if (!bl::svc::Services::Started()) return;
    auto& social = bl::svc::Services::Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
        bl::Log::Infof("social: initialised; app analytics at the service's dashboard for app {}",
                       social.AppId());
    } else {
        bl::Log::Info("Failed to Initialize the Facebook SDK");
    }
    // Outside the branch, so it also runs after a failed start.
    social.SetAdvertiserTrackingEnabled(true);
}

void FBWrapper::FB_OnHidePylon(bool) {
    if (bl::svc::Services::Started()) bl::svc::Services::Social().SetAdvertiserTrackingEnabled(true);
}

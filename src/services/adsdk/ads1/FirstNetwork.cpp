/*
 * Answers the network's start-up and device queries from the sandbox configuration and the "ads"
 * settings. Initialize gathers adapter readiness at once but reports it from a posted main-thread
 * task, which also records the sandbox session. IsInitialized compares that record with the
 * current session, so a sandbox reset undoes it.
 */
#include "services/adsdk/ads1/FirstNetwork.h"

#include <algorithm>
#include <cmath>

#include <spdlog/fmt/fmt.h>

#include "engine/core/MainThread.h"
#include "services/adsdk/Sandbox.h"
#include "services/settings/Settings.h"

namespace bl::svc::ads1 {

namespace {
// The sandbox session the network was started in; a sandbox reset starts it down.
std::uint64_t g_initializedIn = 0;

const Settings& AdsSettings() {
    return Settings::Group("ads");
}
} // namespace

AdSize AdSize::AnchoredAdaptiveFullWidth() {
    const auto& c = ads::Sandbox::Config();
    // A zero or negative scale counts as 1, which keeps the divisions below finite.
    const double scale = c.DensityScale > 0 ? c.DensityScale : 1.0;
    const double widthDp = c.ScreenWidth / scale;
    const double heightDp = c.ScreenHeight / scale;
    // The adaptive height follows the shorter side of the window, as a phone's
    // does for the orientation it is held in, within the usual banner bounds.
    const int height = std::clamp(int(std::lround(std::min(widthDp, heightDp) * 0.15)), 50, 90);
    // A 1080 x 1920 window at scale 3 is 360 x 640 units, and 360 * 0.15 gives height 54 in either
    // orientation.
    return {int(std::lround(widthDp)), height, true};
}

void FirstNetwork::Initialize(InitCompleteHandler onComplete) {
    InitializationStatus status;
    const auto& json = AdsSettings().Json();
    auto sandbox = json.find("sandbox");
    // A missing level or one that is not an object leaves the status map empty; the handler is
    // still called.
    if (sandbox != json.end() && sandbox->is_object()) {
        auto first = sandbox->find("first");
        if (first != sandbox->end() && first->is_object()) {
            auto adapters = first->find("mediation_adapters");
            if (adapters != first->end() && adapters->is_object()) {
                for (auto it = adapters->begin(); it != adapters->end(); ++it) {
                    // Only a JSON true counts as ready; 1 or "true" gives NotReady.
                    bool ready = it.value().is_boolean() && it.value().get<bool>();
                    status[it.key()] = {ready ? AdapterState::Ready : AdapterState::NotReady,
                                        ready ? "ready" : "sandbox adapter switched off"};
                }
            }
        }
    }
    MainThread::Post([status = std::move(status), onComplete = std::move(onComplete)] {
        // The session is read when the task runs, not when Initialize is called, and stored first
        // so that the handler already sees IsInitialized() return true.
        g_initializedIn = ads::Sandbox::Generation();
        if (onComplete) onComplete(status);
    });
}

bool FirstNetwork::IsInitialized() {
    return g_initializedIn == ads::Sandbox::Generation();
}

float FirstNetwork::GetDeviceScale() {
    return float(ads::Sandbox::Config().DensityScale);
}

// The response id depends on the ad id alone, so reloading the same ad repeats it.
ResponseInfo FirstNetwork::ResponseFor(ads::AdId id) {
    return {AdsSettings().String("sandbox.first.serving_adapter", "SandboxFirstNetworkAdapter"),
            fmt::format("sandbox-first-{}", id)};
}

Reward FirstNetwork::SandboxReward() {
    return {AdsSettings().String("sandbox.first.reward_type", "coins"),
            AdsSettings().Number("sandbox.first.reward_amount", 1)};
}

AdValue FirstNetwork::SandboxPaidValue() {
    return {std::int64_t(AdsSettings().NumberIn("sandbox.first.paid_value_micros", 0, 0, 1e15)),
            AdsSettings().String("sandbox.first.paid_currency", "USD")};
}

} // namespace bl::svc::ads1

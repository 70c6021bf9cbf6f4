#pragma once
// Shared set-up of the sandbox ad network tests: an isolated sandbox with an
// injected clock and random source, and a frame pump over the main-thread queue.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/MainThread.h"
#include "services/adsdk/Sandbox.h"
#include "services/adsdk/ads3/Advertisement.h"

namespace adsdk_test {

using namespace bl::svc::ads;

class AdsdkFixture : public ::testing::Test {
public:
    void SetUp() override { Isolate(); }
    // A fresh sandbox in test mode with the injected clock and random source.
    void Isolate() {
        bl::MainThread::Clear();
        bl::svc::ads3::Advertisement::Reset();
        Sandbox::Reset();
        Sandbox::SetClock([this] { return m_now; });
        Sandbox::SetRandom([this] { return m_random; });
        Sandbox::SetMode(SandboxMode::Test);
    }
    void TearDown() override {
        bl::svc::ads3::Advertisement::Reset();
        Sandbox::Reset();
        bl::MainThread::Clear();
    }

    // Runs one frame of main-thread work. The queue's frame numbers only grow, so
    // the count carries on across tests.
    void Frame() { bl::MainThread::Drain(++s_frame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Advances the injected clock, one frame per `step` seconds (binary-exact steps
    // keep "exactly one second later" exact).
    void Advance(double seconds, double step = 0.125) {
        const double end = m_now + seconds;
        while (m_now + step <= end + 1e-9) {
            m_now += step;
            Frame();
        }
        m_now = end;
    }

    // Every load fills at once (desktop mode).
    void InstantDesktopFill(double latency = 0) {
        auto config = Sandbox::Config();
        for (auto& perNetwork : config.Loads)
            for (auto& b : perNetwork)
                b = {1.0, latency, latency};
        Sandbox::SetConfig(config);
        Sandbox::SetMode(SandboxMode::Desktop);
    }

    double m_now = 100.0;
    double m_random = 0.5;
    static inline std::uint64_t s_frame = 0;
};

// A test-mode script step. Load and Show call the network's own API; the rest
// are the sandbox's decisions on the ad behind it.
enum class Step { Load, Show, Fill, Fail, Open, FailShow, Reward, Click, Close };

struct AdDriver {
    std::function<void()> Load;
    std::function<void()> Show;
    std::function<AdId()> Id;
};

// Runs `steps` one frame apart and checks that no event is raised inside the
// call or decision that causes it.
inline void RunScript(AdsdkFixture& f, const AdDriver& ad, const std::vector<Step>& steps,
                      const std::vector<std::string>& log) {
    for (Step s : steps) {
        const auto before = log.size();
        bool ok = true;
        switch (s) {
        case Step::Load:
            ad.Load();
            break;
        case Step::Show:
            ad.Show();
            break;
        case Step::Fill:
            ok = Sandbox::Fill(ad.Id());
            break;
        case Step::Fail:
            ok = Sandbox::Fail(ad.Id(), "no fill");
            break;
        case Step::Open:
            ok = Sandbox::Open(ad.Id());
            break;
        case Step::FailShow:
            ok = Sandbox::FailShow(ad.Id(), "render failed");
            break;
        case Step::Reward:
            ok = Sandbox::Reward(ad.Id());
            break;
        case Step::Click:
            ok = Sandbox::Click(ad.Id());
            break;
        case Step::Close:
            ok = Sandbox::Close(ad.Id());
            break;
        }
        EXPECT_TRUE(ok) << "step " << int(s) << " refused";
        EXPECT_EQ(log.size(), before) << "event raised synchronously by step " << int(s);
        f.Frame();
    }
}

} // namespace adsdk_test

// The offline waterfall evaluator runs the real controller, tasks and adapters
// against the sandbox networks: its figures must agree with the fill rates in
// settings within sampling error.
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "game/ads/AdAdapterComponents.h"
#include "game/ads/AdsSimulator.h"
#include "services/adsdk/Sandbox.h"

namespace {

namespace sdk = bl::svc::ads;

// Four standard errors of a share estimated from n draws.
double Tolerance(double p, int n) {
    return 4 * std::sqrt(p * (1 - p) / std::max(1, n)) + 1e-9;
}

const AdsSimNetworkFigures& Net(const AdsSimFigures& f, Advertiser a) {
    for (const auto& n : f.Networks)
        if (n.Network == a) return n;
    static const AdsSimNetworkFigures none;
    return none;
}

class AdsSimulatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterAdAdapterComponents(bl::ComponentRegistry::Get());
        const auto config = sdk::SandboxConfig::FromSettings();
        admobInterstitial = config.For(sdk::Network::First, sdk::AdKind::Interstitial).FillRate;
        admobRewarded = config.For(sdk::Network::First, sdk::AdKind::Rewarded).FillRate;
        AdsSimOptions o;
        o.Requests = 2000;
        o.AllNetworks = true;
        o.Country = "US";
        report = new AdsSimReport(AdsSimulator::Run(o));
    }
    static void TearDownTestSuite() {
        delete report;
        report = nullptr;
    }
    static inline AdsSimReport* report = nullptr;
    static inline double admobInterstitial = 0, admobRewarded = 0;
};

TEST_F(AdsSimulatorTest, EveryRequestCallsBackAndEachKindAndPlacementIsReported) {
    ASSERT_EQ(report->Kinds.size(), 6u); // banner, interstitial, four rewarded placements
    for (const AdsSimFigures& f : report->Kinds) {
        EXPECT_EQ(f.NoCallback, 0) << f.Kind << " " << ToString(f.Placement);
        EXPECT_GT(f.Requests, 0);
        EXPECT_FALSE(f.List.empty()) << f.Kind;
        EXPECT_LE(f.Rewarded, f.Filled);
        if (f.Filled) {
            EXPECT_GT(f.MeanTimeToFill, 0);
            EXPECT_GE(f.P95TimeToFill, f.MeanTimeToFill * 0.5);
        }
        int served = 0;
        for (const auto& n : f.Networks)
            served += n.Served;
        EXPECT_EQ(served, f.Filled) << f.Kind;
    }
    EXPECT_EQ(report->Kinds[1].Order, "a2,a1,f1,f2,u");
    EXPECT_EQ(report->Kinds[1].List,
              "AdMob_0,FBAd_0,FBAd_0,PylonAd_0"); // bidding shows every entry at unit 0
    std::ostringstream text;
    AdsSimulator::Print(*report, text);
    EXPECT_NE(text.str().find("interstitial / Interstitial"), std::string::npos);
    EXPECT_NE(text.str().find("time to fill: mean"), std::string::npos);
}

TEST_F(AdsSimulatorTest, TheFirstNetworkOfTheWaterfallFillsAtItsSettingsRate) {
    const AdsSimFigures& inter = report->Kinds[1];
    const auto& admob = Net(inter, Advertiser::AdMob);
    ASSERT_EQ(admob.Tried, inter.Requests);
    EXPECT_NEAR(double(admob.Served) / admob.Tried, admobInterstitial,
                Tolerance(admobInterstitial, admob.Tried));
    // Further down the rewarded waterfalls, AdMob is reached only when the networks
    // before it could not serve; what it serves of those is again its fill rate.
    int tried = 0, served = 0;
    for (std::size_t k = 2; k < report->Kinds.size(); ++k) {
        tried += Net(report->Kinds[k], Advertiser::AdMob).Tried;
        served += Net(report->Kinds[k], Advertiser::AdMob).Served;
    }
    ASSERT_GT(tried, 50);
    EXPECT_NEAR(double(served) / tried, admobRewarded, Tolerance(admobRewarded, tried));
}

TEST_F(AdsSimulatorTest, TheSandboxLoadsFillAtTheSettingsRates) {
    int checked = 0;
    for (const AdsSimLoadFigures& l : report->Loads) {
        if (l.Loads < 100) continue;
        ++checked;
        EXPECT_NEAR(double(l.Filled) / l.Loads, l.SettingsFillRate, Tolerance(l.SettingsFillRate, l.Loads))
            << ToString(l.Network) << " " << l.Kind << " " << l.Filled << "/" << l.Loads;
    }
    EXPECT_GE(checked, 2);
}

} // namespace

// 100,000 requests through the controller, its request tasks and the three network
// adapters, with every sandbox network faulty at random: loads fill, fail or never
// answer; shows open, fail, or stay silent and are answered late; videos are
// watched to the reward or closed early; and events are fired twice or out of
// order (a reward before the video opens, a second close, a repeated or stray
// finish). A quarter of the requests overlap the next one, which comes 0 to 3 frames
// later without waiting (two videos a frame apart, a second interstitial while the
// first is on screen, a second banner while one loads). Every request must call
// back exactly once, a reward only for a video that really granted one during that
// request, and no task may be left running.
#include <map>
#include <random>
#include <set>

#include "AdaptersFixture.h"
#include "services/adsdk/ads1/InterstitialAd.h"
#include "services/adsdk/ads1/RewardedAd.h"
#include "services/adsdk/ads2/InterstitialAd.h"
#include "services/adsdk/ads2/RewardedVideoAd.h"

namespace adapters_test {
namespace {

namespace ads1 = bl::svc::ads1;
namespace ads2 = bl::svc::ads2;

class AndroidFBAd : public FBAd {
public:
    void InitSdkParams() override {
        id_banners = {"fb-banner-1"};
        id_interstitials = {"fb-inter-1", "fb-inter-2"};
        rewardIds = {{AdPlacement::SkipReward, {"fb-skip"}},
                     {AdPlacement::Revive, {"fb-revive"}},
                     {AdPlacement::Coin, {"fb-coin"}},
                     {AdPlacement::CarSkin, {"fb-skin"}}};
    }
};

constexpr int kRequests = 100000;
// A request may take this many frames at most: every wait of the faulty networks
// is bounded by the adapters' answer timeouts.
constexpr int kMaxFramesPerRequest = 4000;

class AdAdapterReliabilityTest : public AdaptersFixture {
protected:
    AdMob* admob = nullptr;
    FBAd* fb = nullptr;
    PylonAd* pylon = nullptr;
    std::mt19937 rng{20261223};

    void SetUp() override {
        AdaptersFixture::SetUp();
        // Answer times of a few frames keep 100,000 requests quick.
        AdMob::ShowAnswerTimeout = FBAd::ShowAnswerTimeout = PylonAd::ShowAnswerTimeout = 0.05f;
        AdMob::LoadAnswerTimeout = FBAd::LoadAnswerTimeout = PylonAd::LoadAnswerTimeout = 0.2f;
        MakeAds({Factory<AdMob>(&admob),
                 [this]() -> std::unique_ptr<AdBase> {
                     auto a = std::make_unique<AndroidFBAd>();
                     fb = a.get();
                     return a;
                 },
                 Factory<PylonAd>(&pylon)});
        m_ads->interstitialDisabled.clear();
        m_ads->rewardedVideoDisabled.clear();
        ASSERT_TRUE(admob && fb && pylon);
        m_finished = bl::svc::ads3::Advertisement::Finished().Add(
            [this](const std::string& id, bl::svc::ads3::ShowResult r) {
                m_lastFinish = {id, r};
                m_lastFinishFrame = bl::Time::FrameCount();
            });
        RunStartUp();
    }
    void TearDown() override {
        AdMob::ShowAnswerTimeout = FBAd::ShowAnswerTimeout = PylonAd::ShowAnswerTimeout = 5.f;
        AdMob::LoadAnswerTimeout = FBAd::LoadAnswerTimeout = PylonAd::LoadAnswerTimeout = 30.f;
        bl::svc::ads3::Advertisement::Finished().Remove(m_finished);
        AdaptersFixture::TearDown();
    }

    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    // What the faulty network has decided for one sandbox ad.
    struct Fate {
        bool silentLoad = false; // answers its load only after a long silence
        int showPlan = -1;       // 0 open, 1 fail, 2 silent then fail late
        int silentFrames = 0;
        bool watch = false; // rewarded: watched to the reward
        int owner = -1;     // the request it was shown for
    };
    std::map<bl::svc::ads::AdId, Fate> m_fates;
    std::set<int> m_genuinelyRewarded;        // requests whose shown video granted a reward
    std::map<const AdTask*, int> m_requestOf; // tasks in flight -> request number
    std::pair<std::string, bl::svc::ads3::ShowResult> m_lastFinish{"", bl::svc::ads3::ShowResult::Failed};
    std::uint64_t m_lastFinishFrame = 0;
    bl::svc::ads::EventHandle m_finished = 0;
    long m_duplicates = 0;

    // The request a just-shown full-screen ad was shown for: the task its adapter
    // holds for that kind. With requests overlapping, the one issued last may not be it.
    int OwnerOf(const AdInfo& a) const {
        const bool rewarded = a.Kind == AdKind::Rewarded;
        const AdTaskPtr* held = nullptr;
        switch (a.Net) {
        case Network::First:
            held = rewarded ? &admob->m_rewardedTask : &admob->m_interstitialTask;
            break;
        case Network::Second:
            held = rewarded ? &fb->m_rewardedTask : &fb->m_interstitialTask;
            break;
        case Network::Third:
            held = rewarded ? &pylon->m_rewardedTask : &pylon->m_interstitialTask;
            break;
        }
        if (!held || !*held) return -1;
        auto it = m_requestOf.find(held->get());
        return it == m_requestOf.end() ? -1 : it->second;
    }

    ads1::RewardedAd* FirstRewarded(bl::svc::ads::AdId id) {
        for (auto& [p, slots] : admob->rewards)
            for (auto& ad : slots)
                if (ad && ad->SandboxId() == id) return ad.get();
        return nullptr;
    }
    ads1::InterstitialAd* FirstInterstitial(bl::svc::ads::AdId id) {
        for (auto& ad : admob->interstitials)
            if (ad && ad->SandboxId() == id) return ad.get();
        return nullptr;
    }
    ads2::RewardedVideoAd* SecondRewarded(bl::svc::ads::AdId id) {
        for (auto& [p, videos] : fb->rewards)
            for (auto& ad : videos)
                if (ad && ad->SandboxId() == id) return ad.get();
        return nullptr;
    }
    ads2::InterstitialAd* SecondInterstitial(bl::svc::ads::AdId id) {
        for (auto& ad : fb->interstitialAds)
            if (ad && ad->SandboxId() == id) return ad.get();
        return nullptr;
    }

    // Events the networks fire a second time or out of turn, on ads that live on.
    void MisbehaveBeforeOpen(const AdInfo& a) {
        if (!Chance(0.1)) return;
        ++m_duplicates;
        if (a.Net == Network::First && a.Kind == AdKind::Rewarded) {
            if (auto* ad = FirstRewarded(a.Id)) ad->OnUserEarnedReward.Raise({"coins", 1});
        } else if (a.Net == Network::Second && a.Kind == AdKind::Rewarded) {
            if (auto* ad = SecondRewarded(a.Id)) ad->OnComplete.Raise();
        } else if (a.Net == Network::Third) {
            pylon->OnPylonAdsDidFinish(a.Unit, bl::svc::ads3::ShowResult::Finished);
            // The adapter must not take that for the real end: the sandbox still shows it.
        }
    }
    void MisbehaveWhileOpen(const AdInfo& a) {
        if (!Chance(0.05)) return;
        ++m_duplicates;
        if (a.Net == Network::First && a.Kind == AdKind::Rewarded && a.RewardGranted) {
            if (auto* ad = FirstRewarded(a.Id)) ad->OnUserEarnedReward.Raise({"coins", 1});
        } else if (a.Net == Network::First && a.Kind == AdKind::Interstitial) {
            if (auto* ad = FirstInterstitial(a.Id)) ad->OnAdOpening.Raise();
        } else if (a.Net == Network::Second && a.Kind == AdKind::Rewarded && a.RewardGranted) {
            if (auto* ad = SecondRewarded(a.Id)) ad->OnSucceeded.Raise();
        }
    }
    void MisbehaveAnyTime() {
        // The third network's finish is delivered twice, in the frames right after the
        // first. (It names only a placement: a repeat arriving during a later show of
        // the same placement could not be told from that show's own end.)
        if (!m_lastFinish.first.empty() && bl::Time::FrameCount() <= m_lastFinishFrame + 2 && Chance(0.3)) {
            ++m_duplicates;
            pylon->OnPylonAdsDidFinish(m_lastFinish.first, m_lastFinish.second);
        }
        if (Chance(0.02)) { // a finish for a placement of no one
            ++m_duplicates;
            pylon->OnPylonAdsDidFinish("elsewhere", bl::svc::ads3::ShowResult::Finished);
        }
        if (Chance(0.02)) {
            ++m_duplicates;
            // A second close from a second-network ad that is no longer on screen.
            for (auto& ad : fb->interstitialAds)
                if (ad && Sandbox::State(ad->SandboxId()) != AdState::Showing) {
                    ad->OnClosed.Raise();
                    break;
                }
        }
    }

    // One frame of the faulty networks' decisions.
    void Decide() {
        for (const AdInfo& a : Sandbox::Pending()) {
            Fate& f = m_fates[a.Id];
            if (a.State == AdState::Loading) {
                // A load that does not answer for a long while, then fails.
                if (f.showPlan == -1 && !f.silentLoad && Chance(0.03)) f.silentLoad = true;
                if (f.silentLoad) {
                    if (++f.silentFrames <= 120) continue;
                    Sandbox::Fail(a.Id, "timed out");
                } else if (!Chance(0.3)) {
                    continue;
                } else if (Chance(0.7)) {
                    Sandbox::Fill(a.Id);
                } else {
                    Sandbox::Fail(a.Id, "no fill");
                }
                f = Fate{}; // second-network ads load again: the next show starts afresh
                continue;
            }
            if (a.State != AdState::Showing || a.Kind == AdKind::Banner) continue;
            if (!a.Opened) {
                if (f.showPlan == -1) {
                    const double r = std::uniform_real_distribution<double>(0, 1)(rng);
                    f.showPlan = r < 0.7 ? 0 : r < 0.85 ? 1 : 2;
                    f.owner = OwnerOf(a);
                    f.watch = Chance(0.6);
                    MisbehaveBeforeOpen(a);
                }
                if (f.showPlan == 0 && Chance(0.5))
                    Sandbox::Open(a.Id);
                else if (f.showPlan == 1)
                    Sandbox::FailShow(a.Id, "render failed");
                else if (f.showPlan == 2 && ++f.silentFrames > 30)
                    Sandbox::FailShow(a.Id, "late failure");
                continue;
            }
            MisbehaveWhileOpen(a);
            if (!Chance(0.3)) continue;
            if (a.Kind == AdKind::Rewarded && f.watch && !a.RewardGranted) {
                if (Sandbox::Reward(a.Id)) m_genuinelyRewarded.insert(f.owner);
            } else {
                Sandbox::Close(a.Id);
            }
        }
        MisbehaveAnyTime();
    }
};

TEST_F(AdAdapterReliabilityTest, EveryRequestCallsBackOnceAndRewardsOnlyAWatchedVideo) {
    static const AdPlacement kPlacements[] = {AdPlacement::SkipReward, AdPlacement::Revive, AdPlacement::Coin,
                                              AdPlacement::CarSkin};
    std::vector<int> callbacks(kRequests, 0);
    std::vector<const AdTask*> taskOf(kRequests, nullptr);
    long rewarded = 0, served = 0, unearned = 0, rewardOnOtherKind = 0, overlapping = 0;
    int outstanding = 0;
    std::map<Advertiser, long> byNetwork;
    for (int i = 0; i < kRequests; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
        const bool rewardedKind = kind < 9;
        auto cb = [&, i, rewardedKind](bool succ, bool reward, Advertiser ad) {
            if (++callbacks[std::size_t(i)] == 1) {
                --outstanding;
                m_requestOf.erase(taskOf[std::size_t(i)]);
            }
            served += succ ? 1 : 0;
            if (succ) ++byNetwork[ad];
            if (reward) {
                ++rewarded;
                if (!rewardedKind) ++rewardOnOtherKind;
                if (!m_genuinelyRewarded.count(i)) ++unearned;
            }
        };
        if (rewardedKind) {
            m_ads->ShowRewardedVideo(cb, kPlacements[std::uniform_int_distribution<int>(0, 3)(rng)]);
        } else if (kind < 18) {
            m_ads->ShowInterstitial(cb);
        } else {
            if (Chance(0.5)) m_ads->HideBanner();
            m_ads->ShowBanner(cb);
        }
        ++outstanding;
        taskOf[std::size_t(i)] = m_ads->Tasks().back().get();
        m_requestOf[taskOf[std::size_t(i)]] = i;
        if (i + 1 < kRequests && Chance(0.25)) {
            // The next request overlaps this one.
            ++overlapping;
            for (int f = std::uniform_int_distribution<int>(0, 3)(rng); f > 0; --f) {
                Decide();
                Frame();
            }
            continue;
        }
        int frames = 0;
        while (outstanding > 0 && frames < kMaxFramesPerRequest) {
            Decide();
            Frame();
            ++frames;
        }
        if (outstanding > 0) {
            std::string missing;
            for (int j = 0; j <= i; ++j)
                if (callbacks[std::size_t(j)] == 0) missing += " " + std::to_string(j);
            FAIL() << outstanding << " request(s) never called back:" << missing;
        }
    }
    // Let whatever the networks still hold play out: no callback may come twice.
    for (int f = 0; f < 600; ++f) {
        Decide();
        Frame();
    }
    long twice = 0;
    for (int c : callbacks)
        twice += c != 1 ? 1 : 0;
    EXPECT_EQ(twice, 0);
    EXPECT_EQ(unearned, 0) << "rewards granted without a watched video";
    EXPECT_EQ(rewardOnOtherKind, 0);
    EXPECT_EQ(m_ads->TasksInFlight(), 0u) << "tasks left running";
    // The faults really happened and the networks still served.
    EXPECT_GT(m_duplicates, 1000);
    EXPECT_GT(overlapping, kRequests / 5);
    EXPECT_GT(rewarded, 1000);
    EXPECT_GT(byNetwork[Advertiser::AdMob], 1000);
    EXPECT_GT(byNetwork[Advertiser::FBAd], 1000);
    EXPECT_GT(byNetwork[Advertiser::PylonAd], 1000);
    std::printf("requests %d (%ld overlapping the next), served %ld, rewarded %ld, injected duplicate or "
                "stray events %ld\n",
                kRequests, overlapping, served, rewarded, m_duplicates);
}

} // namespace
} // namespace adapters_test

/*
 * Runs an Ads controller inside an in-process engine and swaps its network adapters for scripted
 * fakes. The fixture registers one factory per requested network, creates the controller on an
 * inactive object, adjusts it, then activates it. Calls that reach a fake are noted with their
 * frame number and answered through the task they carry, and the result comes back to the test
 * through a recording callback. Fakes made by one fixture share a journal, so the order of resets
 * and releases across networks can be compared. Much of the ad state is static, so set-up and
 * tear-down both put it into a known condition.
 */
#pragma once
// A headless engine with one Ads controller whose adapters are scripted fakes, and
// the ad statics put back after every test.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/ads/AdBase.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/AdsRemoteConfig.h"
#include "game/ads/Logger.h"

namespace ads_test {

// What a fake does with a show call.
enum class Answer { PassOn, Succeed, SucceedRewarded, Hold };

// Records every call; answers by its script. Held tasks are reported by the test.
class FakeAd : public AdBase {
public:
    // The leading :: is needed because the class has a method called Advertiser, which hides the
    // type of the same name inside the class.
    explicit FakeAd(::Advertiser a) : m_advertiser(a) {}
    ::Advertiser Advertiser() const override { return m_advertiser; }
    void InitSdkParams() override { ++InitSdkParamsCalls; }
    // The co_return makes this a coroutine even though it awaits nothing, so a test sees the call
    // counted without having to complete any work for it.
    bl::Task Init() override {
        ++InitCalls;
        co_return;
    }
    bool ShowBanner(const AdTaskPtr& task, int idIdx) override { return Show("Banner", task, idIdx); }
    // A big banner request carries no id index, so it is recorded with 0 to fit the common Call
    // record.
    bool ShowBigBanner(const AdTaskPtr& task) override { return Show("BigBanner", task, 0); }
    bool ShowInterstitial(const AdTaskPtr& task, int idIdx) override {
        return Show("Interstitial", task, idIdx);
    }
    bool ShowRewardedVideo(const AdTaskPtr& task, int idIdx) override {
        return Show("RewardedVideo", task, idIdx);
    }
    bool ShowRewardedInterstitialAd(const AdTaskPtr& task, int idIdx) override {
        return Show("RewardedInterstitial", task, idIdx);
    }
    bool IsRewardedVideoReady(AdPlacement) override {
        // The query is counted whatever the answer is, so a test can tell "asked and not ready"
        // from "not asked".
        ++ReadyQueries;
        return Ready;
    }
    void HideBanner() override { ++HideBannerCalls; }
    void BeforeResetInterstitialIds(int param) override {
        // The parameter is joined to the entry, so a value of 2 gives the network's name followed
        // by ".Before2". The matching reset adds ".Reset2", which lets a test check both the order
        // and the argument with one string comparison.
        Journal->push_back(Tag() + ".Before" + std::to_string(param));
    }
    void ResetInterstitialIds(int param) override {
        Journal->push_back(Tag() + ".Reset" + std::to_string(param));
    }
    void Release() override { Journal->push_back(Tag() + ".Release"); }

    struct Call {
        std::string kind;
        int idIdx;
        AdPlacement placement;
        std::uint64_t frame;
    };
    // An unscripted fake behaves like a network with nothing to show: it records the call and asks
    // for the next ad.
    Answer Script = Answer::PassOn;
    bool Ready = false;
    std::vector<Call> Calls;
    // Holds a shared reference, so the task stays alive until the test reports on it. A second
    // held call replaces the first, so a test that needs both must copy the pointer in between.
    AdTaskPtr Held;
    int InitCalls = 0, InitSdkParamsCalls = 0, ReadyQueries = 0, HideBannerCalls = 0;
    // Starts as a private list so a fake built on its own works too; MakeAds replaces it with the
    // fixture's shared one.
    std::shared_ptr<std::vector<std::string>> Journal = std::make_shared<std::vector<std::string>>();

private:
    std::string Tag() const { return std::string(ToString(m_advertiser)); }
    // The call is recorded before the script is looked at, so passed-on requests appear in Calls
    // as well. The return value tells the caller whether this network took the task: false goes
    // with ReqNextAd, true goes with a result reported at once or with a task kept in Held.
    bool Show(const char* kind, const AdTaskPtr& task, int idIdx) {
        Calls.push_back({kind, idIdx, task->Placement, bl::Time::FrameCount()});
        switch (Script) {
        case Answer::PassOn:
            task->ReqNextAd();
            return false;
        case Answer::Succeed:
            task->OnAdCompletedSuccess(m_advertiser);
            return true;
        case Answer::SucceedRewarded:
            // This overload carries the reward flag as its first argument; the one used for
            // Succeed names the advertiser alone.
            task->OnAdCompletedSuccess(true, m_advertiser);
            return true;
        case Answer::Hold:
            Held = task;
            return true;
        }
        return false;
    }
    ::Advertiser m_advertiser;
};

// The first three fields follow the argument order of the ad callback; the frame is added so that
// tests can check when a result arrived, not just what it was.
struct Outcome {
    bool isReqSucc;
    bool isRewarded;
    Advertiser ad;
    std::uint64_t frame;
};

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AdsRemoteConfig::Reset();
        AdsRemoteConfig::SetClient(nullptr);
        AdsRemoteConfig::SetCountryOverride("US");
        engine.SetActiveScene(engine.CreateScene("Main"));
        m_journal = std::make_shared<std::vector<std::string>>();
    }
    void TearDown() override {
        // The registered factories capture this fixture, so they must be dropped before it is
        // destroyed; a later controller would otherwise call into a dead object.
        Ads::SetAdapterFactories({});
        Ads::SetLocalClock(nullptr);
        AdsRemoteConfig::Reset();
        AdsRemoteConfig::SetClient(nullptr);
        AdsRemoteConfig::SetCountryOverride("");
        Ads::CanShowBanner = false;
        Ads::InterBidding = true;
        Ads::RewardBidding = true;
        Logger::Enable = false;
        Logger::DEBUG = false;
    }

    // Creates the controller with fakes for `networks` (in the controller's creation
    // order AdMob, FBAd, PylonAd); `configure` runs before the object activates.
    Ads* MakeAds(std::vector<Advertiser> networks, const std::function<void(Ads&)>& configure = nullptr) {
        std::vector<Ads::AdapterFactory> factories;
        for (Advertiser a : networks)
            factories.push_back([this, a]() -> std::unique_ptr<AdBase> {
                // The controller owns the fake through the returned unique_ptr, and m_fakes keeps
                // a plain pointer for the test. The advertiser's numeric value is the array index,
                // so it has to lie between 0 and 2.
                auto fake = std::make_unique<FakeAd>(a);
                fake->Journal = m_journal;
                m_fakes[int(a)] = fake.get();
                return fake;
            });
        Ads::SetAdapterFactories(std::move(factories));
        bl::GameObject* go = bl::GameObject::Create("Ads");
        // The object is switched off before the component is added, so the lists below and the
        // configure step are in place by the time the controller starts up. Activating first would
        // start it with its default settings.
        go->SetActive(false);
        Ads* ads = go->AddComponent<Ads>();
        ads->adDisabled.clear();
        ads->bannerDisabled.clear();
        ads->rewardedVideoPlacements = {AdPlacement::SkipReward, AdPlacement::Revive, AdPlacement::Coin,
                                        AdPlacement::CarSkin};
        if (configure) configure(*ads);
        go->SetActive(true);
        return ads;
    }
    // Gives null for a network whose factory has not run, and the pointer is good only while the
    // controller keeps that adapter.
    FakeAd* Fake(Advertiser a) { return m_fakes[int(a)]; }

    // A callback that records into `out`.
    AdCallback Record(std::vector<Outcome>& out) {
        // The vector is captured by reference, so it must outlive any request that could still
        // report into it.
        return [&out](bool s, bool r, Advertiser a) { out.push_back({s, r, a, bl::Time::FrameCount()}); };
    }
    void Frame() { engine.Step(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    std::uint64_t FrameNow() const { return bl::Time::FrameCount(); }

    bl::Engine engine;
    FakeAd* m_fakes[3] = {nullptr, nullptr, nullptr};
    std::shared_ptr<std::vector<std::string>> m_journal;
};

} // namespace ads_test

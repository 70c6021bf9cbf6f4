#pragma once
// The screens fixture plus the wallet, reward, settings and skip components, a
// scripted ad controller (one fake network whose rewarded video a test readies and
// answers), and helpers to open the reward scenes over "Main".
#include <functional>
#include <memory>
#include <vector>

#include "ScreensFixture.h"
#include "engine/core/Scene.h"
#include "game/ads/AdBase.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/AdsRemoteConfig.h"
#include "game/screens/RewardsComponents.h"

namespace screens_test {

// A network whose rewarded video is ready when `Ready`, and whose show either
// rewards, closes early (success without reward), fails, or stays on screen until
// the test answers the task kept in `Held`, as `Answer` says.
class ScriptedAd : public AdBase {
public:
    enum class Outcome { Rewarded, ClosedEarly, Failed, Hold };
    ::Advertiser Advertiser() const override { return ::Advertiser::AdMob; }
    void InitSdkParams() override {}
    bl::Task Init() override { co_return; }
    bool ShowBanner(const AdTaskPtr& task, int) override { return Pass(task); }
    bool ShowBigBanner(const AdTaskPtr& task) override { return Pass(task); }
    bool ShowInterstitial(const AdTaskPtr& task, int) override { return Pass(task); }
    bool ShowRewardedInterstitialAd(const AdTaskPtr& task, int) override { return Pass(task); }
    bool ShowRewardedVideo(const AdTaskPtr& task, int) override {
        ++Shows;
        switch (Answer) {
        case Outcome::Rewarded:
            task->OnAdCompletedSuccess(true, ::Advertiser::AdMob);
            return true;
        case Outcome::ClosedEarly:
            task->OnAdCompletedSuccess(false, ::Advertiser::AdMob);
            return true;
        case Outcome::Failed:
            break;
        case Outcome::Hold:
            Held = task;
            return true;
        }
        return Pass(task);
    }
    bool IsRewardedVideoReady(AdPlacement) override { return Ready; }
    void HideBanner() override {}

    static inline bool Ready = false;
    static inline Outcome Answer = Outcome::Rewarded;
    static inline int Shows = 0;
    static inline AdTaskPtr Held;

private:
    static bool Pass(const AdTaskPtr& task) {
        task->ReqNextAd();
        return false;
    }
};

class RewardsFixture : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        static const bool registered = [] {
            RegisterRewardsComponents(bl::ComponentRegistry::Get());
            return true;
        }();
        (void)registered;
        manager->SkinRewardPrefab = bl::Resources::Load<bl::Template>("UI/SkinReward");
        manager->SettingScreenPrefab = bl::Resources::Load<bl::Template>("UI/SettingScreen");
        manager->CoinUi = bl::Resources::Load<bl::Template>("UI/CoinUI");
        ScriptedAd::Ready = false;
        ScriptedAd::Answer = ScriptedAd::Outcome::Rewarded;
        ScriptedAd::Shows = 0;
        ScriptedAd::Held.reset();
    }
    void TearDown() override {
        ScriptedAd::Held.reset();
        Ads::SetAdapterFactories({});
        AdsRemoteConfig::Reset();
        AdsRemoteConfig::SetClient(nullptr);
        AdsRemoteConfig::SetCountryOverride("");
        ScreensFixture::TearDown();
    }

    Ads* MakeAds() {
        AdsRemoteConfig::Reset();
        AdsRemoteConfig::SetClient(nullptr);
        AdsRemoteConfig::SetCountryOverride("US");
        Ads::SetAdapterFactories(
            {[]() -> std::unique_ptr<AdBase> { return std::make_unique<ScriptedAd>(); }});
        bl::GameObject* go = bl::GameObject::Create("Ads");
        go->SetActive(false);
        Ads* ads = go->AddComponent<Ads>();
        ads->adDisabled.clear();
        ads->rewardedVideoPlacements = {AdPlacement::SkipReward, AdPlacement::Revive, AdPlacement::Coin,
                                        AdPlacement::CarSkin};
        go->SetActive(true);
        Frames(2);
        return ads;
    }

    // The controller at the end of a won attempt, with a reward scene loaded over it.
    void OpenScene(const char* name) {
        if (!game) StartGame();
        game->GameState = GameState::Result;
        if (std::string(name) == "CoinReward") {
            game->ShowCoinReward();
        } else {
            game->ShowSkinReward();
        }
        Frames(2);
    }
    int Coins() { return GGame::Game::User().Coins.Value(); }

    // A caller takes one video request at a time: `press` twice while the first
    // press's video is on screen makes one request (`whileShown` runs then); once
    // that video has closed (early, so nothing is paid), a press asks again.
    void ExpectOneVideoRequestAtATime(const std::function<void()>& press,
                                      const std::function<void()>& whileShown = {}) {
        ScriptedAd::Ready = true;
        ScriptedAd::Answer = ScriptedAd::Outcome::Hold;
        const int before = ScriptedAd::Shows;
        press();
        Frames(3);
        press();
        Frames(3);
        if (whileShown) whileShown();
        EXPECT_EQ(ScriptedAd::Shows, before + 1) << "a press while its video runs asks for no other";
        EXPECT_EQ(Ads::Instance()->TasksInFlight(), 1u);
        ASSERT_TRUE(ScriptedAd::Held);
        ScriptedAd::Held->OnAdCompletedSuccess(false, Advertiser::AdMob);
        ScriptedAd::Held.reset();
        Frames(3);
        EXPECT_EQ(Ads::Instance()->TasksInFlight(), 0u);
        press();
        Frames(3);
        EXPECT_EQ(ScriptedAd::Shows, before + 2) << "once the video has answered, a press asks again";
        if (ScriptedAd::Held) ScriptedAd::Held->OnAdCompletedSuccess(false, Advertiser::AdMob);
        ScriptedAd::Held.reset();
        Frames(3);
    }
};

} // namespace screens_test

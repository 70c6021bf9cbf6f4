#pragma once
// The analytics wrapper: the one door to the game-analytics client. It starts the
// client, labels every event with the player's A/B group, reads the remote values
// that steer advertising, times rewarded videos, and sends every game event with
// its exact id.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "game/analytics/ABTest.h"

namespace bl::svc {
class GameAnalyticsClient;
}

class GAWrapper : public bl::Behaviour {
public:
    static GAWrapper* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "GAWrapper"; }

    std::unique_ptr<::ABTest> ABTest;
    // Set once the wrapper has started the client; never cleared.
    static inline bool Inited = false;
    // The timer key of the rewarded video being watched; empty when none.
    std::string currentRewardedVideoPlacement;

    // Remote configuration, read afresh at every call so an update applies at the next read.
    static int InterstitialOrderRuler(); // "in_order", 0
    static bool ShowAd();                // "show_ad" != 0, default 1
    static int InterstitialRuler();      // "in_ruler", 0
    static int InterstitialStartLevel(); // "in_startlv", 3
    static int InterstitialInterval();   // "in_interval", 15
    static int InterstitialLevel();      // "in_played", 1
    static int ParkingPopStartLevel();   // "parking_lv", 1
    static int DoubleRewardStartLevel(); // "d_rw_lv", 1
    static bool IsShowUIBanner();        // "banner" == 1, default 0

    static int GetRemoteInt(const std::string& key, int defaultValue);
    static std::string GetRemoteString(const std::string& key, const std::string& defaultValue);
    static void onCommandCenterUpdate();
    void InitABTest();

    // Rewarded-video timer: started when the video opens, stopped (milliseconds) when it closes.
    void StartRewardTimer(const std::string& adid);
    std::int64_t StopRewardTimer(const std::string& adid);
    // Application pause/resume: pause or resume the current rewarded-video timer, if any.
    void OnApplicationPause(bool paused);

    static void NewBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                                 const std::string& itemId, const std::string& cartType);
    static void NewBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                                 const std::string& itemId, const std::string& cartType,
                                 const std::string& receipt, const std::string& signature);

    // Events. Static: they read no state of the wrapper, so a sender never needs a
    // live instance (tests, tools); with no analytics client they are dropped.
    // Design events: ads.
    static void Ad_Banner_Req_Times();
    static void Ad_Banner_Loaded_Times(std::string_view advertiser);
    static void Ad_Banner_Show_Times(std::string_view advertiser);
    static void Ad_Banner_Click_Times(std::string_view advertiser);
    static void Ad_Inter_Req_Times();
    static void Ad_Inter_Loaded_Times(std::string_view advertiser);
    static void Ad_Inter_Show_Times(std::string_view advertiser);
    static void Ad_Inter_Show_Times(std::string_view advertiser, int level);
    static void Ad_Inter_Click_Times(std::string_view advertiser);
    static void Ad_Reward_Req_Times();
    static void Ad_Reward_Loaded_Times(std::string_view advertiser);
    static void Ad_Reward_Show_Times(std::string_view advertiser);
    static void Ad_Reward_Click_Times(std::string_view advertiser);
    // Design events: game.
    static void DE_Enter();
    static void DE_Sound();
    static void DE_Vibrate();
    static void DE_Shop();
    static void DE_ShopRandom();
    static void DE_ShopSelect(int id);
    static void DE_PushEnter();
    static void HomePageGamePageLevelRepeatDead(int level, int dead);
    static void OnUserEnterMainPageClickButtonDesignEvent();
    // Remote ad configuration handed out while the ad debug flag is on (the
    // caller checks Ads.DEBUG and Inited): placement is the AdPlacement's name.
    static void DE_AdsConfig(bool remote, std::string_view placement);

    // Progression events.
    static void OnProgressionStart(int level);
    static void OnProgressionComplete(int level);
    static void OnProgressionFailScore(int level);
    static void OnProgressionClickNextLevel(int level);
    static void PE_StartGameTimes(int level);
    static void PE_StartGamePeople(int level);
    static void PE_CompleteGamePeople(int level);
    static void PE_FailGameTimes(int level);
    static void PE_FailGamePeople(int level);
    static void PE_CompleteReplaypageTimes(int level);
    static void PE_HeartHitTimes(int level);
    static void PE_ResetClick(int level);
    static void PE_ResetClickCount(int level, int count);
    static void PE_UndoClick(int level);
    static void PE_SkinRewardClick(bool use, int level);
    static void PE_SKinRewardGet(int level);
    static void PE_CoinReviveClick(bool gold, int level);
    static void PE_VideoReviveClick(bool video, int level);
    static void PE_VideoRevive(int level);
    static void PE_SuccessPageInterstitialOnClickNext(int level);
    static void PE_FailPageInterstitialOnClickRestart(int level);
    static void PE_DoubleCoinClick(bool video, int level);
    static void PE_TreasureClick(bool video, int level);
    static void PE_DoubleCoinGet(int level);
    static void PE_TreasureGet(int level);
    static void PE_CoinReive(int level);
    static void PE_SkipClick(int level);
    static void PE_CarSkinClick(int level);
    static void PE_GoldClick(int level);
    static void PE_Skip(int level);
    static void PE_ReviveTimeClick(bool video, int level);
    static void PE_ReviveTime(int level);
    static void PE_ChallengeFail(int level, bool isTimeout);
    static void Guide1_Straight();
    static void Guide2_Right();
    static void Guide3_Left();
    static void Guide4_Shift();
    static void Guide5_Revers();

    // Resource events.
    static void RE_VideRevive();
    static void RE_ShopBuySkin(int skinid, int cost);
    static void RE_VideoSkin();
    static void RE_TimeRevive();
    static void RE_VideoDoubleCoin();
    static void RE_VideoTwoKey();
    static void RE_ShopVideoSkin();
    static void RE_CoinRevive();
    static void RE_VideoSkip();

    // The client events go to: by default the services' one (none before they start).
    // Tests hand in their own, with a clock they control; null restores the default.
    static void UseClient(bl::svc::GameAnalyticsClient* client) { s_client = client; }
    static bl::svc::GameAnalyticsClient* Client();

    ~GAWrapper() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static inline bl::Ref<GAWrapper> s_instance;
    static inline bl::svc::GameAnalyticsClient* s_client = nullptr;
    int m_remoteListener = -1;
    bl::Connection m_pauseConnection;
};

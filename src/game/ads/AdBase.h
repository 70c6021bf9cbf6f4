#pragma once
// The contract every ad network adapter meets. The controller (Ads) creates each
// adapter with no arguments, reads its Advertiser, calls InitSdkParams() once and
// starts Init() as a task on the controller's object. Show and readiness calls may
// come before Init() has finished; an adapter then behaves as when no ad is loaded.
//
// For every show call an adapter either reports success on the task, at once or
// when the network's closing/finishing event comes (task->OnAdCompletedSuccess), or
// passes the task on to the next entry (task->ReqNextAd()). It keeps the task it
// is serving for each kind so the network's later events can be reported on it; a
// show call of that kind arriving meanwhile leaves that task alone (IsServing). A
// second report on the same task is ignored by the task. The bool results of the
// show calls are not used by any caller. Everything runs on the main thread.
#include <string_view>

#include "engine/core/Task.h"
#include "game/ads/AdTypes.h"

class AdBase {
public:
    AdBase() = default;
    AdBase(const AdBase&) = delete;
    AdBase& operator=(const AdBase&) = delete;
    virtual ~AdBase() = default;

    virtual ::Advertiser Advertiser() const = 0;
    // Fills the adapter's account ids from the "ads" settings group (see
    // SettingsPlatform for which per-platform block).
    virtual void InitSdkParams() = 0;
    // The network's own start-up and first loads; may wait across frames.
    virtual bl::Task Init() = 0;

    // Called on every adapter, before then after, when interstitial ids are reloaded.
    virtual void BeforeResetInterstitialIds(int param) {}
    virtual void ResetInterstitialIds(int param) {}

    virtual bool IsBigBannerReady() { return false; }
    virtual bool ShowBigBanner(const AdTaskPtr& task);
    // Removes the big banner from view; never touches a task.
    virtual void HideBigBanner() {}
    virtual bool ShowBanner(const AdTaskPtr& task, int idIdx);
    // Removes the banner from view; never touches a task.
    virtual void HideBanner() {}
    virtual bool ShowInterstitial(const AdTaskPtr& task, int idIdx);
    // The task's Placement tells the rewarded placement.
    virtual bool ShowRewardedVideo(const AdTaskPtr& task, int idIdx);
    // Answers from the adapter's own loaded state.
    virtual bool IsRewardedVideoReady(AdPlacement placement) { return false; }
    virtual bool ShowRewardedInterstitialAd(const AdTaskPtr& task, int idIdx);
    virtual bool IsRewardedInterstitialReady(AdPlacement placement) { return false; }
    // The controller is going away: release the network's objects.
    virtual void Release() {}

    // The per-platform block of the "ads" settings group an adapter reads its ids
    // from: "android" on Android, and for every other platform (desktop Linux
    // included) the block of the other platform the accounts are set up for, "ios".
    static std::string_view SettingsPlatform();

protected:
    // A network serves one request of a kind at a time: the full-screen ad on screen
    // (or the banner loading) belongs to the request it was shown for, and only that
    // request hears of its close. True while `held`, the task remembered for the
    // kind, is such a request other than `incoming`. A show call that comes
    // meanwhile must not take the slot or touch that ad: the earlier request would
    // then never call back.
    static bool IsServing(const AdTaskPtr& held, const AdTaskPtr& incoming);
    // For a show call that comes while IsServing: the network has nothing else to
    // show, so the request goes on to the next network. Returns false, like any
    // show call that did not show.
    bool PassOnWhileServing(const AdTaskPtr& task, AdType kind) const;
    // For a banner request that comes while another one's banner loads: it ends
    // now, as failed (passing it on could put a second network's banner up beside
    // the one loading).
    void EndWhileServing(const AdTaskPtr& task, AdType kind) const;
};

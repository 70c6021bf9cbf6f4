/*
 * Serves the controller's ad requests through the ads1 SDK. Settings supply the unit ids, Init
 * starts the SDK and spreads out the first loads, and a show call stores its task in the slot of
 * its kind along with the ad it put up. An SDK event or a watchdog later empties that slot and
 * reports on the task, normally in that order, because the report can lead straight to another
 * show call. Full-screen ads are used once and replaced, while a loaded banner view is kept and
 * shown again.
 */
#include "game/ads/AdMob/AdMob.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Device.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/Logger.h"
#include "game/ads/UIBanner.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/GamePlay.h"
#include "services/adsdk/Sandbox.h"
#include "services/adsdk/ads1/BannerView.h"
#include "services/adsdk/ads1/FirstNetwork.h"
#include "services/adsdk/ads1/InterstitialAd.h"
#include "services/adsdk/ads1/RewardedAd.h"
#include "services/adsdk/ads1/RewardedInterstitialAd.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/hub/Services.h"
#include "services/settings/Settings.h"

namespace ads1 = bl::svc::ads1;
using bl::svc::GAAdAction;
using bl::svc::GAAdType;

namespace {

// The text is formatted only while logging is on, but the arguments are evaluated either way, so
// an ad passed in for its unit id must still exist even when nothing is logged.
template <class... A> void AdLog(fmt::format_string<A...> f, A&&... a) {
    if (Logger::Enable) Logger::Log(fmt::format(f, std::forward<A>(a)...));
}

// Events raised before the services have started are dropped, not queued. The duration stays unset
// unless a caller has measured one, as the rewarded video's close does.
void AdEvent(GAAdAction action, GAAdType type, std::string_view placement,
             std::optional<std::int64_t> durationMs = std::nullopt) {
    if (bl::svc::Services::Started())
        bl::svc::Services::Analytics().AddAdEvent(action, type, "admob", placement, durationMs);
}

int CurrentLevel() {
    return GamePlay::Instance() ? GamePlay::Instance()->CurrentLevel() : 0;
}

float RandomWait() {
    return bl::Random::Range(1.0f, 2.5f);
}

// Finds a placement by comparing the name with the text of each enum value from 0 to CarSkin. This
// relies on the values being contiguous and CarSkin being the last: a placement added after it
// would not be recognised in the settings until this bound moves.
std::optional<AdPlacement> PlacementNamed(std::string_view name) {
    for (int i = 0; i <= int(AdPlacement::CarSkin); ++i)
        if (ToString(AdPlacement(i)) == name) return AdPlacement(i);
    return std::nullopt;
}

// Entries that are not strings, or are empty, are skipped and the rest close up, so an index
// refers to the filtered list: ["a", "", "b"] gives "a" at 0 and "b" at 1. A missing node or one
// that is not an array gives an empty list.
std::vector<std::string> StringList(const nlohmann::json* node) {
    std::vector<std::string> out;
    if (!node || !node->is_array()) return out;
    for (const auto& v : *node)
        if (v.is_string() && !v.get_ref<const std::string&>().empty()) out.push_back(v.get<std::string>());
    return out;
}

// Null in gives null out, so lookups can be chained without a check at each level. The result
// points into the JSON document and is valid only as long as that document is unchanged.
const nlohmann::json* Child(const nlohmann::json* node, const char* key) {
    if (!node || !node->is_object()) return nullptr;
    auto it = node->find(key);
    return it == node->end() ? nullptr : &*it;
}

std::string AdapterClass(const ads1::FirstNetworkAd& ad) {
    return ad.GetResponseInfo().MediationAdapterClassName;
}

bool IsAndroid() {
    return AdBase::SettingsPlatform() == "android";
}

} // namespace

AdMob::AdMob() = default;

// The ad objects go with their owners; Release is the controller's explicit call.
AdMob::~AdMob() = default;

void AdMob::InitSdkParams() {
    const auto& json = bl::svc::Settings::Group("ads").Json();
    // The temporary string holding the platform name lives until the end of this full expression,
    // which covers the lookup that uses its characters. If the block is missing, the lists below
    // become empty, while the app id and big banner id keep their earlier values.
    const nlohmann::json* block = Child(Child(&json, "first"), std::string(SettingsPlatform()).c_str());
    if (const auto* v = Child(block, "app_id"); v && v->is_string()) appid = v->get<std::string>();
    unitid_banners = StringList(Child(block, "banner"));
    if (const auto* v = Child(block, "big_banner"); v && v->is_string())
        unitid_big_banner = v->get<std::string>();
    interstitialIds = StringList(Child(block, "interstitial"));
    // Cleared first, so that a second call leaves no placement behind that the settings no longer
    // name. An unknown placement name or an empty id list creates no entry at all, which
    // RequestRewardAd relies on when it borrows another placement's ids.
    rewardUnitIds.clear();
    if (const auto* r = Child(block, "rewarded"); r && r->is_object()) {
        for (auto it = r->begin(); it != r->end(); ++it) {
            auto placement = PlacementNamed(it.key());
            auto ids = StringList(&it.value());
            if (placement && !ids.empty()) rewardUnitIds[*placement] = std::move(ids);
        }
    }
    rewardedInterstitialUnitIds.clear();
    if (const auto* r = Child(block, "rewarded_interstitial"); r && r->is_object()) {
        for (auto it = r->begin(); it != r->end(); ++it) {
            auto placement = PlacementNamed(it.key());
            if (placement && it.value().is_string() && !it.value().get_ref<const std::string&>().empty())
                rewardedInterstitialUnitIds[*placement] = it.value().get<std::string>();
        }
    }
    if (unitid_banners.empty())
        bl::Log::Warn("admob: no banner unit id configured (ads settings, first." +
                      std::string(SettingsPlatform()) + ".banner)");
}

// Overwrites ids that are already configured and adds none: a list of three stays a list of three,
// and an empty one stays empty. Index handling and the choice of the next network therefore behave
// as with the configured ids. Call it after InitSdkParams, or there is nothing to overwrite.
void AdMob::SetSdkParamsDebug() {
    const bool android = IsAndroid();
    const std::string banner =
        android ? "ca-app-pub-3940256099942544/6300978111" : "ca-app-pub-3940256099942544/2934735716";
    const std::string inter =
        android ? "ca-app-pub-3940256099942544/1033173712" : "ca-app-pub-3940256099942544/4411468910";
    const std::string reward =
        android ? "ca-app-pub-3940256099942544/5224354917" : "ca-app-pub-3940256099942544/1712485313";
    const std::string rewardInter =
        android ? "ca-app-pub-3940256099942544/8691691433" : "ca-app-pub-3940256099942544/5135589807";
    for (auto& id : unitid_banners)
        id = banner;
    if (!unitid_big_banner.empty()) unitid_big_banner = banner;
    for (auto& id : interstitialIds)
        id = inter;
    for (auto& [placement, ids] : rewardUnitIds)
        for (auto& id : ids)
            id = reward;
    for (auto& [placement, id] : rewardedInterstitialUnitIds)
        id = rewardInter;
    // Init has already given the big banner its configured id, so it must be set up again to pick
    // up the replacement.
    m_bigBanner.Init(this, unitid_big_banner);
}

bl::Task AdMob::Init() {
    m_bigBanner.Init(this, unitid_big_banner);
    if (Ads::DEBUG) SetSdkParamsDebug();
    // The SDK may answer after Release has reset m_life. The callback captures a plain this, so it
    // tests the weak pointer before touching any member.
    std::weak_ptr<int> life = m_life;
    ads1::FirstNetwork::Initialize([this, life](const ads1::InitializationStatus& status) {
        if (!life.expired()) OnInitComplete(status);
    });
    // The first interstitial and big banner loads do not wait for the initialisation callback. The
    // rewarded kinds follow one placement at a time, with a pause of between 1 and 2.5 seconds
    // after each request, so they do not all go out in the same frame.
    RequestInterstitial();
    m_bigBanner.RequestBanner();
    co_await bl::Seconds(RandomWait());

    std::vector<AdPlacement> placements;
    // Copied because the loops below suspend between placements: iterating the controller's own
    // list would break if it changed or the controller went away during a wait.
    if (Ads* ads = Ads::Instance()) placements = ads->rewardedVideoPlacements;
    for (AdPlacement p : placements) {
        if (!rewardedInterstitialUnitIds.count(p)) continue;
        RequestRewardedInterstitialAd(p);
        co_await bl::Seconds(RandomWait());
    }
    for (AdPlacement p : placements) {
        if (!rewardUnitIds.count(p)) continue;
        RequestRewardAd(p);
        co_await bl::Seconds(RandomWait());
    }
}

void AdMob::OnInitComplete(const ads1::InitializationStatus& status) {
    if (Logger::Enable) {
        std::string text;
        for (const auto& [name, s] : status)
            text += fmt::format("{}{}:{}", text.empty() ? "" : ",", name,
                                s.State == ads1::AdapterState::Ready ? "Ready" : "NotReady");
        Logger::Log("admob OnInitComplete");
        Logger::Log(text);
    }
    for (const auto& [name, s] : status)
        bl::Log::Info("Adapter: " + name +
                      (s.State == ads1::AdapterState::Ready ? " is initialized." : " not ready."));
}

// Gives the unit id that a failed show is logged under. An index outside the list gives an empty
// string, for example 2 with two ids, and so does a rewarded placement with no ids of its own,
// even if RequestRewardAd borrowed some for it. Rewarded interstitial ids are not looked up here.
std::string AdMob::GetPlacementId(AdPlacement placement, int idx) const {
    const std::vector<std::string>* ids = nullptr;
    if (placement == AdPlacement::Banner) {
        ids = &unitid_banners;
    } else if (placement == AdPlacement::Interstitial) {
        ids = &interstitialIds;
    } else if (auto it = rewardUnitIds.find(placement); it != rewardUnitIds.end()) {
        ids = &it->second;
    }
    if (!ids || idx < 0 || idx >= int(ids->size())) return {};
    return (*ids)[std::size_t(idx)];
}

// Prefers the controller the task came from and falls back to the current Ads instance. With
// neither, the routine is not handed on, and the show has no timeout.
void AdMob::StartOnController(const AdTaskPtr& task, bl::Task routine) {
    Ads* controller = task ? task->Controller() : nullptr;
    if (!controller) controller = Ads::Instance();
    if (controller) controller->StartTask(std::move(routine));
}

// ---------------------------------------------------------------- interstitials

void AdMob::RequestInterstitial() {
    // Ad k belongs to unit id k, an index that show calls rely on. Each id gets a fresh ad object,
    // whether or not the old one had loaded, except for the one still serving a request.
    for (std::size_t k = 0; k < interstitialIds.size(); ++k) {
        // The one on screen for a waiting request stays: its close is that request's
        // only report. Its own close handler replaces it.
        if (k < interstitials.size() && interstitials[k] && interstitials[k].get() == m_shownInterstitial &&
            IsServing(m_interstitialTask, nullptr))
            continue;
        auto ad = std::make_unique<ads1::InterstitialAd>(interstitialIds[k]);
        if (k < interstitials.size()) {
            // An ad can still be the remembered one after its request was answered. The raw
            // pointer is dropped before the object is destroyed so that it cannot dangle.
            if (interstitials[k].get() == m_shownInterstitial) m_shownInterstitial = nullptr;
            if (interstitials[k]) interstitials[k]->Destroy();
            interstitials[k] = std::move(ad);
        } else {
            interstitials.push_back(std::move(ad));
        }
        SubscribeInterstitial(*interstitials[k]);
        interstitials[k]->LoadAd({});
        if (GAWrapper::Inited) GAWrapper::Ad_Inter_Req_Times();
    }
}

void AdMob::SubscribeInterstitial(ads1::InterstitialAd& ad) {
    // The handlers are stored in the ad's own events, so the raw pointer they capture refers to
    // the object that raises them. It also lets a handler tell whether its ad is the one shown for
    // the waiting request.
    ads1::InterstitialAd* p = &ad;
    ad.OnAdOpening.Add([this, p] {
        // ShowWatchdog reads this flag: once the ad has opened it may stay on screen for any
        // length of time without being taken for stuck.
        if (p == m_shownInterstitial) m_interstitialOpened = true;
        AdEvent(GAAdAction::Show, GAAdType::Interstitial, p->UnitId());
        GAWrapper::Ad_Inter_Show_Times(AdapterClass(*p));
        GAWrapper::Ad_Inter_Show_Times(AdapterClass(*p), CurrentLevel());
    });
    ad.OnAdLeavingApplication.Add([p] {
        AdEvent(GAAdAction::Clicked, GAAdType::Interstitial, p->UnitId());
        GAWrapper::Ad_Inter_Click_Times(AdapterClass(*p));
    });
    ad.OnAdLoaded.Add([p] { GAWrapper::Ad_Inter_Loaded_Times(AdapterClass(*p)); });
    ad.OnAdClosed.Add([this, p] { OnInterstitialClosed(p); });
    ad.OnAdFailedToShow.Add([this, p](const std::string& m) { OnInterstitialFailedToShow(p, m); });
}

void AdMob::OnInterstitialClosed(ads1::InterstitialAd* ad) {
    // The pointer check keeps the close of some other ad from completing the waiting request. The
    // slot is emptied before the report, because the task's callback may ask for another
    // interstitial at once, and that request would be passed on as busy if the slot were still
    // held.
    if (m_interstitialTask && ad == m_shownInterstitial) {
        AdTaskPtr task = std::move(m_interstitialTask);
        m_interstitialTask.reset();
        m_shownInterstitial = nullptr;
        task->OnAdCompletedSuccess(::Advertiser::AdMob);
    }
    AdLog("HandleAdClosed event received. sender: {}, args: ", ad->UnitId());
    RequestInterstitial(); // destroys `ad`: nothing may touch it after this
}

// The network could not put a loaded interstitial on screen. Without this the
// request would wait for a close that never comes.
void AdMob::OnInterstitialFailedToShow(ads1::InterstitialAd* ad, const std::string& message) {
    bl::Log::Info("admob: interstitial failed to show: " + message);
    if (m_interstitialTask && ad == m_shownInterstitial) {
        AdTaskPtr task = std::move(m_interstitialTask);
        m_interstitialTask.reset();
        m_shownInterstitial = nullptr;
        task->ReqNextAd();
    }
    RequestInterstitial();
}

bool AdMob::ShowInterstitial(const AdTaskPtr& task, int idIdx) {
    // This test comes before any member is written, so a refused request leaves the earlier task,
    // its ad and its opened flag as they were.
    if (IsServing(m_interstitialTask, task)) return PassOnWhileServing(task, AdType::Interstitial);
    m_interstitialTask = task;
    m_shownInterstitial = nullptr;
    if (idIdx >= 0 && idIdx < int(interstitials.size()) && interstitials[std::size_t(idIdx)] &&
        interstitials[std::size_t(idIdx)]->IsLoaded()) {
        ads1::InterstitialAd* ad = interstitials[std::size_t(idIdx)].get();
        m_shownInterstitial = ad;
        // Cleared before Show rather than after it: if the opening event arrives during the call,
        // a later reset would wipe it out and the watchdog would take a visible ad for stuck.
        m_interstitialOpened = false;
        ad->Show();
        AdLog("ShowInterstitial-done:{}_{}", ToString(::Advertiser::AdMob), idIdx);
        AdLog("{}", ad->UnitId());
        // The new count becomes this show's serial. If the first show gets 1 and a second raises
        // the count to 2, the first watchdog wakes with 1, sees 2 and ends. If the ad was already
        // answered during Show, the watchdog finds the slot empty and ends too.
        StartOnController(
            task, ShowWatchdog(task, AdType::Interstitial, ++m_showSerials[int(AdType::Interstitial)]));
        return true;
    }
    // Reached for an index out of range as well as for an ad that is not loaded. The slot is
    // emptied before the task moves on, since the next entry may name this network again.
    RequestInterstitial();
    AdEvent(GAAdAction::FailedShow, GAAdType::Interstitial, GetPlacementId(AdPlacement::Interstitial, idIdx));
    m_interstitialTask.reset();
    if (task) task->ReqNextAd();
    return false;
}

void AdMob::ResetInterstitialIds(int) {
    // Clearing the whole list, instead of replacing ads index by index, also removes those whose
    // index lies beyond a shorter id list. The ids are used as they stand in interstitialIds; the
    // parameter has no effect here.
    m_shownInterstitial = nullptr;
    for (auto& ad : interstitials)
        if (ad) ad->Destroy();
    interstitials.clear();
    if (m_interstitialTask) { // its ad is gone: let the next network try
        AdTaskPtr task = std::move(m_interstitialTask);
        m_interstitialTask.reset();
        task->ReqNextAd();
    }
    RequestInterstitial();
}

// ---------------------------------------------------------------- rewarded videos

void AdMob::RequestRewardAd(AdPlacement placement) {
    // Needed for the fallback below, which reads the first map entry. A placement without its own
    // ids borrows that entry's list, but the ads are still stored under the placement that was
    // asked for, where the show call looks for them.
    if (rewardUnitIds.empty()) return;
    auto idsIt = rewardUnitIds.find(placement);
    const std::vector<std::string>& ids =
        idsIt != rewardUnitIds.end() ? idsIt->second : rewardUnitIds.begin()->second;
    auto& slots = rewards[placement];
    // Slots only grow, and slot i always belongs to id i. ClearRewardSlot empties a slot without
    // erasing it, so the remaining ads keep their index and this loop refills the gap.
    if (slots.size() < ids.size()) slots.resize(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!slots[i]) slots[i] = std::make_unique<ads1::RewardedAd>(ids[i]);
        ads1::RewardedAd& ad = *slots[i];
        if (ad.IsLoaded()) continue;
        const auto state = bl::svc::ads::Sandbox::State(ad.SandboxId());
        // An ad that is loading or on screen is left alone, as is a loaded one above. Repeated
        // calls therefore start no duplicate loads and never disturb a video that a request is
        // waiting on.
        if (state == bl::svc::ads::AdState::Loading || state == bl::svc::ads::AdState::Showing) continue;
        ad.LoadAd({});
        GAWrapper::Ad_Reward_Req_Times();
        SubscribeRewarded(ad, placement);
    }
}

void AdMob::SubscribeRewarded(ads1::RewardedAd& ad, AdPlacement placement) {
    // A reload of the same ad object must not add a second set of handlers: each
    // event would then be handled twice.
    ad.OnAdClosed.Clear();
    ad.OnUserEarnedReward.Clear();
    ad.OnAdOpening.Clear();
    ad.OnAdLoaded.Clear();
    ad.OnAdFailedToShow.Clear();
    ads1::RewardedAd* p = &ad;
    ad.OnAdClosed.Add([this, p, placement] { OnRewardedClosed(p, placement); });
    ad.OnUserEarnedReward.Add([this, p](const ads1::Reward& reward) {
        // Only the video shown for the waiting request, once it is on screen, earns
        // that request its reward.
        if (m_rewardedTask && p == m_shownRewarded && m_rewardedOpened) m_rewardedTask->HasReward = true;
        AdLog("User rewarded with: {} {}", reward.Amount, reward.Type);
        AdEvent(GAAdAction::RewardReceived, GAAdType::RewardedVideo, p->UnitId());
    });
    ad.OnAdOpening.Add([this, p] {
        if (p == m_shownRewarded) m_rewardedOpened = true;
        // The timer is keyed by unit id and stopped in OnRewardedClosed, which sends the elapsed
        // time with its event. Without a GAWrapper instance that duration is 0.
        if (GAWrapper* ga = GAWrapper::Instance()) ga->StartRewardTimer(p->UnitId());
        GAWrapper::Ad_Reward_Show_Times(AdapterClass(*p));
    });
    ad.OnAdLoaded.Add([p] { GAWrapper::Ad_Reward_Loaded_Times(AdapterClass(*p)); });
    ad.OnAdFailedToShow.Add(
        [this, p, placement](const std::string& m) { OnRewardedFailedToShow(p, placement, m); });
}

// Finds the ad by address within one placement, destroys it and leaves its slot empty for
// RequestRewardAd. The pointer passed in must not be null, because an empty slot would compare
// equal to it.
bool AdMob::ClearRewardSlot(AdPlacement placement, const ads1::RewardedAd* ad) {
    auto it = rewards.find(placement);
    if (it == rewards.end()) return false;
    for (auto& slot : it->second) {
        if (slot.get() == ad) {
            slot->Destroy();
            slot.reset();
            return true;
        }
    }
    return false;
}

void AdMob::OnRewardedClosed(ads1::RewardedAd* ad, AdPlacement placement) {
    const std::string unit = ad->UnitId();
    std::int64_t duration = 0;
    if (GAWrapper* ga = GAWrapper::Instance()) duration = ga->StopRewardTimer(unit);
    AdEvent(GAAdAction::Show, GAAdType::RewardedVideo, unit, duration);
    AdLog("ads Close");
    AdTaskPtr task;
    if (m_rewardedTask && ad == m_shownRewarded) {
        task = std::move(m_rewardedTask);
        m_rewardedTask.reset();
        m_shownRewarded = nullptr;
    }
    ClearRewardSlot(placement, ad); // destroys `ad`
    // A video closed early still completes the request, with HasReward false, instead of passing
    // it on, so the player is not sent to a second network's video. Only a video that fails to
    // show or never opens moves to the next network.
    if (task) task->OnAdCompletedSuccess(task->HasReward, ::Advertiser::AdMob);
    RequestRewardAd(placement);
}

void AdMob::OnRewardedFailedToShow(ads1::RewardedAd* ad, AdPlacement placement, const std::string& message) {
    bl::Log::Info("admob: rewarded video failed to show: " + message);
    AdTaskPtr task;
    if (m_rewardedTask && ad == m_shownRewarded) {
        task = std::move(m_rewardedTask);
        m_rewardedTask.reset();
        m_shownRewarded = nullptr;
    }
    ClearRewardSlot(placement, ad);
    if (task) task->ReqNextAd();
    RequestRewardAd(placement);
}

bool AdMob::ShowRewardedVideo(const AdTaskPtr& task, int idIdx) {
    if (IsServing(m_rewardedTask, task)) return PassOnWhileServing(task, AdType::RewardedVideo);
    m_rewardedTask = task;
    m_shownRewarded = nullptr;
    // A show call without a task still needs a placement to find an ad, and SkipReward stands in
    // for it.
    const AdPlacement placement = task ? task->Placement : AdPlacement::SkipReward;
    auto it = rewards.find(placement);
    if (it != rewards.end() && idIdx >= 0 && idIdx < int(it->second.size()) &&
        it->second[std::size_t(idIdx)] && it->second[std::size_t(idIdx)]->IsLoaded()) {
        ads1::RewardedAd* ad = it->second[std::size_t(idIdx)].get();
        m_shownRewarded = ad;
        m_rewardedOpened = false;
        // The same task may be shown more than once, so a reward left from an earlier video must
        // not count for this one. It is cleared before Show because the reward event sets it from
        // then on.
        if (task) task->HasReward = false;
        ad->Show();
        AdLog("ShowRewardedVideo-done:{}_{}", ToString(::Advertiser::AdMob), idIdx);
        StartOnController(
            task, ShowWatchdog(task, AdType::RewardedVideo, ++m_showSerials[int(AdType::RewardedVideo)]));
        return true;
    }
    RequestRewardAd(placement);
    AdEvent(GAAdAction::FailedShow, GAAdType::RewardedVideo, GetPlacementId(placement, idIdx));
    m_rewardedTask.reset();
    if (task) task->ReqNextAd();
    return false;
}

// One loaded ad at any index is enough for true, while a show call tries only the index it is
// given. A ready placement can therefore still pass a particular index on.
bool AdMob::IsRewardedVideoReady(AdPlacement placement) {
    auto it = rewards.find(placement);
    if (it == rewards.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [](const auto& ad) { return ad && ad->IsLoaded(); });
}

// ---------------------------------------------------------------- rewarded interstitials

void AdMob::RequestRewardedInterstitialAd(AdPlacement placement) {
    // Keeps at most one ad per placement. This test sees only ads that have arrived, so two loads
    // may overlap, and the callback tests again. Unlike rewarded videos, a placement without its
    // own id borrows none.
    if (rewardedInterstitialAds.count(placement)) return;
    auto idIt = rewardedInterstitialUnitIds.find(placement);
    if (idIt == rewardedInterstitialUnitIds.end() || idIt->second.empty()) return;
    std::weak_ptr<int> life = m_life;
    ads1::RewardedInterstitialAd::Load(
        idIt->second, {},
        [this, life, placement](std::unique_ptr<ads1::RewardedInterstitialAd> ad, const std::string& error) {
            // The life test must come first, before any use of this. A failed load is not retried
            // here; the next show call for the placement asks again.
            if (life.expired() || !ad || !error.empty()) return;
            if (rewardedInterstitialAds.count(placement)) return; // one was loaded meanwhile
            ads1::RewardedInterstitialAd* p = ad.get();
            // Removes the ad only if the map still holds this very object, so a late event from an
            // old ad cannot erase the one that replaced it.
            auto drop = [this, placement, p] {
                auto it = rewardedInterstitialAds.find(placement);
                if (it != rewardedInterstitialAds.end() && it->second.get() == p) {
                    it->second->Destroy();
                    rewardedInterstitialAds.erase(it);
                }
            };
            p->OnAdFailedToPresentFullScreenContent.Add([this, placement, p, drop](const std::string&) {
                bl::Log::Info("Rewarded interstitial ad has failed to present.");
                AdTaskPtr task;
                if (m_rewardedInterstitialTask && p == m_shownRewardedInterstitial) {
                    task = std::move(m_rewardedInterstitialTask);
                    m_rewardedInterstitialTask.reset();
                    m_shownRewardedInterstitial = nullptr;
                }
                drop();
                RequestRewardedInterstitialAd(placement);
                // Failing to present ends the request as completed without a reward, whereas the
                // interstitial and rewarded video handlers pass it to the next network.
                if (task) task->OnAdCompletedSuccess(false, ::Advertiser::AdMob);
            });
            p->OnAdDidPresentFullScreenContent.Add([this, p] {
                if (p == m_shownRewardedInterstitial) m_rewardedInterstitialOpened = true;
                bl::Log::Info("Rewarded interstitial ad has presented.");
            });
            p->OnAdDidDismissFullScreenContent.Add([this, placement, p, drop] {
                bl::Log::Info("Rewarded interstitial ad has dismissed presentation.");
                AdTaskPtr task;
                if (m_rewardedInterstitialTask && p == m_shownRewardedInterstitial) {
                    task = std::move(m_rewardedInterstitialTask);
                    m_rewardedInterstitialTask.reset();
                    m_shownRewardedInterstitial = nullptr;
                }
                drop();
                RequestRewardedInterstitialAd(placement);
                if (task) task->OnAdCompletedSuccess(task->HasReward, ::Advertiser::AdMob);
            });
            p->OnPaidEvent.Add([](const ads1::AdValue&) {
                bl::Log::Info("Rewarded interstitial ad has received a paid event.");
            });
            // An ad enters the map only here, after a load without error, which is why
            // IsRewardedInterstitialReady needs no loaded check beyond finding it.
            rewardedInterstitialAds[placement] = std::move(ad);
        });
}

bool AdMob::ShowRewardedInterstitialAd(const AdTaskPtr& task, int) {
    if (IsServing(m_rewardedInterstitialTask, task))
        return PassOnWhileServing(task, AdType::RewardedInterstitial);
    m_rewardedInterstitialTask = task;
    m_shownRewardedInterstitial = nullptr;
    const AdPlacement placement = task ? task->Placement : AdPlacement::SkipReward;
    auto it = rewardedInterstitialAds.find(placement);
    if (it != rewardedInterstitialAds.end() && it->second) {
        ads1::RewardedInterstitialAd* ad = it->second.get();
        m_shownRewardedInterstitial = ad;
        m_rewardedInterstitialOpened = false;
        if (task) task->HasReward = false;
        // The callback holds the task weakly, so an ad that keeps its callback does not keep the
        // request alive, and a reward that comes after the task is gone is ignored.
        std::weak_ptr<AdTask> weak = task;
        ad->Show([this, weak, ad](const ads1::Reward& reward) {
            bl::Log::Info(fmt::format("userEarnedRewardCallback.{}, {}", reward.Type, reward.Amount));
            auto t = weak.lock();
            // The reward counts only while this task and this ad are still the current pair, and
            // only if the amount differs from zero by more than 0.001: an amount of 10 sets
            // HasReward to true, 0 sets it to false.
            if (t && t == m_rewardedInterstitialTask && ad == m_shownRewardedInterstitial)
                t->HasReward = std::abs(reward.Amount) > 0.001;
        });
        StartOnController(task, ShowWatchdog(task, AdType::RewardedInterstitial,
                                             ++m_showSerials[int(AdType::RewardedInterstitial)]));
        return true;
    }
    RequestRewardedInterstitialAd(placement);
    m_rewardedInterstitialTask.reset();
    if (task) task->ReqNextAd();
    return true;
}

bool AdMob::IsRewardedInterstitialReady(AdPlacement placement) {
    auto it = rewardedInterstitialAds.find(placement);
    return it != rewardedInterstitialAds.end() && it->second;
}

// ---------------------------------------------------------------- watchdogs

bl::Task AdMob::ShowWatchdog(AdTaskPtr task, AdType kind, std::uint64_t serial) {
    // The task is taken by value, so the coroutine frame keeps it alive during the wait even if
    // its slot is emptied meanwhile.
    co_await bl::RealSeconds(ShowAnswerTimeout);
    // A later show of the same kind (the same task may be shown twice when the list
    // names this network twice) has its own watchdog.
    if (serial != m_showSerials[int(kind)]) co_return;
    AdTaskPtr* slot = nullptr;
    bool opened = false;
    switch (kind) {
    case AdType::Interstitial:
        slot = &m_interstitialTask;
        // A missing ad pointer counts as opened as well, because there is then nothing on screen
        // to take away.
        opened = m_interstitialOpened || !m_shownInterstitial;
        break;
    case AdType::RewardedVideo:
        slot = &m_rewardedTask;
        opened = m_rewardedOpened || !m_shownRewarded;
        break;
    case AdType::RewardedInterstitial:
        slot = &m_rewardedInterstitialTask;
        opened = m_rewardedInterstitialOpened || !m_shownRewardedInterstitial;
        break;
    default:
        co_return;
    }
    // Ends quietly if the request was already answered, if another task holds the slot, or if the
    // ad did open and its close will bring the report.
    if (!*slot || *slot != task || opened) co_return;
    bl::Log::Warn(fmt::format("admob: the shown {} did not open within {} s; trying the next network",
                              ToString(kind), ShowAnswerTimeout));
    // Emptied before the reload: RequestInterstitial spares an ad that still serves a request, so
    // with the slot held the stuck ad would stay.
    slot->reset();
    if (kind == AdType::Interstitial) {
        m_shownInterstitial = nullptr;
        RequestInterstitial(); // also takes the silent ad off the screen
    } else if (kind == AdType::RewardedVideo) {
        // The pointer is kept in a local because ClearRewardSlot needs it to find the slot after
        // the member has been cleared.
        const ads1::RewardedAd* stuck = m_shownRewarded;
        m_shownRewarded = nullptr;
        ClearRewardSlot(task->Placement, stuck);
        RequestRewardAd(task->Placement);
    } else {
        auto it = rewardedInterstitialAds.find(task->Placement);
        if (it != rewardedInterstitialAds.end() && it->second.get() == m_shownRewardedInterstitial) {
            it->second->Destroy();
            rewardedInterstitialAds.erase(it);
        }
        m_shownRewardedInterstitial = nullptr;
    }
    // Comes last, once the slot and ad are cleaned up, because the next entry in the list may lead
    // straight back into a show call on this adapter.
    task->ReqNextAd();
}

bl::Task AdMob::BannerWatchdog(AdTaskPtr task) {
    co_await bl::RealSeconds(LoadAnswerTimeout);
    // Any answer to the load empties the slot, so an empty slot or a different task means this
    // watchdog has nothing left to do.
    if (!m_bannerTask || m_bannerTask != task) co_return;
    bl::Log::Warn(fmt::format("admob: the banner did not load within {} s; trying the next network",
                              LoadAnswerTimeout));
    m_bannerTask.reset();
    task->ReqNextAd();
}

// ---------------------------------------------------------------- banners

bool AdMob::ShowBanner(const AdTaskPtr& task, int idIdx) {
    if (IsServing(m_bannerTask, task)) { // a banner is loading for an earlier request
        EndWhileServing(task, AdType::Banner);
        return true;
    }
    // Hides all views first, so that at most one of them is visible afterwards.
    HideBanner();
    // Once a banner has loaded, its view is shown again at once and the requested index is
    // ignored; no new load starts here until Release clears the pointer.
    if (m_currentBannerView) {
        m_currentBannerView->Show();
        if (task) task->OnAdCompletedSuccess(::Advertiser::AdMob);
        m_bannerTask.reset();
        return true;
    }
    if (unitid_banners.empty()) { // nothing to load: let the next network try
        if (task) task->ReqNextAd();
        return false;
    }
    m_bannerTask = task;
    // Clamps the index into the id list: with two ids, 5 becomes 1 and -1 becomes 0. The check for
    // an empty list above is what makes this valid.
    const int index = std::max(0, std::min(idIdx, int(unitid_banners.size()) - 1));
    // Creates the missing views up to the index so that view k always uses id k. Asking for index
    // 2 first creates three views but loads only the last. Handlers are attached at creation, so
    // loading an existing view again does not add a second set.
    while (int(banners.size()) < index + 1) {
        const ads1::AdSize size = bl::Device::Model().find("iPad") != std::string::npos
                                      ? ads1::AdSize::Banner()
                                      : ads1::AdSize::AnchoredAdaptiveFullWidth();
        banners.push_back(std::make_unique<ads1::BannerView>(unitid_banners[banners.size()], size,
                                                             ads1::AdPosition::Bottom));
        SubscribeBanner(*banners.back(), int(banners.size()) - 1);
    }
    banners[std::size_t(index)]->LoadAd({});
    GAWrapper::Ad_Banner_Req_Times();
    if (task) StartOnController(task, BannerWatchdog(task));
    return true;
}

void AdMob::SubscribeBanner(ads1::BannerView& view, int index) {
    ads1::BannerView* p = &view;
    // The failed view is hidden and the waiting request goes to the next network. LimitBannerEvent
    // suppresses only the analytics event, not this handling.
    p->OnAdFailedToLoad.Add([this, p](const std::string& message) {
        if (!Ads::LimitBannerEvent) AdEvent(GAAdAction::FailedShow, GAAdType::Banner, p->UnitId());
        p->Hide();
        if (m_bannerTask) {
            AdTaskPtr task = std::move(m_bannerTask);
            m_bannerTask.reset();
            task->ReqNextAd();
        }
        bl::Log::Info("HandleFailedToReceiveAd event received with message: " + message);
    });
    p->OnAdLoaded.Add([this, p, index] { OnBannerLoaded(p, index); });
    // For a banner, opening means the player tapped it, hence the click event. A request still
    // waiting at that point is completed, since its banner is evidently on screen.
    p->OnAdOpening.Add([this, p] {
        AdEvent(GAAdAction::Clicked, GAAdType::Banner, p->UnitId());
        GAWrapper::Ad_Banner_Click_Times(AdapterClass(*p));
        if (m_bannerTask) {
            AdTaskPtr task = std::move(m_bannerTask);
            m_bannerTask.reset();
            task->OnAdCompletedSuccess(::Advertiser::AdMob);
        }
    });
}

void AdMob::OnBannerLoaded(ads1::BannerView* view, int index) {
    const float scale = ads1::FirstNetwork::GetDeviceScale();
    // Subtracts 15 scaled pixels from the view's height, treating a scale near zero as 1. A height
    // of 150 gives 120 at scale 2 and 135 at scale 0.
    Ads::BannerHeight = view->GetHeightInPixels() - (std::abs(scale) < 0.0001f ? 15.f : 15.f * scale);
    if (Ads::Instance() && Ads::Instance()->IsShowUIBanner() && UIBanner::Instance())
        UIBanner::Instance()->Show();
    if (UIBanner* panel = UIBanner::Instance()) {
        panel->ResetSize();
        panel->UpdateSize();
    }
    const int screenH = bl::Device::ScreenHeight();
    AdLog("{}", screenH);
    AdLog("{}", Ads::BannerBottomMargin);
    AdLog("{}", int(float(screenH) - view->GetHeightInPixels() - Ads::BannerBottomMargin));

    // Remembered even if the view is hidden just below, so a later ShowBanner can bring it up
    // without loading. CanShowBanner is read now because it may have changed while the load was
    // running.
    m_currentBannerView = view;
    if (Ads::CanShowBanner)
        view->Show();
    else
        view->Hide();
    // The slot may already be empty, for example when the watchdog has passed the request on; the
    // view is still kept and only the report is left out.
    if (m_bannerTask) {
        AdTaskPtr task = std::move(m_bannerTask);
        m_bannerTask.reset();
        task->OnAdCompletedSuccess(::Advertiser::AdMob);
    }
    AdLog("ShowBanner-done:{}_{}", ToString(::Advertiser::AdMob), index);
    AdLog("admob-showbanner");
    bl::Log::Info("HandleAdLoaded event received");
    bl::Log::Info(
        fmt::format("Ad Height: {}, width: {}", view->GetHeightInPixels(), view->GetWidthInPixels()));
    AdEvent(GAAdAction::Loaded, GAAdType::Banner, view->UnitId());
    AdEvent(GAAdAction::Show, GAAdType::Banner, view->UnitId());
    GAWrapper::Ad_Banner_Loaded_Times(AdapterClass(*view));
    GAWrapper::Ad_Banner_Show_Times(AdapterClass(*view));
}

// Views stay loaded and the current one stays remembered, so hiding costs no reload. A request
// waiting for a load is not touched.
void AdMob::HideBanner() {
    for (auto& view : banners)
        if (view) view->Hide();
}

// ---------------------------------------------------------------- large banner

bool AdMob::IsBigBannerReady() {
    return m_bigBanner.IsReady();
}

bool AdMob::ShowBigBanner(const AdTaskPtr& task) {
    // The task is handed over whole: this class keeps no slot or watchdog for the big banner.
    m_bigBanner.ShowBanner(task);
    return true;
}

void AdMob::HideBigBanner() {
    m_bigBanner.HideBanner();
}

void AdMob::Release() {
    m_life.reset(); // load handlers still on their way find the adapter released
    for (auto& ad : interstitials)
        if (ad) ad->Destroy();
    interstitials.clear();
    for (auto& view : banners)
        if (view) view->Destroy();
    banners.clear();
    m_currentBannerView = nullptr;
    for (auto& [placement, slots] : rewards)
        for (auto& ad : slots)
            if (ad) ad->Destroy();
    rewards.clear();
    for (auto& [placement, ad] : rewardedInterstitialAds)
        if (ad) ad->Destroy();
    rewardedInterstitialAds.clear();
    m_bigBanner.Release();
    // These raw pointers refer to ads destroyed above. With them null, a show watchdog that wakes
    // later counts its ad as opened and ends without touching it.
    m_shownInterstitial = nullptr;
    m_shownRewarded = nullptr;
    m_shownRewardedInterstitial = nullptr;
}

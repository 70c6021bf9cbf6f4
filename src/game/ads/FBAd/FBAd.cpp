/*
 * Serves banner, interstitial and rewarded video requests with ads2 objects, as one network in the
 * mediation list. InitSdkParams reads the unit ids that Init builds the ads from, so it has to run
 * first. Each Show method parks its task in the member for that kind; the SDK's event handlers or
 * a watchdog later take it out and either report success or pass it on with ReqNextAd. The member
 * is emptied before the task is answered, so a later event for the same ad finds nothing to
 * answer.
 */
#include "game/ads/FBAd/FBAd.h"

#include <algorithm>
#include <optional>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/Logger.h"
#include "game/ads/UIBanner.h"
#include "services/adsdk/Sandbox.h"
#include "services/adsdk/ads2/AdView.h"
#include "services/adsdk/ads2/InterstitialAd.h"
#include "services/adsdk/ads2/RewardedVideoAd.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/hub/Services.h"
#include "services/settings/Settings.h"

namespace ads2 = bl::svc::ads2;
using bl::svc::GAAdAction;
using bl::svc::GAAdType;

namespace {

// The text is formatted only when logging is enabled, but the arguments are evaluated either way,
// so they must have no side effects.
template <class... A> void AdLog(fmt::format_string<A...> f, A&&... a) {
    if (Logger::Enable) Logger::Log(fmt::format(f, std::forward<A>(a)...));
}

void AdEvent(GAAdAction action, GAAdType type, std::string_view placement) {
    if (bl::svc::Services::Started())
        bl::svc::Services::Analytics().AddAdEvent(action, type, "fb ad", placement);
}

// Seconds to pause between load steps in Init, so that the loads are spread out instead of
// starting together.
float RandomWait() {
    return bl::Random::Range(1.0f, 2.5f);
}

// Finds a placement by its ToString name. The loop relies on values running from 0 without gaps
// and on CarSkin being the last; a placement added after it is not found until the bound moves.
std::optional<AdPlacement> PlacementNamed(std::string_view name) {
    for (int i = 0; i <= int(AdPlacement::CarSkin); ++i)
        if (ToString(AdPlacement(i)) == name) return AdPlacement(i);
    return std::nullopt;
}

// Accepts null and non-objects, so calls can be nested: a level missing anywhere in the path ends
// as nullptr instead of an exception.
const nlohmann::json* Child(const nlohmann::json* node, const char* key) {
    if (!node || !node->is_object()) return nullptr;
    auto it = node->find(key);
    return it == node->end() ? nullptr : &*it;
}

// Anything that is not a non-empty string is dropped, which moves later ids down: of "a", "" and
// "b", the last gets index 1. Mediation entries address units by these resulting positions.
std::vector<std::string> StringList(const nlohmann::json* node) {
    std::vector<std::string> out;
    if (!node || !node->is_array()) return out;
    for (const auto& v : *node)
        if (v.is_string() && !v.get_ref<const std::string&>().empty()) out.push_back(v.get<std::string>());
    return out;
}

} // namespace

FBAd::FBAd() = default;

// The ad objects go with their owners; Release is the controller's explicit call.
FBAd::~FBAd() = default;

void FBAd::InitSdkParams() {
    // The accounts are set up on Android only; the other platform's block is empty.
    const auto& json = bl::svc::Settings::Group("ads").Json();
    const nlohmann::json* block = Child(Child(&json, "second"), std::string(SettingsPlatform()).c_str());
    id_banners = StringList(Child(block, "banner"));
    id_interstitials = StringList(Child(block, "interstitial"));
    // Cleared because the loop below only adds: a placement with an unknown name or without usable
    // ids gets no entry, and Init then skips it.
    rewardIds.clear();
    if (const auto* r = Child(block, "rewarded"); r && r->is_object()) {
        for (auto it = r->begin(); it != r->end(); ++it) {
            auto placement = PlacementNamed(it.key());
            auto ids = StringList(&it.value());
            if (placement && !ids.empty()) rewardIds[*placement] = std::move(ids);
        }
    }
}

// Interstitials start loading at once, rewarded placements one after another with a random pause
// before each. With three configured placements the third starts after three pauses, between 3 and
// 7.5 seconds in.
bl::Task FBAd::Init() {
    m_host = Ads::Instance();
    InitInterstitial();
    LoadInterstitial();
    co_await bl::Seconds(RandomWait());
    // A copy, because the loop is suspended between placements and must not depend on the
    // controller's own vector staying unchanged meanwhile.
    std::vector<AdPlacement> placements;
    if (Ads* ads = Ads::Instance()) placements = ads->rewardedVideoPlacements;
    for (AdPlacement p : placements) {
        auto it = rewardIds.find(p);
        if (it == rewardIds.end()) continue;
        rewards[p] = InitRewardedVideoOne(p, it->second);
        co_await bl::Seconds(RandomWait());
    }
}

// An index out of range or a placement without ids gives an empty string. The failure paths rely
// on this, as they ask for an id to log even when the index was the reason for failing.
std::string FBAd::GetPlacementId(AdPlacement placement, int idx) const {
    const std::vector<std::string>* ids = nullptr;
    if (placement == AdPlacement::Banner) {
        ids = &id_banners;
    } else if (placement == AdPlacement::Interstitial) {
        ids = &id_interstitials;
    } else if (auto it = rewardIds.find(placement); it != rewardIds.end()) {
        ids = &it->second;
    }
    if (!ids || idx < 0 || idx >= int(ids->size())) return {};
    return (*ids)[std::size_t(idx)];
}

// Prefers the controller that runs the task, so the watchdog lives on the same object as the
// task's own steps. With no controller at all the routine is not started.
void FBAd::StartOnController(const AdTaskPtr& task, bl::Task routine) {
    Ads* controller = task ? task->Controller() : nullptr;
    if (!controller) controller = Ads::Instance();
    if (controller) controller->StartTask(std::move(routine));
}

// ---------------------------------------------------------------- interstitials

void FBAd::InitInterstitial() {
    // Also used by ShowWatchdog to replace ads already in use, so the old objects are disposed
    // first and m_shownInterstitial, which points into them, is cleared.
    for (auto& ad : interstitialAds)
        if (ad) ad->Dispose();
    interstitialAds.clear();
    m_shownInterstitial = nullptr;
    for (const auto& id : id_interstitials) {
        auto ad = std::make_unique<ads2::InterstitialAd>(id);
        ad->Register(m_host);
        // The handlers capture the plain pointer: they are registered on the ad itself, and the
        // unique_ptr moves into the list without moving the object.
        ads2::InterstitialAd* p = ad.get();
        p->OnLoaded.Add([p] {
            AdLog("Interstitial ad loaded.");
            AdEvent(GAAdAction::Loaded, GAAdType::Interstitial, p->PlacementId());
        });
        p->OnFailed.Add(
            [](const std::string& error) { AdLog("Interstitial ad failed to load with error: {}", error); });
        p->OnImpression.Add([this, p] {
            // An impression is the proof that the ad really opened; ShowWatchdog leaves the
            // request alone once this is set.
            if (p == m_shownInterstitial) m_interstitialOpened = true;
            AdLog("Interstitial ad logged impression.");
        });
        p->OnClicked.Add([p] {
            AdLog("Interstitial ad clicked.");
            AdEvent(GAAdAction::Clicked, GAAdType::Interstitial, p->PlacementId());
        });
        p->OnClosed.Add([this, p] {
            AdLog("Interstitial ad closed.");
            // Only the ad shown for the waiting request may complete it. The task is moved out and
            // the members cleared before the report, so the adapter is already free for another
            // request.
            if (m_interstitialTask && p == m_shownInterstitial) {
                AdTaskPtr task = std::move(m_interstitialTask);
                m_interstitialTask.reset();
                m_shownInterstitial = nullptr;
                task->OnAdCompletedSuccess(::Advertiser::FBAd);
            }
            LoadInterstitial();
        });
        interstitialAds.push_back(std::move(ad));
    }
}

void FBAd::LoadInterstitial() {
    for (auto& ad : interstitialAds) {
        // A failed load is not retried by its handler; the next call here, after a close or a
        // failed show, picks it up.
        if (!ad || ad->IsValid()) continue;
        // One that is loading or on screen is not valid either, but must be left alone.
        const auto state = bl::svc::ads::Sandbox::State(ad->SandboxId());
        if (state == bl::svc::ads::AdState::Loading || state == bl::svc::ads::AdState::Showing) continue;
        AdEvent(GAAdAction::Request, GAAdType::Interstitial, ad->PlacementId());
        ad->LoadAd();
    }
}

bool FBAd::ShowInterstitial(const AdTaskPtr& task, int idIdx) {
    if (IsServing(m_interstitialTask, task)) return PassOnWhileServing(task, AdType::Interstitial);
    m_interstitialTask = task;
    m_shownInterstitial = nullptr;
    if (idIdx >= 0 && idIdx < int(interstitialAds.size()) && interstitialAds[std::size_t(idIdx)] &&
        interstitialAds[std::size_t(idIdx)]->IsValid()) {
        ads2::InterstitialAd* ad = interstitialAds[std::size_t(idIdx)].get();
        // Set before Show, so that an event raised during the call already matches this ad;
        // resetting the opened flag afterwards could wipe out such an impression.
        m_shownInterstitial = ad;
        m_interstitialOpened = false;
        if (ad->Show()) {
            AdEvent(GAAdAction::Show, GAAdType::Interstitial,
                    GetPlacementId(AdPlacement::Interstitial, idIdx));
            AdLog("ShowInterstitial-done:{}_{}", ToString(::Advertiser::FBAd), idIdx);
            // The new serial retires older watchdogs of this kind: once a show takes serial 5, the
            // one holding 4 ends without acting.
            StartOnController(
                task, ShowWatchdog(task, AdType::Interstitial, ++m_showSerials[int(AdType::Interstitial)]));
            return true;
        }
        m_shownInterstitial = nullptr; // the network refused it (another ad is on screen)
    }
    // Nothing was shown: start loads for units that are neither ready nor busy, so a later request
    // may find one, and let the task try the next entry.
    LoadInterstitial();
    AdEvent(GAAdAction::FailedShow, GAAdType::Interstitial, GetPlacementId(AdPlacement::Interstitial, idIdx));
    m_interstitialTask.reset();
    if (task) task->ReqNextAd();
    return false;
}

// ---------------------------------------------------------------- rewarded videos

AdTaskPtr FBAd::TakeRewardedTask(const ads2::RewardedVideoAd* ad) {
    // Hands the waiting task to the first event that claims it. Completion, success and close can
    // all arrive for one video; the later ones get nullptr and report nothing.
    if (!m_rewardedTask || ad != m_shownRewarded) return nullptr;
    AdTaskPtr task = std::move(m_rewardedTask);
    m_rewardedTask.reset();
    m_shownRewarded = nullptr;
    return task;
}

// Creates one video per id, in the order of ids, and starts its load. The position in the result
// is the idIdx that ShowRewardedVideo uses.
std::vector<std::unique_ptr<ads2::RewardedVideoAd>>
FBAd::InitRewardedVideoOne(AdPlacement, const std::vector<std::string>& ids) {
    std::vector<std::unique_ptr<ads2::RewardedVideoAd>> videos;
    for (const auto& id : ids) {
        auto ad = std::make_unique<ads2::RewardedVideoAd>(id);
        ad->Register(m_host);
        ads2::RewardedVideoAd* p = ad.get();
        p->OnLoaded.Add([p] {
            AdLog("RewardedVideo ad loaded.");
            AdEvent(GAAdAction::Loaded, GAAdType::RewardedVideo, p->PlacementId());
        });
        p->OnFailed.Add(
            [](const std::string& error) { AdLog("RewardedVideo ad failed to load with error: {}", error); });
        p->OnImpression.Add([this, p] {
            if (p == m_shownRewarded) m_rewardedOpened = true;
            AdLog("RewardedVideo ad logged impression.");
        });
        p->OnClicked.Add([p] {
            AdLog("RewardedVideo ad clicked.");
            AdEvent(GAAdAction::Clicked, GAAdType::RewardedVideo, p->PlacementId());
        });
        // The reward counts only for the video on screen for the waiting request.
        p->OnComplete.Add([this, p] {
            // Without an impression the task is left in place, and the close handler then reports
            // it without a reward.
            if (m_rewardedOpened)
                if (AdTaskPtr task = TakeRewardedTask(p))
                    task->OnAdCompletedSuccess(true, ::Advertiser::FBAd);
            AdLog("RewardedVideo ad complete.");
        });
        p->OnSucceeded.Add([this, p] {
            if (m_rewardedOpened)
                if (AdTaskPtr task = TakeRewardedTask(p))
                    task->OnAdCompletedSuccess(true, ::Advertiser::FBAd);
            AdEvent(GAAdAction::RewardReceived, GAAdType::RewardedVideo, p->PlacementId());
            AdLog("RewardedVideo ad Succeed.");
        });
        p->OnClosed.Add([this, p] {
            // The task is still here only if no reward was reported before the close, so the
            // request ends as served but unrewarded. After a reward this does nothing and only the
            // reload follows.
            if (AdTaskPtr task = TakeRewardedTask(p)) task->OnAdCompletedSuccess(false, ::Advertiser::FBAd);
            AdLog("RewardedVideo ad closed.");
            p->LoadAd();
            AdEvent(GAAdAction::Request, GAAdType::RewardedVideo, p->PlacementId());
        });
        // Started after the handlers are attached, so that no outcome of the load can be missed.
        p->LoadAd();
        AdEvent(GAAdAction::Request, GAAdType::RewardedVideo, p->PlacementId());
        videos.push_back(std::move(ad));
    }
    return videos;
}

bool FBAd::ShowRewardedVideo(const AdTaskPtr& task, int idIdx) {
    if (IsServing(m_rewardedTask, task)) return PassOnWhileServing(task, AdType::RewardedVideo);
    m_rewardedTask = task;
    m_shownRewarded = nullptr;
    // The placement selects the set of videos; a missing task falls back to SkipReward.
    const AdPlacement placement = task ? task->Placement : AdPlacement::SkipReward;
    auto it = rewards.find(placement);
    if (it != rewards.end() && idIdx >= 0 && idIdx < int(it->second.size()) &&
        it->second[std::size_t(idIdx)]) {
        ads2::RewardedVideoAd* ad = it->second[std::size_t(idIdx)].get();
        if (ad->IsValid()) {
            m_shownRewarded = ad;
            m_rewardedOpened = false;
            if (ad->Show()) {
                AdEvent(GAAdAction::Show, GAAdType::RewardedVideo, ad->PlacementId());
                AdLog("ShowRewardedVideo-done:{}_{}", ToString(::Advertiser::FBAd), idIdx);
                StartOnController(task, ShowWatchdog(task, AdType::RewardedVideo,
                                                     ++m_showSerials[int(AdType::RewardedVideo)]));
                return true;
            }
            m_shownRewarded = nullptr;
        } else {
            // The failure handler does not reload, so a request that finds the video unready
            // starts the next load. One that is loading or on screen is left alone.
            const auto state = bl::svc::ads::Sandbox::State(ad->SandboxId());
            if (state != bl::svc::ads::AdState::Loading && state != bl::svc::ads::AdState::Showing) {
                ad->LoadAd();
                AdEvent(GAAdAction::Request, GAAdType::RewardedVideo, ad->PlacementId());
            }
        }
    }
    AdEvent(GAAdAction::FailedShow, GAAdType::RewardedVideo, GetPlacementId(placement, idIdx));
    m_rewardedTask.reset();
    if (task) task->ReqNextAd();
    return false;
}

// True as soon as one unit of the placement is ready, whichever it is, whereas ShowRewardedVideo
// tries only the unit at idIdx.
bool FBAd::IsRewardedVideoReady(AdPlacement placement) {
    auto it = rewards.find(placement);
    if (it == rewards.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [](const auto& ad) { return ad && ad->IsValid(); });
}

// ---------------------------------------------------------------- watchdogs

bl::Task FBAd::ShowWatchdog(AdTaskPtr task, AdType kind, std::uint64_t serial) {
    // Guards against a show that was accepted but never opens, which would otherwise leave the
    // task waiting. It counts real time, not game time.
    co_await bl::RealSeconds(ShowAnswerTimeout);
    if (serial != m_showSerials[int(kind)]) co_return;
    if (kind == AdType::Interstitial) {
        // Acts only if the same task still waits on an ad that has not opened; a request that was
        // answered or replaced meanwhile is left alone.
        if (m_interstitialTask != task || !m_shownInterstitial || m_interstitialOpened) co_return;
        bl::Log::Warn("fb ad: the shown interstitial did not open; trying the next network");
        m_interstitialTask.reset();
        InitInterstitial(); // fresh objects in place of the silent one and its siblings
        LoadInterstitial();
    } else {
        if (m_rewardedTask != task || !m_shownRewarded || m_rewardedOpened) co_return;
        bl::Log::Warn("fb ad: the shown rewarded video did not open; trying the next network");
        m_rewardedTask.reset();
        // Only the silent video is replaced, in its own slot, so its siblings keep their indexes
        // and whatever they have loaded. InitRewardedVideoOne already starts the new load.
        for (auto& [placement, videos] : rewards)
            for (auto& ad : videos)
                if (ad.get() == m_shownRewarded) {
                    std::string id = ad->PlacementId();
                    ad->Dispose();
                    auto fresh = InitRewardedVideoOne(placement, {id});
                    ad = std::move(fresh.front());
                }
        m_shownRewarded = nullptr;
    }
    task->ReqNextAd();
}

// Moves the request on when the load brings neither success nor failure in time. Comparing the
// task is enough without a serial, since every request has a task of its own.
bl::Task FBAd::BannerWatchdog(AdTaskPtr task) {
    co_await bl::RealSeconds(LoadAnswerTimeout);
    if (!m_bannerTask || m_bannerTask != task) co_return;
    bl::Log::Warn("fb ad: the banner did not load; trying the next network");
    m_bannerTask.reset();
    task->ReqNextAd();
}

// ---------------------------------------------------------------- banners

bool FBAd::ShowBanner(const AdTaskPtr& task, int idIdx) {
    if (IsServing(m_bannerTask, task)) { // a banner is loading for an earlier request
        EndWhileServing(task, AdType::Banner);
        return true;
    }
    if (id_banners.empty()) {
        if (task) task->ReqNextAd();
        return false;
    }
    m_bannerTask = task;
    // Old views are disposed before the new one is made, so two banners are not kept side by side.
    HideBanner();
    // An index outside the list is clamped rather than refused: with two ids, 5 becomes 1 and -1
    // becomes 0.
    const int index = std::max(0, std::min(idIdx, int(id_banners.size()) - 1));
    if (int(banners.size()) < index + 1) banners.resize(std::size_t(index) + 1);
    auto view =
        std::make_unique<ads2::AdView>(id_banners[std::size_t(index)], ads2::AdViewSize::StandardHeight50);
    view->Register(m_host);
    ads2::AdView* p = view.get();
    p->OnLoaded.Add([this, p, index] {
        AdLog("FacebookBannerAd view loaded.");
        if (UIBanner* panel = UIBanner::Instance()) panel->ResetSize(35);
        // The banner may have been hidden while it loaded. It then stays off screen, but the
        // request still counts as served.
        if (Ads::CanShowBanner) p->Show(ads2::AdPosition::Bottom);
        // Empty when the request was already answered, for instance by the watchdog; the handler
        // then reports to nobody.
        if (m_bannerTask) {
            AdTaskPtr t = std::move(m_bannerTask);
            m_bannerTask.reset();
            t->OnAdCompletedSuccess(::Advertiser::FBAd);
        }
        AdEvent(GAAdAction::Loaded, GAAdType::Banner, p->PlacementId());
        AdEvent(GAAdAction::Show, GAAdType::Banner, p->PlacementId());
        AdLog("ShowBanner-done:{}_{}", ToString(::Advertiser::FBAd), index);
    });
    p->OnFailed.Add([this, p](const std::string& error) {
        AdLog("Ad view failed to load with error: {}", error);
        if (m_bannerTask) {
            AdTaskPtr t = std::move(m_bannerTask);
            m_bannerTask.reset();
            t->ReqNextAd();
        }
        if (!Ads::LimitBannerEvent) AdEvent(GAAdAction::FailedShow, GAAdType::Banner, p->PlacementId());
    });
    p->OnImpression.Add([] { AdLog("Ad view logged impression."); });
    p->OnClicked.Add([p] {
        AdLog("Ad view clicked.");
        AdEvent(GAAdAction::Clicked, GAAdType::Banner, p->PlacementId());
    });
    banners[std::size_t(index)] = std::move(view);
    p->LoadAd();
    // If the load has already been answered by now, m_bannerTask no longer holds this task and the
    // watchdog ends without effect.
    if (task) StartOnController(task, BannerWatchdog(task));
    return true;
}

// Hiding destroys the views, so the next ShowBanner has to load a new one. m_bannerTask is left
// alone because ShowBanner sets it just before calling this; a request whose view goes unanswered
// is passed on by BannerWatchdog.
void FBAd::HideBanner() {
    for (auto& view : banners) {
        if (view) view->Dispose();
        view.reset();
    }
}

void FBAd::Release() {
    HideBanner();
    for (auto& ad : interstitialAds)
        if (ad) ad->Dispose();
    interstitialAds.clear();
    for (auto& [placement, videos] : rewards)
        for (auto& ad : videos)
            if (ad) ad->Dispose();
    rewards.clear();
    // These point into the lists just cleared. Being null, they also make a ShowWatchdog that is
    // still waiting end without touching the ads.
    m_shownInterstitial = nullptr;
    m_shownRewarded = nullptr;
    AdLog("FBAd was destroyed!");
}

/*
 * Serves banner, interstitial and rewarded video requests through one process-wide ad service that
 * reports back by placement id. A show method remembers the task and checks readiness; it then
 * either shows the ad and returns true, or asks for another load, forgets the task and passes it
 * on to the next network. After a show, the start notification only sets a flag. The finish
 * notification or a watchdog ends the request, and clearing the remembered task makes whichever
 * comes later leave it alone. InitSdkParams has to run before Init, which reads the ids it fills
 * in.
 */
#include "game/ads/PylonAd/PylonAd.h"

#include <optional>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/Logger.h"
#include "game/ads/UIBanner.h"
#include "services/adsdk/ads3/Advertisement.h"
#include "services/adsdk/ads3/Banner.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/hub/Services.h"
#include "services/settings/Settings.h"

namespace ads3 = bl::svc::ads3;
using bl::svc::GAAdAction;
using bl::svc::GAAdType;

namespace {

// The text is formatted only while logging is on, but the arguments are evaluated either way.
template <class... A> void AdLog(fmt::format_string<A...> f, A&&... a) {
    if (Logger::Enable) Logger::Log(fmt::format(f, std::forward<A>(a)...));
}

void AdEvent(GAAdAction action, GAAdType type, std::string_view placement) {
    if (bl::svc::Services::Started())
        bl::svc::Services::Analytics().AddAdEvent(action, type, "Pylon Ads", placement);
}

// The search stops at CarSkin, so a placement numbered after it would not be found by name.
std::optional<AdPlacement> PlacementNamed(std::string_view name) {
    for (int i = 0; i <= int(AdPlacement::CarSkin); ++i)
        if (ToString(AdPlacement(i)) == name) return AdPlacement(i);
    return std::nullopt;
}

} // namespace

PylonAd::PylonAd() = default;

PylonAd::~PylonAd() {
    // The service was given this object's address, so it must be withdrawn before the object goes.
    // On an unsupported platform Init returns before adding it, and there is nothing to remove.
    if (m_listening) ads3::Advertisement::RemoveListener(this);
}

void PylonAd::InitSdkParams() {
    const auto& s = bl::svc::Settings::Group("ads");
    gameId = s.String("third." + std::string(SettingsPlatform()) + ".game_id");
    placementId_banner = s.String("third.banner", "banner");
    placementId_video = s.String("third.video", "video");
    rewardIds = {{AdPlacement::SkipReward, "skip"},
                 {AdPlacement::Revive, "revival"},
                 {AdPlacement::Coin, "mcoin"},
                 {AdPlacement::CarSkin, "carskin"}};
    // Settings may replace single rewarded ids, keyed by placement name. An entry with an unknown
    // name or a value that is not a string is skipped, and the default id above stays.
    const auto& json = s.Json();
    auto third = json.find("third");
    if (third != json.end() && third->is_object()) {
        auto r = third->find("rewarded");
        if (r != third->end() && r->is_object()) {
            for (auto it = r->begin(); it != r->end(); ++it) {
                auto placement = PlacementNamed(it.key());
                if (placement && it.value().is_string())
                    rewardIds[*placement] = it.value().get<std::string>();
            }
        }
    }
}

bl::Task PylonAd::Init() {
    const bool supported = ads3::Advertisement::IsSupported();
    AdLog("Advertisement.isSupported: {}", supported);
    if (!supported) co_return;
    AdLog("{}", gameId);
    ads3::Advertisement::Initialize(gameId);
    ads3::Advertisement::AddListener(this);
    m_listening = true;
    ads3::Advertisement::Load(placementId_video);
    co_await bl::Seconds(bl::Random::Range(1.0f, 2.5f));
    for (const auto& [placement, id] : rewardIds)
        ads3::Advertisement::Load(id);
    AdLog("{}", ads3::Advertisement::IsInitialized());
}

std::string PylonAd::GetPlacementId(AdPlacement placement, int) const {
    if (placement == AdPlacement::Interstitial) return placementId_video;
    if (placement == AdPlacement::Banner) return placementId_banner;
    auto it = rewardIds.find(placement);
    return it == rewardIds.end() ? std::string() : it->second;
}

std::string PylonAd::GetPlacementId(AdPlacement placement) const {
    auto it = rewardIds.find(placement);
    if (it != rewardIds.end()) return it->second;
    // The map is ordered by placement, so the fallback is the entry with the lowest enum value,
    // not the first one written in the settings.
    return rewardIds.empty() ? std::string() : rewardIds.begin()->second;
}

bool PylonAd::IsRewardPlacementId(const std::string& placementId) const {
    for (const auto& [placement, id] : rewardIds)
        if (id == placementId) return true;
    return false;
}

// The routine runs on the task's own controller, or on the current Ads instance when the task has
// none. With neither, the routine is dropped and no timeout guards the show.
void PylonAd::StartOnController(const AdTaskPtr& task, bl::Task routine) {
    Ads* controller = task ? task->Controller() : nullptr;
    if (!controller) controller = Ads::Instance();
    if (controller) controller->StartTask(std::move(routine));
}

// The network reloads a placement only after a show has finished; one whose load
// failed would otherwise stay unavailable for the rest of the run. A load of a
// placement that is loading, loaded or on screen changes nothing.
void PylonAd::LoadAgain(const std::string& placementId) {
    if (!placementId.empty() && ads3::Advertisement::IsInitialized()) ads3::Advertisement::Load(placementId);
}

// ---------------------------------------------------------------- banners

bool PylonAd::ShowBanner(const AdTaskPtr& task, int idIdx) {
    if (IsServing(m_bannerTask, task)) { // a banner is on its way for an earlier request
        EndWhileServing(task, AdType::Banner);
        return true;
    }
    m_bannerTask = task;
    if (!ads3::Advertisement::IsReady(placementId_banner)) {
        if (Ads::DEBUG) AdEvent(GAAdAction::FailedShow, GAAdType::Banner, placementId_banner);
        LoadAgain(placementId_banner);
        // Forgotten before it is passed on, so a request that comes back here during ReqNextAd is
        // not wiped afterwards.
        m_bannerTask.reset();
        if (task) task->ReqNextAd();
        return false;
    }
    ads3::Banner::SetPosition(ads3::BannerPosition::BottomCenter);
    ads3::Banner::Show(placementId_banner);
    AdEvent(GAAdAction::Show, GAAdType::Banner, placementId_banner);
    // The 35 has no effect: ResetSize(int) ignores its argument and works the height out from the
    // device scale.
    if (UIBanner* panel = UIBanner::Instance()) panel->ResetSize(35);
    AdLog("ShowBanner-done:{}_{}", ToString(::Advertiser::PylonAd), idIdx);
    if (task) StartOnController(task, BannerWatchdog(task));
    return true;
}

void PylonAd::HideBanner() {
    ads3::Banner::Hide(false);
}

// ---------------------------------------------------------------- full-screen ads

bool PylonAd::ShowInterstitial(const AdTaskPtr& task, int idIdx) {
    if (IsServing(m_interstitialTask, task)) return PassOnWhileServing(task, AdType::Interstitial);
    m_interstitialTask = task;
    // Until Show is really called, start and finish notifications for the video placement must not
    // count for this task.
    m_interstitialShown = false;
    const bool ready = ads3::Advertisement::IsReady(placementId_video);
    AdLog("[ShowInterstitial] Advertisement.IsReady: {}", ready);
    if (!ready) {
        AdEvent(GAAdAction::FailedShow, GAAdType::Interstitial, placementId_video);
        LoadAgain(placementId_video);
        m_interstitialTask.reset();
        if (task) task->ReqNextAd();
        return false;
    }
    // Both flags are set before Show, so a notification delivered during that call is already
    // matched to this request.
    m_interstitialShown = true;
    m_interstitialStarted = false;
    ads3::Advertisement::Show(placementId_video);
    AdLog("videoId show ----------------------- ");
    AdEvent(GAAdAction::Show, GAAdType::Interstitial, placementId_video);
    AdLog("ShowInterstitial-done:{}_{}", ToString(::Advertiser::PylonAd), idIdx);
    // The serial grows with each show, which lets the watchdog of an earlier show recognise that
    // it is out of date.
    StartOnController(task,
                      ShowWatchdog(task, AdType::Interstitial, ++m_showSerials[int(AdType::Interstitial)]));
    return true;
}

bool PylonAd::ShowRewardedVideo(const AdTaskPtr& task, int idIdx) {
    if (IsServing(m_rewardedTask, task)) return PassOnWhileServing(task, AdType::RewardedVideo);
    m_rewardedTask = task;
    // Cleared first, so leaving through the not-ready branch keeps no id that a late notification
    // could match.
    m_shownRewardedId.clear();
    // A request without a task uses the SkipReward id.
    const std::string id = GetPlacementId(task ? task->Placement : AdPlacement::SkipReward);
    const bool ready = !id.empty() && ads3::Advertisement::IsReady(id);
    AdLog("[ShowRewardedVideo] Advertisement.IsReady: {}", ready);
    if (!ready) {
        AdEvent(GAAdAction::FailedShow, GAAdType::RewardedVideo, id);
        LoadAgain(id);
        m_rewardedTask.reset();
        if (task) task->ReqNextAd();
        return false;
    }
    m_shownRewardedId = id;
    m_rewardedStarted = false;
    ads3::Advertisement::Show(id);
    AdLog("-------------------------------Show_PylonAd");
    AdEvent(GAAdAction::Show, GAAdType::RewardedVideo, id);
    AdLog("ShowRewardedVideo-done:{}_{}", ToString(::Advertiser::PylonAd), idIdx);
    StartOnController(task,
                      ShowWatchdog(task, AdType::RewardedVideo, ++m_showSerials[int(AdType::RewardedVideo)]));
    return true;
}

bool PylonAd::IsRewardedVideoReady(AdPlacement placement) {
    // The same lookup as in ShowRewardedVideo, fallback included, so the answer is about the very
    // id that would be shown.
    const std::string id = GetPlacementId(placement);
    return !id.empty() && ads3::Advertisement::IsReady(id);
}

// The start flag has two uses: it stops the watchdog from passing the task on, and for a rewarded
// video it is required before a finished show counts as seen.
void PylonAd::OnPylonAdsDidStart(const std::string& placementId) {
    if (placementId == placementId_video && m_interstitialShown) m_interstitialStarted = true;
    if (!m_shownRewardedId.empty() && placementId == m_shownRewardedId) m_rewardedStarted = true;
}

// The placement id picks the branch, with banner tested first, then rewarded, then interstitial;
// an id used for two kinds is handled as the earlier one. In each branch the task is moved out of
// its member before it is reported on, so a new request made from inside that report can store its
// own task.
void PylonAd::OnPylonAdsDidFinish(const std::string& placementId, ShowResult result) {
    if (placementId == placementId_banner) {
        if (!m_bannerTask) return;
        AdTaskPtr task = std::move(m_bannerTask);
        m_bannerTask.reset();
        if (result == ShowResult::Failed)
            task->ReqNextAd();
        else
            task->OnAdCompletedSuccess(::Advertiser::PylonAd);
        return;
    }
    if (IsRewardPlacementId(placementId)) {
        AdTaskPtr task;
        bool started = false;
        // A notification for a rewarded placement other than the shown one leaves the waiting task
        // untouched, but its placement is still loaded again below.
        if (m_rewardedTask && placementId == m_shownRewardedId) {
            task = std::move(m_rewardedTask);
            m_rewardedTask.reset();
            m_shownRewardedId.clear();
            started = m_rewardedStarted;
        }
        switch (result) {
        case ShowResult::Failed:
            bl::Log::Error("Video failed to show");
            if (task) task->ReqNextAd();
            break;
        case ShowResult::Skipped:
            bl::Log::Warn("Video was skipped - Do NOT reward the player");
            // A skipped video still ends the request, only without a reward; the next network is
            // asked only after a failure.
            if (task) task->OnAdCompletedSuccess(false, ::Advertiser::PylonAd);
            break;
        case ShowResult::Finished:
            AdLog("Video completed - Offer a reward to the player");
            // Finished without having started is out of order: the video was not seen.
            if (task) task->OnAdCompletedSuccess(started, ::Advertiser::PylonAd);
            AdEvent(GAAdAction::RewardReceived, GAAdType::RewardedVideo, placementId);
            break;
        }
        ads3::Advertisement::Load(placementId);
        return;
    }
    if (placementId == placementId_video) {
        if (m_interstitialTask && m_interstitialShown) {
            AdTaskPtr task = std::move(m_interstitialTask);
            m_interstitialTask.reset();
            m_interstitialShown = false;
            // Skipping an interstitial counts as completing it, since there is no reward to
            // withhold.
            if (result == ShowResult::Failed)
                task->ReqNextAd();
            else
                task->OnAdCompletedSuccess(::Advertiser::PylonAd);
        }
        ads3::Advertisement::Load(placementId_video);
    }
}

// ---------------------------------------------------------------- watchdogs

bl::Task PylonAd::ShowWatchdog(AdTaskPtr task, AdType kind, std::uint64_t serial) {
    co_await bl::RealSeconds(ShowAnswerTimeout);
    // The task alone cannot tell two shows of the same task apart. If show 1 is followed by show 2
    // within the timeout, the first watchdog wakes with serial 1, finds 2 and leaves the newer
    // show to its own watchdog.
    if (serial != m_showSerials[int(kind)]) co_return;
    if (kind == AdType::Interstitial) {
        // Any of these means the show was already answered, replaced or started, and a started ad
        // may run as long as it likes.
        if (m_interstitialTask != task || !m_interstitialShown || m_interstitialStarted) co_return;
        m_interstitialTask.reset();
        m_interstitialShown = false;
    } else {
        if (m_rewardedTask != task || m_shownRewardedId.empty() || m_rewardedStarted) co_return;
        m_rewardedTask.reset();
        m_shownRewardedId.clear();
    }
    bl::Log::Warn(fmt::format("Pylon Ads: the shown {} did not start within {} s; trying the next network",
                              ToString(kind), ShowAnswerTimeout));
    task->ReqNextAd();
}

bl::Task PylonAd::BannerWatchdog(AdTaskPtr task) {
    co_await bl::RealSeconds(LoadAnswerTimeout);
    // The finish notification for the banner placement clears m_bannerTask, so a task still held
    // here has had no answer.
    if (!m_bannerTask || m_bannerTask != task) co_return;
    bl::Log::Warn("Pylon Ads: the banner did not appear; trying the next network");
    m_bannerTask.reset();
    task->ReqNextAd();
}

/*
 * Keeps one medium-rectangle banner view that is loaded ahead of time and hidden between shows.
 * RequestBanner builds the view and hooks its events; m_loaded then follows the load result, while
 * m_show records whether the banner is wanted on screen. ShowBanner either shows a loaded view and
 * reports success on the task, or starts a new load and passes the task to the next entry. Init
 * has to set the unit id first, because without one no view is created.
 */
#include "game/ads/AdMob/Admob_BigBanner.h"

#include <spdlog/fmt/fmt.h>

#include "engine/core/Log.h"
#include "game/ads/AdTask.h"
#include "game/ads/Ads.h"
#include "game/ads/Logger.h"
#include "services/adsdk/ads1/BannerView.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/hub/Services.h"

namespace ads1 = bl::svc::ads1;
using bl::svc::GAAdAction;
using bl::svc::GAAdType;

namespace {

constexpr const char* kPlacement = "BigBanner";

// Drops the event while the services are not started, so Analytics() is reached only once they
// are.
void BannerEvent(GAAdAction action) {
    if (bl::svc::Services::Started())
        bl::svc::Services::Analytics().AddAdEvent(action, GAAdType::Banner, "admob", kPlacement);
}

} // namespace

Admob_BigBanner::Admob_BigBanner() = default;

Admob_BigBanner::~Admob_BigBanner() {
    Release();
}

void Admob_BigBanner::Init(AdMob* ad, const std::string& id) {
    admob = ad;
    unitid_banner = id;
    m_loaded = false;
    m_show = false;
}

void Admob_BigBanner::RequestBanner() {
    if (unitid_banner.empty()) return;
    bl::Log::Info("RequestBanner Big");
    // The old view gets Destroy before the pointer is replaced, and m_loaded is cleared below
    // because the new view has loaded nothing yet.
    if (bannerView) bannerView->Destroy();
    bannerView = std::make_unique<ads1::BannerView>(unitid_banner, ads1::AdSize::MediumRectangle(),
                                                    ads1::AdPosition::Bottom);
    m_loaded = false;
    bannerView->OnAdLoaded.Add([this] { HandleAdLoaded(); });
    bannerView->OnAdFailedToLoad.Add([this](const std::string& m) { HandleFailedToReceiveAd(m); });
    bannerView->OnAdOpening.Add([this] { HandleAdOpened(); });
    bannerView->OnAdClosed.Add([this] { HandleAdClosed(); });
    bannerView->OnAdLeavingApplication.Add([this] { HandleAdLeavingApplication(); });
    bannerView->LoadAd({});
    // The load goes on while the view is hidden; HandleAdLoaded hides it again unless m_show has
    // been set.
    bannerView->Hide();
}

void Admob_BigBanner::HandleAdLoaded() {
    m_loaded = true;
    bl::Log::Info("HandleAdLoaded event received");
    if (Logger::Enable) Logger::Log("ShowBanner-done:BigBanner");
    if (!m_show && bannerView) bannerView->Hide();
    if (Logger::Enable) Logger::Log("admob-showbanner");
    BannerEvent(GAAdAction::Loaded);
    BannerEvent(GAAdAction::Show);
}

void Admob_BigBanner::HandleFailedToReceiveAd(const std::string& message) {
    bl::Log::Info("HandleFailedToReceiveAd event received with message: " + message);
    if (!Ads::LimitBannerEvent) BannerEvent(GAAdAction::FailedShow);
    m_loaded = false;
    bl::Log::Info("HandleFailedToReceiveAd event received with message: " + message);
}

void Admob_BigBanner::HandleAdOpened() {
    bl::Log::Info("HandleAdOpened event received");
    BannerEvent(GAAdAction::Clicked);
}

void Admob_BigBanner::HandleAdClosed() {
    bl::Log::Info("HandleAdClosed event received");
}

void Admob_BigBanner::HandleAdLeavingApplication() {
    bl::Log::Info("HandleAdLeavingApplication event received");
}

bool Admob_BigBanner::ShowBanner(const AdTaskPtr& task) {
    bl::Log::Info("ShowBanner Big");
    // Cleared first so that, when nothing is loaded, the load started below stays hidden on
    // arrival: this task has moved on by then, and the ad serves a later call.
    m_show = false;
    if (bannerView) {
        bannerView->Hide();
        if (m_loaded) {
            m_show = true;
            bannerView->Show();
            if (task) task->OnAdCompletedSuccess(::Advertiser::AdMob);
            return true;
        }
    }
    RequestBanner();
    if (task) task->ReqNextAd();
    return false;
}

void Admob_BigBanner::HideBanner() {
    m_show = false;
    if (bannerView) bannerView->Hide();
}

bool Admob_BigBanner::IsReady() {
    bl::Log::Info(fmt::format("{}   {}", bannerView ? bannerView->UnitId() : std::string("null"), m_loaded));
    return bannerView && m_loaded;
}

// Also run by the destructor; after an earlier Release the pointer is null and nothing is left to
// destroy.
void Admob_BigBanner::Release() {
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
    m_loaded = false;
}

#include "game/ads/AdTask.h"

#include <exception>
#include <string>

#include "game/ads/AdBase.h"
#include "game/ads/Ads.h"
#include "game/ads/Logger.h"

AdTask::AdTask(::AdType type, AdShowListPtr lst, AdCallback cb, Ads* controller)
    : AdType(type), Callback(std::move(cb)), AdList(std::move(lst)),
      m_controller(controller ? controller : Ads::Instance()) {}

void AdTask::ReqNextAd() {
    Ads* controller = m_controller.Get();
    if (!controller) {
        // Without a controller nothing can step the task; say so instead of hanging silently.
        Logger::LogWarning("AdTask: no controller to run on");
        return;
    }
    controller->StartTask(StepRoutine(shared_from_this()));
}

void AdTask::OnAdCompletedSuccess(Advertiser ad) {
    OnFinished(true, false, ad);
}

void AdTask::OnAdCompletedSuccess(bool isRewarded, Advertiser ad) {
    OnFinished(true, isRewarded, ad);
}

void AdTask::OnFinished(bool isReqSucc, bool isRewarded, Advertiser ad) {
    if (m_finished) return;
    // Set during the call itself, so a second report in the same frame is already ignored.
    m_finished = true;
    Ads* controller = m_controller.Get();
    if (!controller) {
        Logger::LogWarning("AdTask: no controller to report on");
        return;
    }
    controller->StartTask(ReportRoutine(shared_from_this(), isReqSucc, isRewarded, ad));
}

void AdTask::CallAdapter() {
    AdBase* adapter = Current ? Current->AdBase : nullptr;
    if (!adapter) {
        // An entry without a network cannot serve; treat it as one that passed.
        ReqNextAd();
        return;
    }
    const AdTaskPtr self = shared_from_this();
    const int idIdx = Current->IdIdx;
    switch (AdType) {
    case ::AdType::Banner:
        adapter->ShowBanner(self, idIdx);
        break;
    case ::AdType::BigBanner:
        adapter->ShowBigBanner(self);
        break;
    case ::AdType::Interstitial:
        adapter->ShowInterstitial(self, idIdx);
        break;
    case ::AdType::RewardedVideo:
        adapter->ShowRewardedVideo(self, idIdx);
        break;
    case ::AdType::RewardedInterstitial:
        adapter->ShowRewardedInterstitialAd(self, idIdx);
        break;
    }
}

bl::Task AdTask::StepRoutine(AdTaskPtr self) {
    co_await bl::NextFrame();
    ++CurrentAdIdx;
    const int count = AdList ? static_cast<int>(AdList->size()) : 0;
    if (CurrentAdIdx < count) {
        Current = (*AdList)[static_cast<std::size_t>(CurrentAdIdx)];
        CallAdapter();
        co_await bl::NextFrame();
        co_return;
    }
    OnFinished(false, false, Advertiser::AdMob);
}

bl::Task AdTask::ReportRoutine(AdTaskPtr self, bool isReqSucc, bool isRewarded, Advertiser ad) {
    co_await bl::NextFrame();
    if (Ads* controller = m_controller.Get()) controller->OnTaskCompleted(this);
    if (!Callback) {
        Logger::LogWarning("AdTask: the request has no callback");
    } else {
        // The callback is the caller's code: whatever it throws stops here, after the
        // task has already left the controller's list.
        try {
            AdCallback cb = std::move(Callback);
            Callback = nullptr;
            cb(isReqSucc, isRewarded, ad);
        } catch (const std::exception& e) {
            Logger::LogWarning(std::string("AdTask: callback failed: ") + e.what());
        } catch (...) {
            Logger::LogWarning("AdTask: callback failed");
        }
    }
    co_await bl::NextFrame();
}

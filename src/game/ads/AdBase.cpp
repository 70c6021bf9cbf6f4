#include "game/ads/AdBase.h"

#include "game/ads/AdTask.h"

// A network that does not serve a kind hands the request straight to the next one.
bool AdBase::ShowBigBanner(const AdTaskPtr& task) {
    if (task) task->ReqNextAd();
    return false;
}

bool AdBase::ShowBanner(const AdTaskPtr& task, int) {
    if (task) task->ReqNextAd();
    return false;
}

bool AdBase::ShowInterstitial(const AdTaskPtr& task, int) {
    if (task) task->ReqNextAd();
    return false;
}

bool AdBase::ShowRewardedVideo(const AdTaskPtr& task, int) {
    if (task) task->ReqNextAd();
    return false;
}

bool AdBase::ShowRewardedInterstitialAd(const AdTaskPtr& task, int) {
    if (task) task->ReqNextAd();
    return false;
}

std::string_view AdBase::SettingsPlatform() {
#if defined(__ANDROID__)
    return "android";
#else
    return "ios";
#endif
}

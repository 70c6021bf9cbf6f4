/*
 * The default show calls answer for a kind the network lacks by passing the task on, and two
 * helpers answer a request that arrives while an earlier one is still being served. Both helpers
 * report on the incoming task alone and leave the held one untouched. A null task is accepted and
 * simply gets no report.
 */
#include "game/ads/AdBase.h"

#include <string>

#include "game/ads/AdTask.h"
#include "game/ads/Logger.h"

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

bool AdBase::IsServing(const AdTaskPtr& held, const AdTaskPtr& incoming) {
    // A finished task left in the slot does not block, and neither does the held task itself when
    // it comes back, as when the list names one network twice.
    return held && held != incoming && !held->IsFinished();
}

bool AdBase::PassOnWhileServing(const AdTaskPtr& task, AdType kind) const {
    if (Logger::Enable)
        Logger::Log(std::string(ToString(Advertiser())) + ": busy with an earlier " +
                    std::string(ToString(kind)) + " request; passing this one on");
    if (task) task->ReqNextAd();
    return false;
}

void AdBase::EndWhileServing(const AdTaskPtr& task, AdType kind) const {
    if (Logger::Enable)
        Logger::Log(std::string(ToString(Advertiser())) + ": busy with an earlier " +
                    std::string(ToString(kind)) + " request; this one ends");
    if (task) task->OnFinished(false, false, ::Advertiser::AdMob);
}

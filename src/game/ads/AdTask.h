#pragma once
// One ad request in flight. It walks its mediation list one entry per step, handing
// itself to each entry's adapter, until an adapter reports success or the list runs
// out, and then invokes the caller's callback exactly once. Every step runs as a
// task on the controller's object: each move to the next entry costs one frame and
// the callback comes one frame after the report, so a list of n entries that all
// pass the request on reports failure in frame n + 1 and calls back in frame n + 2.
//
// Tasks are created by Ads (which keeps them in flight) and driven by the adapters.
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/ads/AdTypes.h"

class Ads;

class AdTask : public std::enable_shared_from_this<AdTask> {
public:
    // `controller` runs the task's steps and is told when it ends; none means
    // Ads::Instance() at creation. Placement is set by the creator where it matters.
    AdTask(::AdType type, AdShowListPtr lst, AdCallback cb, Ads* controller = nullptr);
    AdTask(const AdTask&) = delete;
    AdTask& operator=(const AdTask&) = delete;

    std::shared_ptr<AdShow> Current; // the entry being tried
    ::AdType AdType;
    AdPlacement Placement = AdPlacement::Banner;
    AdCallback Callback;
    AdShowListPtr AdList;  // shared with the controller
    int CurrentAdIdx = -1; // position of Current in AdList; -1 before the first step
    // Set by an adapter when the user has earned the reward; the adapter passes it
    // on when it reports success.
    bool HasReward = false;

    // True once a final report has been accepted (set during the report call).
    bool IsFinished() const { return m_finished; }

    // Move on to the next entry, one frame from now. Does not look at IsFinished:
    // an adapter must not pass on a task it has already reported on.
    void ReqNextAd();
    // Reports (true, false, ad).
    void OnAdCompletedSuccess(Advertiser ad);
    // Reports (true, isRewarded, ad).
    void OnAdCompletedSuccess(bool isRewarded, Advertiser ad);
    // Reports the outcome; any report after the first is ignored.
    void OnFinished(bool isReqSucc, bool isRewarded, Advertiser ad);

    Ads* Controller() const { return m_controller.Get(); }

private:
    bl::Task StepRoutine(AdTaskPtr self);
    bl::Task ReportRoutine(AdTaskPtr self, bool isReqSucc, bool isRewarded, Advertiser ad);
    void CallAdapter();

    bl::Ref<Ads> m_controller;
    bool m_finished = false;
};

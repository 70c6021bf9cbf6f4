#include "game/analytics/GAWrapper.h"

#include <string>

#include "engine/core/GameObject.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/hub/Services.h"

namespace {

using bl::svc::GAProgressionStatus;
using bl::svc::GAResourceFlow;

// Events sent before the services start (tools, tests without a profile) are dropped.
bl::svc::GameAnalyticsClient* Client() {
    return bl::svc::Services::Started() ? &bl::svc::Services::Analytics() : nullptr;
}

void Design(const std::string& id) {
    if (auto* c = Client()) c->AddDesignEvent(id);
}

void Progression(GAProgressionStatus status, std::string_view p1, std::string_view p2,
                 std::string_view p3 = {}) {
    if (auto* c = Client()) c->AddProgressionEvent(status, p1, p2, p3);
}

void Progression(GAProgressionStatus status, std::string_view p1, std::string_view p2, std::string_view p3,
                 int score) {
    if (auto* c = Client()) c->AddProgressionEvent(status, p1, p2, p3, score);
}

std::string Num(int v) {
    return std::to_string(v);
}

} // namespace

void GAWrapper::Awake() {
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(gameObject());
    s_instance = bl::Ref<GAWrapper>(this);
}

void GAWrapper::OnDestroy() {
    if (s_instance.Get() == this) s_instance.Reset();
}

void GAWrapper::DE_Enter() {
    Design("homepage:enter");
}
void GAWrapper::DE_Shop() {
    Design("homepage:shop");
}

void GAWrapper::OnProgressionStart(int level) {
    Progression(GAProgressionStatus::Start, "game", "level", Num(level));
}
void GAWrapper::OnProgressionComplete(int level) {
    Progression(GAProgressionStatus::Complete, "game", "level", Num(level));
}
void GAWrapper::OnProgressionFailScore(int level) {
    Progression(GAProgressionStatus::Fail, "game", "level", Num(level));
}
void GAWrapper::PE_StartGameTimes(int level) {
    Progression(GAProgressionStatus::Start, "game", "times", Num(level));
}
void GAWrapper::PE_StartGamePeople(int level) {
    Progression(GAProgressionStatus::Start, "game", "people", Num(level));
}
void GAWrapper::PE_CompleteGamePeople(int level) {
    Progression(GAProgressionStatus::Complete, "game", "people", Num(level));
}
void GAWrapper::PE_FailGameTimes(int level) {
    Progression(GAProgressionStatus::Fail, "game", "times", Num(level));
}
void GAWrapper::PE_FailGamePeople(int level) {
    Progression(GAProgressionStatus::Fail, "game", "people", Num(level));
}
void GAWrapper::PE_CompleteReplaypageTimes(int level) {
    Progression(GAProgressionStatus::Complete, "replaypage", "times", Num(level));
}
void GAWrapper::PE_HeartHitTimes(int level) {
    Progression(GAProgressionStatus::Complete, "hitheart", "times", Num(level));
}
void GAWrapper::PE_ResetClick(int level) {
    Progression(GAProgressionStatus::Complete, "continuePage", "replay", Num(level));
}
void GAWrapper::PE_ResetClickCount(int level, int count) {
    Progression(GAProgressionStatus::Complete, "continuePage2", Num(count), Num(level));
}
void GAWrapper::PE_VideoReviveClick(bool video, int level) {
    Progression(GAProgressionStatus::Fail, "Continue_get", video ? "video" : "no", Num(level));
}
void GAWrapper::PE_VideoRevive(int level) {
    Progression(GAProgressionStatus::Fail, "revival_get", "rewardVideo", "people", level);
}
void GAWrapper::PE_SuccessPageInterstitialOnClickNext(int level) {
    Progression(GAProgressionStatus::Complete, "ReplayPage", "carry", Num(level));
}
void GAWrapper::PE_FailPageInterstitialOnClickRestart(int level) {
    Progression(GAProgressionStatus::Fail, "ReplayPage2", "replay", Num(level));
}

void GAWrapper::RE_VideRevive() {
    if (auto* c = Client()) c->AddResourceEvent(GAResourceFlow::Source, "life", 1, "Continue", "videoAd");
}

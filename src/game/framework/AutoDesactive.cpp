/*
 * Destroys the owning object from a timer, a clip event or its own deactivation. The timer runs
 * only once Init is called, while the other two routes do nothing unless their Dismiss flag is
 * set.
 */
#include "game/framework/AutoDesactive.h"

#include "engine/core/GameObject.h"

void AutoDesactive::Init() { StartTask(RemoveAfterDelay()); }

bl::Task AutoDesactive::RemoveAfterDelay() {
    if (IgnoreTimeScale) co_await bl::RealSeconds(Delay);
    else co_await bl::Seconds(Delay);
    bl::GameObject::Destroy(gameObject());
}

void AutoDesactive::Desactive() { gameObject()->SetActive(false); }

void AutoDesactive::OnAnimationPlayFinished(int) {
    if (DismissByAnimEvent) bl::GameObject::Destroy(gameObject());
}

void AutoDesactive::OnAnimationPlayFinished2(const std::string&) {
    if (DismissByAnimEvent) bl::GameObject::Destroy(gameObject());
}

void AutoDesactive::OnAnimationEvent(const bl::AnimationEventInfo& e) {
    if (e.functionName == "OnAnimationPlayFinished") OnAnimationPlayFinished(e.intParameter);
    else if (e.functionName == "OnAnimationPlayFinished2") OnAnimationPlayFinished2(std::string(e.stringParameter));
}

void AutoDesactive::OnDisable() {
    // Desactive leads here too, so with this flag set, hiding the object also destroys it.
    if (DismissWhenInvisible) bl::GameObject::Destroy(gameObject());
}

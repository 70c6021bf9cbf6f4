/*
 * Finds the clip events that a step of play time passed over and hands each one to the object's
 * receivers, then to the signal's listeners. A handler may destroy or switch off the object, so
 * both functions return false as soon as that is seen, and the caller must then stop using it.
 */
#include "engine/anim/AnimationEvents.h"

#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"

namespace bl::detail {

namespace {

bool Deliver(const AnimationClip& clip, const AnimationClipEvent& e, GameObject& object,
             Signal<const AnimationEventInfo&>& signal) {
    AnimationEventInfo info;
    info.functionName = e.function;
    info.stringParameter = e.stringParameter;
    info.intParameter = e.intParameter;
    info.floatParameter = e.floatParameter;
    info.clip = &clip;
    // Taken before any handler runs: the handle outlives the object, so life->object is tested
    // before object is touched.
    auto life = object.Life();
    // By index: a handler may add components to the object.
    const auto& comps = object.Components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c || c->IsDestroying()) continue;
        if (auto* r = dynamic_cast<IAnimationEventReceiver*>(c)) r->OnAnimationEvent(info);
        if (!life->object || !object.ActiveInHierarchy()) return false;
    }
    signal.Emit(info);
    return life->object && object.ActiveInHierarchy() && !object.IsDestroying();
}

} // namespace

bool FireClipEvents(const AnimationClip& clip, float from, float to, bool includeFrom, GameObject& object,
                    Signal<const AnimationEventInfo&>& signal) {
    if (clip.events.empty() || to < from) return true;
    // The start is left out because the step that ended there already fired its events; a freshly
    // entered state had no such step and sets includeFrom.
    auto crossed = [&](float t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    if (!clip.IsLooping() || clip.length <= 0) {
        for (const auto& e : clip.events)
            if (crossed(e.time) && !Deliver(clip, e, object, signal)) return false;
        return true;
    }
    // A looping clip repeats its events every cycle; a very long step is capped so a
    // stalled frame cannot flood the handlers.
    const float len = clip.length;
    // With length 2 and a step from 1.8 to 2.6, cycles 0 and 1 are tried: an event at 0.5 gives
    // 0.5, not crossed, and 2.5, crossed.
    int first = static_cast<int>(std::floor(from / len));
    int last = static_cast<int>(std::floor(to / len));
    if (last - first > 16) first = last - 16;
    for (int k = first; k <= last; ++k)
        for (const auto& e : clip.events) {
            const float t = e.time + static_cast<float>(k) * len;
            if (crossed(t) && !Deliver(clip, e, object, signal)) return false;
        }
    return true;
}

} // namespace bl::detail

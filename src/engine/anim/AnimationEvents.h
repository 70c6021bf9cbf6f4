#pragma once
// Clip events reach the components of the animated object that implement
// IAnimationEventReceiver, by function name, the way a designer wires
// "OnCoinFlyAnimEnd" on a clip's last frame.
#include <functional>
#include <string_view>

#include "engine/core/Signal.h"

namespace bl {

class AnimationClip;
class GameObject;
struct AnimationClipEvent;

struct AnimationEventInfo {
    std::string_view functionName;
    std::string_view stringParameter;
    int intParameter = 0;
    float floatParameter = 0;
    const AnimationClip* clip = nullptr;
};

class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    // Called for every event of a playing clip; ignore names you do not handle.
    virtual void OnAnimationEvent(const AnimationEventInfo& event) = 0;
};

namespace detail {
// Events of `clip` crossed when its play time went from `from` to `to` (seconds,
// unbounded for looping clips): (from, to], or [from, to] when `includeFrom`.
// Delivers them to `object`'s receivers and `signal`; stops early when the object
// is destroyed or deactivated by a handler. Returns false in that case.
bool FireClipEvents(const AnimationClip& clip, float from, float to, bool includeFrom, GameObject& object,
                    Signal<const AnimationEventInfo&>& signal);
} // namespace detail

} // namespace bl

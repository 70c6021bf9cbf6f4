#pragma once
// Internal state of one tween or sequence, shared by its handles and the system.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace bl::detail {

struct TweenCore {
    bool isSequence = false;

    // Settings.
    float duration = 0; // one loop, seconds
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;

    // Target binding.
    bool hasTarget = false;
    std::shared_ptr<ObjectLife> targetLife;
    const Object* targetKey = nullptr;
    const GameObject* targetObject = nullptr; // the target's object, for Kill(gameObject)

    // Value tweens: capture the start value, then write the eased progress.
    std::function<void()> capture;
    std::function<void(float eased)> apply;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    // Sequences.
    struct Item {
        float at = 0;
        std::shared_ptr<TweenCore> tween; // or
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items;     // kept sorted by `at` (stable)
    float lastAppendAt = 0;      // start of the last appended item, for Join
    int currentLoop = 0;
    bool runningItems = false; // items may not be added from inside their own callbacks

    // Run state.
    bool active = true;
    bool started = false;
    bool paused = false;
    bool inSequence = false;
    float elapsed = 0; // seconds since the first update, delay included

    bool TargetAlive() const { return !hasTarget || (targetLife && targetLife->object); }
    bool Alive() const { return active && TargetAlive(); }
    float LoopedDuration() const { return duration * static_cast<float>(loops < 0 ? 1 : loops); }
    float TotalDuration() const { return delay + LoopedDuration(); }
};

// Moves a tween to `t` seconds after its delay, starting it if needed; applies the
// value, runs sequence items crossed, and completes it at the end.
void SetPosition(TweenCore& core, float t, bool forceEnd);
// Top-level step by `dt` seconds (delay included).
void Advance(TweenCore& core, float dt);
void CompleteNow(TweenCore& core);
// Stops a tween (and a sequence's items), after jumping to the end when `complete`.
void Kill(TweenCore& core, bool complete);

} // namespace bl::detail

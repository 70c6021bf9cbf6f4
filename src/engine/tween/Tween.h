#pragma once
// Tweens: a value driven from where it stands to an end value over a duration,
// and sequences that place tweens and callbacks on one timeline.
//
//   Tweens::Move(coin, landing, 0.3f).SetDelay(i * 0.05f).OnComplete([this] { OnOneCoinFlyEnd(); });
//   Sequence s = Tweens::NewSequence();
//   s.Append(Tweens::To(getFill, setFill, 0.8f, 1).SetEase(Ease::Linear)).AppendCallback(tick);
//
// A tween reads its start value when it starts (after its delay), not when it is
// created, so tweens appended one after another chain naturally. It runs on the
// frame's scaled time unless SetUpdate(true). A tween bound to an object (SetTarget;
// the Transform helpers bind to their transform) stops silently, without calling
// OnComplete, once that object is destroyed, so its setter never touches a dead
// object. Handles are shared: copies refer to the same tween.
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace bl {

class GameObject;
class Object;
class Transform;

namespace detail {
struct TweenCore;
}

enum class LoopType {
    Restart, // every loop runs start -> end
    Yoyo,    // odd loops run back end -> start
};

class Tween {
public:
    Tween() = default;

    // Running or waiting for its delay; false once completed, killed or its target died.
    bool IsActive() const;
    // Total length in seconds: delay + duration x loops (infinite loops count once).
    float Duration() const;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops < 0 repeats for ever (not inside a sequence, where it counts as 1).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: runs on unscaled time (keeps going while the time scale is 0).
    Tween& SetUpdate(bool unscaledTime);
    // Binds the tween to an object: Tweens::Kill(object) finds it, and it dies
    // silently with the object.
    Tween& SetTarget(const Object* target);
    Tween& OnComplete(std::function<void()> fn);
    // Called after every applied step.
    Tween& OnUpdate(std::function<void()> fn);
    Tween& Pause();
    Tween& Play();

    // Stops the tween. complete=false leaves the value where it stands and does not
    // call OnComplete; complete=true first jumps to the end and calls OnComplete
    // (a sequence runs its remaining callbacks and tweens to their ends, in order).
    void Kill(bool complete = false);

    bool operator==(const Tween& o) const { return m_core == o.m_core; }

protected:
    friend class Sequence;
    friend struct TweenFactory;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : m_core(std::move(core)) {}
    std::shared_ptr<detail::TweenCore> m_core;
};

// A timeline of tweens and callbacks. Append places an item after everything so
// far, Join places it at the start of the last appended item, Insert at a given
// time. Items added to a sequence are driven by it and no longer by themselves.
class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(const Tween& tween);
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

private:
    friend struct TweenFactory;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
};

namespace Tweens {

// The generic tween: reads the start through `get` when it starts, then writes the
// blend towards `end` through `set` every frame.
Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
Tween To(std::function<Vec4()> get, std::function<void(Vec4)> set, Vec4 end, float duration); // colours

// Transform helpers (bound to the transform).
Tween Move(Transform* t, Vec3 end, float duration);
Tween MoveX(Transform* t, float x, float duration);
Tween MoveY(Transform* t, float y, float duration);
Tween LocalMove(Transform* t, Vec3 end, float duration);
Tween LocalMoveX(Transform* t, float x, float duration);
Tween LocalMoveY(Transform* t, float y, float duration);
Tween Scale(Transform* t, Vec3 end, float duration);
// A tween that only waits (useful with OnComplete).
Tween Delay(float seconds);

Sequence NewSequence();

// Kills every running tween bound to `target`; for a GameObject also those bound to
// its components. Returns how many were killed.
int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);
// Running top-level tweens (sequences count once).
int ActiveCount();

// The ease new tweens get (OutQuad unless changed). Sequences are always linear.
void SetDefaultEase(Ease ease);
Ease DefaultEase();

} // namespace Tweens

} // namespace bl

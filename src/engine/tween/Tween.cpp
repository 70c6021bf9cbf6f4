/*
 * Moves values over time. The factories build a TweenCore whose capture and apply closures read
 * and write the value, and the handle's setters change its fields. Advance adds the frame time,
 * waits out the delay and calls SetPosition, which turns a time into a loop and a fraction and
 * then applies the eased value or, for a sequence, runs its items. Items that are tweens go
 * through SetPosition again, so sequences nest. User callbacks may kill a tween midway, so active
 * is checked again after they run.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenSystem.h"

namespace bl {

namespace {
Ease g_defaultEase = Ease::OutQuad;
}

// ---- timeline --------------------------------------------------------------

namespace detail {
namespace {

// Makes the items ready for another pass. The children's started flag stays set, so they keep the
// start values captured in the first pass.
void ResetItems(TweenCore& core) {
    for (auto& item : core.items) {
        item.fired = false;
        if (item.tween) {
            item.tween->active = true;
            item.tween->currentLoop = 0;
            ResetItems(*item.tween);
        }
    }
}

void RunItems(TweenCore& core, float time) {
    core.runningItems = true;
    // Stops as soon as a callback kills the sequence. runningItems is true during the loop so that
    // Adoptable and InsertCallback refuse additions, which could move the vector's storage under
    // the item reference.
    for (size_t i = 0; i < core.items.size() && core.active; ++i) {
        auto& item = core.items[i];
        if (!item.tween) {
            if (!item.fired && time >= item.at) {
                // Set before the call, so a callback that re-enters this function, for instance by
                // completing the sequence, is not fired again in the same pass.
                item.fired = true;
                if (item.callback) item.callback();
            }
            continue;
        }
        TweenCore& child = *item.tween;
        if (!child.active) continue;
        const float local = time - item.at - child.delay;
        if (local < 0 && !child.started) continue;
        SetPosition(child, std::max(local, 0.0f), false);
    }
    core.runningItems = false;
}

} // namespace

// Puts the tween at time t, counted after the delay. forceEnd places it at the end of its last
// loop or, when endless, of the loop that t falls in. A dead target ends the tween without
// onUpdate or onComplete.
void SetPosition(TweenCore& core, float t, bool forceEnd) {
    if (!core.TargetAlive()) {
        core.active = false;
        return;
    }
    if (!core.started) {
        // The start value is read here and not at creation, so changes made to it during the delay
        // are taken into account.
        core.started = true;
        if (core.capture) core.capture();
    }
    const bool infinite = core.loops < 0;
    const float d = core.duration;
    bool done = forceEnd || (!infinite && t >= core.LoopedDuration());
    int loopIdx = 0;
    float frac = 1;
    if (d <= 0) {
        done = true; // a zero-length tween (or an all-callback sequence) ends at once
    } else if (done) {
        loopIdx = infinite ? static_cast<int>(std::floor(t / d)) : core.loops - 1;
    } else {
        loopIdx = static_cast<int>(std::floor(t / d));
        frac = (t - static_cast<float>(loopIdx) * d) / d;
    }

    if (core.isSequence) {
        // Sequences always loop by restarting: finish each loop passed, then rewind.
        while (core.currentLoop < loopIdx && core.active) {
            // A long frame can pass whole loops. With d = 2, currentLoop 0 and t = 5, two full
            // passes run first, so their callbacks are not lost, and then the items run at time 1.
            RunItems(core, d);
            ResetItems(core);
            ++core.currentLoop;
        }
        if (core.active) RunItems(core, frac * d);
    } else {
        // Odd loops run backwards: frac 0.25 becomes 0.75. With two loops the last has index 1, so
        // the tween finishes at frac 0, its start value.
        if (core.loopType == LoopType::Yoyo && loopIdx % 2 == 1) frac = 1 - frac;
        if (core.apply) core.apply(EaseValue(core.ease, frac));
    }
    if (!core.active) return; // killed by one of its own callbacks
    if (core.onUpdate) core.onUpdate();
    if (done && core.active) {
        // Cleared first so that onComplete sees a finished tween and a Kill on its handle from
        // inside does nothing.
        core.active = false;
        if (core.onComplete) core.onComplete();
    }
}

void Advance(TweenCore& core, float dt) {
    if (!core.active || core.paused) return;
    if (!core.TargetAlive()) {
        core.active = false;
        return;
    }
    core.elapsed += dt;
    if (core.elapsed < core.delay) return;
    SetPosition(core, core.elapsed - core.delay, false);
}

// An endless tween has no last loop, so it jumps to the end of the current one: duration 2 and 5
// seconds run give loop index 2 at frac 1. Any delay left is skipped.
void CompleteNow(TweenCore& core) {
    if (!core.active) return;
    const float t = core.loops < 0 ? std::max(core.elapsed - core.delay, 0.0f) : core.LoopedDuration();
    SetPosition(core, t, true);
}

void Kill(TweenCore& core, bool complete) {
    // Completing comes first because it needs the core active; the children are then only switched
    // off, without completing them again.
    if (complete) CompleteNow(core);
    core.active = false;
    for (auto& item : core.items)
        if (item.tween) Kill(*item.tween, false);
}

} // namespace detail

// ---- handles ----------------------------------------------------------------

struct TweenFactory {
    static std::shared_ptr<detail::TweenCore> NewCore(bool sequence) {
        auto core = std::make_shared<detail::TweenCore>();
        core->isSequence = sequence;
        // The default is read at creation, so SetDefaultEase affects later tweens only.
        core->ease = sequence ? Ease::Linear : g_defaultEase;
        if (Engine::HasCurrent()) {
            Engine::Current().System<TweenSystem>().Add(core);
        } else {
            Log::Warn("Tween created without an engine; it will never run");
            core->active = false;
        }
        return core;
    }
    static Tween MakeTween(std::shared_ptr<detail::TweenCore> c) { return Tween(std::move(c)); }
    static Sequence MakeSequence(std::shared_ptr<detail::TweenCore> c) { return Sequence(std::move(c)); }
};

bool Tween::IsActive() const { return m_core && m_core->Alive(); }

float Tween::Duration() const { return m_core ? m_core->TotalDuration() : 0.0f; }

Tween& Tween::SetEase(Ease ease) {
    if (m_core && !m_core->isSequence) m_core->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (m_core) m_core->delay = std::max(seconds, 0.0f);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (m_core) {
        m_core->loops = loops == 0 ? 1 : loops;
        m_core->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (m_core) m_core->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    if (!m_core) return *this;
    m_core->hasTarget = target != nullptr;
    m_core->targetLife = target ? target->Life() : nullptr;
    m_core->targetKey = target;
    m_core->targetObject = nullptr;
    if (auto* go = dynamic_cast<const GameObject*>(target)) m_core->targetObject = go;
    else if (auto* c = dynamic_cast<const Component*>(target)) m_core->targetObject = c->gameObject();
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (m_core) m_core->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (m_core) m_core->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::Pause() {
    if (m_core) m_core->paused = true;
    return *this;
}

Tween& Tween::Play() {
    if (m_core) m_core->paused = false;
    return *this;
}

void Tween::Kill(bool complete) {
    if (m_core && m_core->active) detail::Kill(*m_core, complete);
}

// ---- sequences ----------------------------------------------------------------

namespace {

bool Adoptable(detail::TweenCore& seq, const Tween& tween, detail::TweenCore* child) {
    if (seq.runningItems) {
        Log::Warn("Tween sequence: items cannot be added from inside the sequence's own callbacks");
        return false;
    }
    if (!child) return false;
    // A started child has already captured its start value, and a child in two sequences would be
    // positioned by both.
    if (child == &seq || child->inSequence || child->started) {
        Log::Warn("Tween sequence: a tween can join one sequence, before it has started");
        return false;
    }
    return true;
}

void AddItem(detail::TweenCore& seq, detail::TweenCore::Item item) {
    // upper_bound places an item behind those with the same time, so they run in the order added.
    // Adding time 1 to 0, 1, 3 gives index 2.
    auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), item.at,
                                [](float at, const detail::TweenCore::Item& e) { return at < e.at; });
    // Read before the item is moved away. The child's length is taken now, so later changes to the
    // child do not lengthen the sequence.
    const float end = item.at + (item.tween ? item.tween->TotalDuration() : 0.0f);
    seq.items.insert(pos, std::move(item));
    seq.duration = std::max(seq.duration, end);
}

} // namespace

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    detail::TweenCore* child = tween.m_core.get();
    if (!m_core || !Adoptable(*m_core, tween, child)) return *this;
    child->inSequence = true;
    if (child->loops < 0) {
        Log::Warn("Tween sequence: an endlessly looping tween plays once inside a sequence");
        child->loops = 1;
    }
    detail::TweenCore::Item item;
    item.at = std::max(atSeconds, 0.0f);
    item.tween = tween.m_core;
    AddItem(*m_core, std::move(item));
    return *this;
}

// Starts the tween where the sequence now ends. Appending 2 s and 3 s to an empty sequence gives
// starts 0 and 2; a 4 s Join then also starts at 2 and moves the end to 6, where the next Append
// begins. A refused tween leaves the item count, and so lastAppendAt, unchanged.
Sequence& Sequence::Append(const Tween& tween) {
    if (!m_core) return *this;
    const float at = m_core->duration;
    const size_t before = m_core->items.size();
    Insert(at, tween);
    if (m_core->items.size() != before) m_core->lastAppendAt = at;
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) { return m_core ? Insert(m_core->lastAppendAt, tween) : *this; }

Sequence& Sequence::AppendInterval(float seconds) {
    if (m_core) m_core->duration += std::max(seconds, 0.0f);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (!m_core || m_core->runningItems) return *this;
    detail::TweenCore::Item item;
    item.at = std::max(atSeconds, 0.0f);
    item.callback = std::move(fn);
    AddItem(*m_core, std::move(item));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    return m_core ? InsertCallback(m_core->duration, std::move(fn)) : *this;
}

// ---- factories ------------------------------------------------------------------

namespace Tweens {
namespace {

// Start 10, end 30 and an eased 0.25 give 15; an eased value above 1 overshoots the end. Both
// closures share one State, so apply sees the start that capture stored. They hold the State and
// not the core, which would otherwise own itself.
template <class V>
Tween MakeTo(std::function<V()> get, std::function<void(V)> set, V end, float duration) {
    struct State {
        std::function<V()> get;
        std::function<void(V)> set;
        V start{};
        V end{};
    };
    auto core = TweenFactory::NewCore(false);
    core->duration = std::max(duration, 0.0f);
    auto st = std::make_shared<State>(State{std::move(get), std::move(set), V{}, end});
    core->capture = [st] {
        if (st->get) st->start = st->get();
    };
    core->apply = [st](float e) {
        if (st->set) st->set(st->start + (st->end - st->start) * e);
    };
    return TweenFactory::MakeTween(std::move(core));
}

// The closures hold a bare Transform*. With the target set, SetPosition checks TargetAlive before
// it calls them.
Tween Bound(Tween t, Transform* target) {
    t.SetTarget(target);
    return t;
}

} // namespace

Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return MakeTo<float>(std::move(get), std::move(set), end, duration);
}
Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
    return MakeTo<Vec2>(std::move(get), std::move(set), end, duration);
}
Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
    return MakeTo<Vec3>(std::move(get), std::move(set), end, duration);
}
Tween To(std::function<Vec4()> get, std::function<void(Vec4)> set, Vec4 end, float duration) {
    return MakeTo<Vec4>(std::move(get), std::move(set), end, duration);
}

Tween Move(Transform* t, Vec3 end, float duration) {
    return Bound(To([t] { return t->Position(); }, [t](Vec3 v) { t->SetPosition(v); }, end, duration), t);
}
namespace {
// One coordinate of a position, world (`local` false) or local, tweened alone.
Tween MoveAxis(Transform* t, int axis, bool local, float to, float duration) {
    return Bound(To([t, axis, local] { return (local ? t->LocalPosition() : t->Position())[axis]; },
                    [t, axis, local](float v) {
                        // The whole vector is read again on each step so that tweens on other axes
                        // of the same transform keep their results.
                        Vec3 p = local ? t->LocalPosition() : t->Position();
                        p[axis] = v;
                        local ? t->SetLocalPosition(p) : t->SetPosition(p);
                    },
                    to, duration),
                 t);
}
} // namespace

Tween MoveX(Transform* t, float x, float duration) { return MoveAxis(t, 0, false, x, duration); }
Tween MoveY(Transform* t, float y, float duration) { return MoveAxis(t, 1, false, y, duration); }
Tween LocalMove(Transform* t, Vec3 end, float duration) {
    return Bound(To([t] { return t->LocalPosition(); }, [t](Vec3 v) { t->SetLocalPosition(v); }, end, duration), t);
}
Tween LocalMoveX(Transform* t, float x, float duration) { return MoveAxis(t, 0, true, x, duration); }
Tween LocalMoveY(Transform* t, float y, float duration) { return MoveAxis(t, 1, true, y, duration); }
Tween Scale(Transform* t, Vec3 end, float duration) {
    return Bound(To([t] { return t->LocalScale(); }, [t](Vec3 v) { t->SetLocalScale(v); }, end, duration), t);
}

// Without capture and apply the core only takes up time, which makes a pause inside a sequence.
Tween Delay(float seconds) {
    auto core = TweenFactory::NewCore(false);
    core->duration = std::max(seconds, 0.0f);
    core->ease = Ease::Linear;
    return TweenFactory::MakeTween(std::move(core));
}

Sequence NewSequence() { return TweenFactory::MakeSequence(TweenFactory::NewCore(true)); }

int Kill(const Object* target, bool complete) {
    auto* sys = Engine::HasCurrent() ? Engine::Current().FindSystem<TweenSystem>() : nullptr;
    return sys ? sys->Kill(target, complete) : 0;
}

int KillAll(bool complete) {
    auto* sys = Engine::HasCurrent() ? Engine::Current().FindSystem<TweenSystem>() : nullptr;
    return sys ? sys->KillAll(complete) : 0;
}

int ActiveCount() {
    auto* sys = Engine::HasCurrent() ? Engine::Current().FindSystem<TweenSystem>() : nullptr;
    return sys ? sys->ActiveCount() : 0;
}

void SetDefaultEase(Ease ease) { g_defaultEase = ease; }
Ease DefaultEase() { return g_defaultEase; }

} // namespace Tweens

} // namespace bl

/*
 * Plays clips on an object by keeping one state per clip name and advancing the enabled ones in
 * `Tick`. `Play` and `Stop` only change states; poses are written when `Tick` or `Sample` samples
 * a state through its binding. The component is listed in the engine's `AnimationSystem` while it
 * is enabled. Sampling and events can disable or destroy the object, so `Tick` checks for that
 * after each.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bl {

float AnimationState::Length() const { return clip ? clip->length : 0; }

float AnimationState::NormalizedTime() const {
    const float len = Length();
    // A missing or zero-length clip gives 0 instead of a division by zero.
    return len > 0 ? time / len : 0;
}

void AnimationState::SetNormalizedTime(float t) {
    time = t * Length();
    fresh = time == 0;
}

// Runs once, from `Awake`, `OnEnable` or the first lookup, whichever comes first. The default clip
// is added before the list, and listing it again there makes no second state.
void Animation::BuildStates() {
    if (m_built) return;
    m_built = true;
    if (clip) AddClip(clip);
    for (auto& c : clips) AddClip(c);
}

void Animation::SetClip(std::shared_ptr<AnimationClip> c) {
    clip = std::move(c);
    // Before the states are built there is nothing to add, since `BuildStates` will pick up the
    // new `clip` itself.
    if (m_built && clip) AddClip(clip);
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c, std::string name) {
    if (!c) return;
    if (name.empty()) name = c->name;
    for (auto& s : m_states)
        if (s->name == name) {
            // A name already in use keeps its state, with its time, speed and enabled flag, and
            // only the clip is exchanged.
            s->clip = std::move(c);
            return;
        }
    auto s = std::make_unique<AnimationState>();
    s->name = std::move(name);
    s->clip = std::move(c);
    m_states.push_back(std::move(s));
}

AnimationState* Animation::State(std::string_view name) {
    BuildStates();
    for (auto& s : m_states)
        if (s->name == name) return s.get();
    return nullptr;
}

AnimationState* Animation::DefaultState() {
    BuildStates();
    if (!clip) return nullptr;
    for (auto& s : m_states)
        if (s->clip == clip) return s.get();
    return nullptr;
}

bool Animation::Play() {
    AnimationState* s = DefaultState();
    return s && Play(s->name);
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = State(name);
    if (!target) {
        Log::Warnf("Animation on '{}': no clip '{}'", gameObject()->name, name);
        return false;
    }
    // The other playing states are rewound as they stop, but their last pose stays on the object.
    for (auto& s : m_states)
        if (s.get() != target && s->enabled) {
            s->enabled = false;
            s->time = 0;
        }
    // A clip that is already playing carries on from its current time; `Play` does not restart it.
    if (!target->enabled) {
        target->enabled = true;
        target->fresh = target->time == 0;
    }
    return true;
}

void Animation::Stop() {
    for (auto& s : m_states) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = State(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

bool Animation::IsPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
    for (auto& s : m_states)
        if (s->name == name) return s->enabled;
    return false;
}

void Animation::SampleState(AnimationState& s) {
    if (!s.clip) return;
    // The binding is redone only when the clip or the transform differs from the one it was made
    // for, for example after `AddClip` exchanged the clip.
    if (!s.binding.IsBoundTo(s.clip.get(), transform())) s.binding.Bind(s.clip.get(), transform());
    s.binding.Sample(s.time);
}

void Animation::Sample() {
    for (auto& s : m_states)
        if (s->enabled) SampleState(*s);
}

void Animation::Awake() { BuildStates(); }

void Animation::OnEnable() {
    BuildStates();
    Engine::Current().System<AnimationSystem>().Add(this);
    if (playAutomatically) Play();
}

void Animation::OnDisable() {
    if (auto* sys = Engine::Current().FindSystem<AnimationSystem>()) sys->Remove(this);
}

void Animation::Tick(float dt) {
    // Keeps a record that outlives the component, so the checks below can tell whether the object
    // is gone before touching a member.
    auto life = Life();
    // Counts by index because a handler may add clips and grow the list; the states are held by
    // pointer, so `s` stays valid.
    for (size_t i = 0; i < m_states.size(); ++i) {
        AnimationState& s = *m_states[i];
        if (!s.enabled || !s.clip) continue;
        const float from = s.time;
        // True only for the first tick of a state that started at time 0; it is cleared here and
        // handed to the event step.
        const bool fresh = s.fresh;
        s.fresh = false;
        s.time += dt * s.speed;
        const bool ended = !s.clip->IsLooping() && s.time >= s.clip->length;
        if (ended) s.time = s.clip->length;
        SampleState(s);
        if (!life->object || !IsActiveAndEnabled()) return;
        const float to = s.time;
        // The rewind comes before the events, so a handler that plays this clip again is not
        // undone. With length 1, time 0.95 and a step of 0.1, the pose is taken at 1, the state
        // goes back to 0, and the events still get the span 0.95 to 1.
        if (ended) {
            s.enabled = false;
            s.time = 0;
        }
        if (!detail::FireClipEvents(*s.clip, from, to, fresh, *gameObject(), m_events)) return;
        if (!life->object || !IsActiveAndEnabled()) return;
    }
}

} // namespace bl

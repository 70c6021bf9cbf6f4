/*
 * Plays a controller's states on one object. Build turns the names in the controller into indices,
 * so transitions are tested without name lookups; it must run again whenever the controller
 * pointer differs from the one it was built for. Each frame Tick goes through the layers in order:
 * it picks a transition, advances the time, samples the pose through the layer's binding and fires
 * the events passed over. The component is listed with the AnimationSystem from enable to disable.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bl {

// Builds even when handed the same controller, which puts every layer back in its start state.
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller = std::move(c);
    m_built = false;
    Build();
}

bool Animator::NeedsBuild() const {
    return !m_built || m_builtFor != controller.get();
}

void Animator::Awake() {
    if (NeedsBuild()) Build();
}

void Animator::OnEnable() {
    if (NeedsBuild()) Build();
    Engine::Current().System<AnimationSystem>().Add(this);
}

void Animator::OnDisable() {
    if (auto* sys = Engine::Current().FindSystem<AnimationSystem>()) sys->Remove(this);
}

// Starts from the controller's defaults, then lays the old values over them by name; an old name
// the controller lacks is kept at the end. Transition conditions hold indices into m_parameters,
// so until the next Build that list may only grow at its end.
void Animator::Build() {
    m_built = true;
    m_builtFor = controller.get();
    // Parameter values set before the controller arrived survive the rebuild.
    auto previous = std::move(m_parameters);
    m_parameters.clear();
    m_layers.clear();
    if (!controller) {
        m_parameters = std::move(previous);
        return;
    }
    m_parameters = controller->parameters;
    for (auto& [name, v] : previous) {
        int i = FindParameter(name);
        if (i >= 0) m_parameters[i].second = v;
        else m_parameters.emplace_back(name, v);
    }
    m_layers.resize(controller->layers.size());
    for (size_t li = 0; li < controller->layers.size(); ++li) {
        const auto& def = controller->layers[li];
        Layer& layer = m_layers[li];
        for (const auto& t : def.transitions) {
            Transition rt;
            rt.from = t.from == "*" ? -1 : def.FindState(t.from);
            rt.to = def.FindState(t.to);
            rt.exitTime = t.exitTime;
            for (const auto& c : t.conditions) {
                int p = FindParameter(c.parameter);
                if (p < 0) {
                    // A condition on an undeclared parameter creates it as false, so the index is
                    // valid and SetBool finds it without a warning.
                    m_parameters.emplace_back(c.parameter, false);
                    p = static_cast<int>(m_parameters.size()) - 1;
                }
                rt.conditions.emplace_back(p, c.value);
            }
            if (rt.to >= 0) layer.transitions.push_back(std::move(rt));
        }
        // Room for the largest clip of the layer, so entering a state binds its
        // clip without growing the binding.
        size_t curves = 0;
        for (const auto& st : def.states)
            if (st.clip) curves = std::max(curves, st.clip->curves.size());
        layer.binding.Reserve(curves);
        // A layer without states, or whose default is not found, keeps state -1 and is skipped by
        // Tick.
        int start = def.defaultState.empty() ? 0 : def.FindState(def.defaultState);
        if (start >= 0 && start < static_cast<int>(def.states.size())) {
            layer.state = start;
            layer.time = 0;
            layer.fresh = true;
        }
    }
}

int Animator::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].first == name) return static_cast<int>(i);
    return -1;
}

void Animator::SetBool(std::string_view parameter, bool value) {
    int i = FindParameter(parameter);
    if (i >= 0) {
        m_parameters[i].second = value;
        return;
    }
    // With no controller the value is just stored for a later Build. In the warned case it is
    // stored too, so GetBool returns it.
    if (controller && std::find(m_warned.begin(), m_warned.end(), parameter) == m_warned.end()) {
        Log::Warnf("Animator on '{}': parameter '{}' is not declared by its controller", gameObject()->name,
                   parameter);
        m_warned.emplace_back(parameter);
    }
    m_parameters.emplace_back(std::string(parameter), value);
}

bool Animator::GetBool(std::string_view parameter) const {
    int i = FindParameter(parameter);
    return i >= 0 && m_parameters[i].second;
}

const AnimationClip* Animator::ClipOf(int layer) const {
    const Layer& l = m_layers[layer];
    if (!controller || l.state < 0) return nullptr;
    return controller->layers[layer].states[l.state].clip.get();
}

std::string_view Animator::CurrentStateName(int layer) const {
    if (!controller || layer < 0 || layer >= LayerCount() || m_layers[layer].state < 0) return {};
    return controller->layers[layer].states[m_layers[layer].state].name;
}

float Animator::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0;
    const AnimationClip* clip = ClipOf(layer);
    // Without a clip, or with no length, the state counts as finished, so an exitTime of up to 1
    // is met at once.
    if (!clip || clip->length <= 0) return 1;
    return m_layers[layer].time / clip->length;
}

void Animator::Enter(int layer, int state, float timeSeconds) {
    Layer& l = m_layers[layer];
    l.state = state;
    l.time = timeSeconds;
    l.fresh = timeSeconds == 0;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (NeedsBuild()) Build();
    int li = -1, si = -1;
    if (controller) {
        for (int i = 0; i < LayerCount(); ++i) {
            if (layer >= 0 && i != layer) continue;
            si = controller->layers[i].FindState(state);
            if (si >= 0) {
                li = i;
                break;
            }
        }
    }
    if (li < 0) {
        std::string key = "state:" + std::string(state);
        if (std::find(m_warned.begin(), m_warned.end(), key) == m_warned.end()) {
            Log::Warnf("Animator on '{}': no state '{}' on layer {}", gameObject()->name, state, layer);
            m_warned.push_back(std::move(key));
        }
        return;
    }
    // kKeepTime is minus infinity, so the exact comparison is reliable. A state already playing
    // keeps its time and is only sampled again.
    if (normalizedTime == kKeepTime) {
        if (m_layers[li].state != si) Enter(li, si, 0);
    } else {
        const AnimationClip* clip = controller->layers[li].states[si].clip.get();
        const float len = clip ? clip->length : 0;
        // Negative positions become 0; 0.5 of a 2 second clip enters at 1 second.
        Enter(li, si, std::max(normalizedTime, 0.0f) * len);
    }
    // On an inactive object only the state and time are stored; the next Tick applies the pose.
    if (IsActiveAndEnabled()) SampleLayer(li);
}

void Animator::SampleLayer(int layer) {
    Layer& l = m_layers[layer];
    const AnimationClip* clip = ClipOf(layer);
    if (!clip) return;
    // Binding searches for objects by path, so it is repeated only when the clip or the root has
    // changed.
    if (!l.binding.IsBoundTo(clip, transform())) l.binding.Bind(clip, transform());
    l.binding.Sample(l.time);
}

void Animator::Tick(float dt) {
    if (!controller) return;
    // Sampling can switch this object off and handlers can destroy it, so the handle is taken
    // first and asked before any member is read again.
    auto life = Life();
    for (int li = 0; li < LayerCount(); ++li) {
        Layer& l = m_layers[li];
        if (l.state < 0) continue;
        // Transitions first, so a parameter set during Update shows this frame.
        for (const auto& t : l.transitions) {
            if (t.from >= 0 && t.from != l.state) continue;
            // Without this, an any-state transition whose conditions stay true would re-enter its
            // own target each frame and hold it at time 0.
            if (t.from < 0 && t.to == l.state) continue;
            bool ok = true;
            for (auto& [p, v] : t.conditions) ok = ok && m_parameters[p].second == v;
            if (ok && t.exitTime >= 0) ok = NormalizedTime(li) >= t.exitTime;
            if (ok) {
                Enter(li, t.to, 0);
                // The first match in list order wins, and a layer takes at most one transition per
                // frame.
                break;
            }
        }
        const auto& def = controller->layers[li].states[l.state];
        const AnimationClip* clip = def.clip.get();
        const float from = l.time;
        const bool fresh = l.fresh;
        l.fresh = false;
        l.time += dt * def.speed;
        // Stopping at the length lets an event on the last frame fire once: with length 1,
        // advancing 0.95 by 0.1 gives 1, and the next frame spans 1 to 1, which crosses nothing.
        if (clip && !clip->IsLooping()) l.time = std::min(l.time, clip->length);
        if (!clip) continue;
        SampleLayer(li);
        if (!life->object || !IsActiveAndEnabled()) return;
        if (!detail::FireClipEvents(*clip, from, l.time, fresh, *gameObject(), m_events)) return;
        if (!life->object || !IsActiveAndEnabled()) return;
    }
}

} // namespace bl

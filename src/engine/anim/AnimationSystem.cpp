/*
 * Keeps one list of Animators and one of Animations and ticks them by index, Animators first. A
 * component stores its own slot, so removal needs no search; it only nulls the entry, which keeps
 * the indices of a running pass valid. After both passes the lists are closed up and the slots
 * renumbered.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"

namespace bl {

AnimationSystem::AnimationSystem() {
    m_animators.reserve(128);
    m_animations.reserve(128);
}

template <class T> void AnimationSystem::AddTo(std::vector<T*>& list, T* a) {
    // A slot of 0 or more means already listed, so a second Add cannot make it tick twice a frame.
    if (a->m_systemSlot >= 0) return;
    a->m_systemSlot = static_cast<int>(list.size());
    list.push_back(a);
}
template <class T> void AnimationSystem::RemoveFrom(std::vector<T*>& list, T* a, bool& holes) {
    if (a->m_systemSlot < 0) return;
    if (a->m_systemSlot < static_cast<int>(list.size()) && list[a->m_systemSlot] == a) list[a->m_systemSlot] = nullptr;
    a->m_systemSlot = -1;
    holes = true;
}
template <class T> void AnimationSystem::Compact(std::vector<T*>& list) {
    std::erase(list, nullptr);
    // Once the hole in [A, null, C] is erased, C moves from 2 to 1; with its old slot, RemoveFrom
    // would miss it.
    for (size_t i = 0; i < list.size(); ++i) list[i]->m_systemSlot = static_cast<int>(i);
}

void AnimationSystem::Add(Animator* a) { AddTo(m_animators, a); }
void AnimationSystem::Remove(Animator* a) { RemoveFrom(m_animators, a, m_holes); }
void AnimationSystem::Add(Animation* a) { AddTo(m_animations, a); }
void AnimationSystem::Remove(Animation* a) { RemoveFrom(m_animations, a, m_holes); }

void AnimationSystem::Animate(float deltaSeconds, float unscaledDeltaSeconds) {
    // Components enabled by an event handler during the pass start next frame.
    const size_t nAnimators = m_animators.size();
    for (size_t i = 0; i < nAnimators; ++i)
        if (Animator* a = m_animators[i]) a->Tick(a->unscaledTime ? unscaledDeltaSeconds : deltaSeconds);
    const size_t nAnimations = m_animations.size();
    for (size_t i = 0; i < nAnimations; ++i)
        if (Animation* a = m_animations[i]) a->Tick(a->unscaledTime ? unscaledDeltaSeconds : deltaSeconds);
    if (m_holes) {
        Compact(m_animators);
        Compact(m_animations);
        m_holes = false;
    }
}

} // namespace bl

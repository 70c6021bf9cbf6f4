#pragma once
// Advances every live Animator and Animation once per frame in the Animate phase.
// Components add themselves on enable and remove themselves on disable; removal
// during the pass leaves a hole that is compacted afterwards.
#include <vector>

#include "engine/core/Engine.h"

namespace bl {

class Animation;
class Animator;

class AnimationSystem : public EngineSystem {
public:
    AnimationSystem();
    int Order() const override { return 10; } // after tweens, so a tween-set value can be overridden by a clip
    void Animate(float deltaSeconds, float unscaledDeltaSeconds) override;

    void Add(Animator* a);
    void Remove(Animator* a);
    void Add(Animation* a);
    void Remove(Animation* a);

private:
    template <class T> static void AddTo(std::vector<T*>& list, T* a);
    template <class T> static void RemoveFrom(std::vector<T*>& list, T* a, bool& holes);
    template <class T> static void Compact(std::vector<T*>& list);
    std::vector<Animator*> m_animators;
    std::vector<Animation*> m_animations;
    bool m_holes = false;
};

} // namespace bl

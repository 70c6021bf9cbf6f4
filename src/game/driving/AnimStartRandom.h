#pragma once
// Starts an animated prop at a random point of its clip, so copies of one prop
// (flags, fans, swaying trees) do not move in step.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Animator;
}

class AnimStartRandom : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "AnimStartRandom"; }

    bl::Ref<bl::Animator> Anim;  // none = the animator on this object
    std::string animName;        // animator state
    float startTimeRangeMin = 0; // normalised clip time
    float startTimeRangeMax = 1;

    // The normalised time the clip was started at (after Start).
    float StartedAt() const { return m_startedAt; }

protected:
    void Start() override;

private:
    float m_startedAt = 0;
};

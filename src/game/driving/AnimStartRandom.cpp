/*
 * Picks the start time once in Start and records it even when there is no animator to play.
 */
#include "game/driving/AnimStartRandom.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

void AnimStartRandom::Start() {
    if (!Anim) Anim = gameObject()->GetComponent<bl::Animator>();
    m_startedAt = bl::Random::Range(startTimeRangeMin, startTimeRangeMax);
    if (Anim) Anim->Play(animName, 0, m_startedAt);
}

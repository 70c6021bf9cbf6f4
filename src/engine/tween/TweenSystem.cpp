#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenCore.h"

namespace bl {

TweenSystem::TweenSystem() {
    // Enough for a busy screen (a coin flight starts two tweens per coin), so the
    // list does not grow in a steady frame.
    m_tweens.reserve(256);
}

TweenSystem::~TweenSystem() = default;

void TweenSystem::Add(std::shared_ptr<detail::TweenCore> core) { m_tweens.push_back(std::move(core)); }

void TweenSystem::Animate(float deltaSeconds, float unscaledDeltaSeconds) {
    // Tweens created by callbacks during this pass start next frame; the raw pointer
    // stays valid if the list grows, since the shared_ptr (not the core) moves.
    const size_t n = m_tweens.size();
    for (size_t i = 0; i < n; ++i) {
        detail::TweenCore* core = m_tweens[i].get();
        if (core->inSequence || !core->active) continue;
        detail::Advance(*core, core->unscaled ? unscaledDeltaSeconds : deltaSeconds);
    }
    std::erase_if(m_tweens, [](const std::shared_ptr<detail::TweenCore>& c) { return !c->active || c->inSequence; });
}

namespace {
bool BoundTo(const detail::TweenCore& c, const Object* target) {
    return c.hasTarget && (c.targetKey == target || static_cast<const Object*>(c.targetObject) == target);
}
} // namespace

int TweenSystem::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    int killed = 0;
    // Index loop: completing a tween runs its callbacks, which may add tweens.
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        detail::TweenCore* c = m_tweens[i].get();
        if (!c->active || c->inSequence || !BoundTo(*c, target)) continue;
        detail::Kill(*c, complete);
        ++killed;
    }
    return killed;
}

int TweenSystem::KillAll(bool complete) {
    int killed = 0;
    for (size_t i = 0; i < m_tweens.size(); ++i) {
        detail::TweenCore* c = m_tweens[i].get();
        if (!c->active || c->inSequence) continue;
        detail::Kill(*c, complete);
        ++killed;
    }
    return killed;
}

int TweenSystem::ActiveCount() const {
    int n = 0;
    for (auto& c : m_tweens)
        if (c->Alive() && !c->inSequence) ++n;
    return n;
}

} // namespace bl

#pragma once
// Advances every running tween once per frame in the Animate phase: scaled time
// for ordinary tweens, unscaled for those set to SetUpdate(true). Finished tweens
// are dropped after the pass, so callbacks may start or kill tweens freely.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace bl {

class Object;
namespace detail {
struct TweenCore;
}

class TweenSystem : public EngineSystem {
public:
    TweenSystem();
    ~TweenSystem() override;

    void Animate(float deltaSeconds, float unscaledDeltaSeconds) override;

    void Add(std::shared_ptr<detail::TweenCore> core);
    int Kill(const Object* target, bool complete);
    int KillAll(bool complete);
    int ActiveCount() const;

private:
    std::vector<std::shared_ptr<detail::TweenCore>> m_tweens;
};

} // namespace bl

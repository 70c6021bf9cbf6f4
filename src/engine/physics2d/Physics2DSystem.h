#pragma once
// Steps every enabled Rigidbody2D in the fixed step.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace bl {

class Rigidbody2D;

class Physics2DSystem : public EngineSystem {
public:
    Physics2DSystem() { m_bodies.reserve(64); }
    void FixedStep(float stepSeconds) override;

    void Add(Rigidbody2D* body);
    void Remove(Rigidbody2D* body);

    Vec2 gravity{0, -9.81f};

private:
    std::vector<Rigidbody2D*> m_bodies;
    bool m_holes = false;
};

} // namespace bl

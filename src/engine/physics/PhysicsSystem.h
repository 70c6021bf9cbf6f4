#pragma once
// The engine's physics: one PhysicsWorld per engine, stepped once per fixed tick
// (after the behaviours' FixedUpdate). Each tick: Transforms moved by code are
// pushed to their bodies, the world steps, dynamic bodies' poses are written back
// to their Transforms, then trigger and collision notifications are delivered.
// Before LateUpdate each frame, interpolating bodies show the blended pose.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace bl {

class Collider;
class Rigidbody;

class PhysicsSystem : public EngineSystem {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The current engine's physics (created on first use); null without an engine.
    static PhysicsSystem* Current();
    // Shared with the components: bodies and colliders added here directly must
    // leave UserData null (the component layer keeps its Rigidbody*/Collider* there).
    PhysicsWorld& World() { return m_world; }

    int Order() const override { return -100; }
    void FixedStep(float stepSeconds) override;
    void Animate(float deltaSeconds, float unscaledDeltaSeconds) override;
    // Its bodies and colliders are parked at once: until the object goes at the end of
    // the frame they meet nothing, so a level replaced before a physics step (a press,
    // a call between frames) has no triggers or bodies left in that step.
    void OnObjectDestroying(GameObject& object) override;

private:
    friend class Rigidbody;
    friend class Collider;
    void Track(Rigidbody* body);
    void Untrack(Rigidbody* body);
    void TrackStatic(Collider* collider);
    void UntrackStatic(Collider* collider);

    PhysicsWorld m_world;
    std::vector<Rigidbody*> m_bodies;
    std::vector<Collider*> m_statics;
    // Static colliders' transforms are watched: while no watched transform moved and
    // no static was added, no static collider can have moved.
    uint64_t m_staticWatchSeen = 0;
    bool m_staticsAdded = false;
};

} // namespace bl

/*
 * Runs one PhysicsWorld for the Rigidbody and Collider components, which are tracked in two lists
 * of raw pointers. FixedStep and Animate walk these lists to carry poses between Transforms and
 * the world, so a component must be untracked before it is freed.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace bl {

PhysicsSystem::PhysicsSystem() {
    // With auto delivery on, listeners would run inside Step(), before FixedStep has written the
    // new poses to the Transforms.
    m_world.SetAutoDeliverEvents(false);
    m_bodies.reserve(256);
    m_statics.reserve(1024);
}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem* PhysicsSystem::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    return &Engine::Current().System<PhysicsSystem>();
}

void PhysicsSystem::Track(Rigidbody* body) {
    if (std::find(m_bodies.begin(), m_bodies.end(), body) == m_bodies.end()) m_bodies.push_back(body);
}

void PhysicsSystem::Untrack(Rigidbody* body) { std::erase(m_bodies, body); }

void PhysicsSystem::TrackStatic(Collider* c) {
    if (std::find(m_statics.begin(), m_statics.end(), c) == m_statics.end()) m_statics.push_back(c);
    c->transform()->SetWatched();
    // Set even if the collider was already listed, so the next FixedStep syncs the statics
    // although no watched transform has moved.
    m_staticsAdded = true;
}

void PhysicsSystem::UntrackStatic(Collider* c) { std::erase(m_statics, c); }

void PhysicsSystem::OnObjectDestroying(GameObject& object) {
    for (const auto& c : object.Components()) {
        if (auto* body = dynamic_cast<Rigidbody*>(c.get()))
            body->Park(); // with the colliders it carries
        else if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && !collider->m_body)
            collider->Park();
    }
}

void PhysicsSystem::FixedStep(float stepSeconds) {
    if (stepSeconds != m_world.FixedDeltaTime()) m_world.SetFixedDeltaTime(stepSeconds);
    for (std::size_t i = 0; i < m_bodies.size(); ++i) m_bodies[i]->PushTransform();
    // Read before the sync, so a change counted while poses are being synced still shows as a
    // difference on the next tick.
    const uint64_t watched = Transform::WatchedChanges();
    if (m_staticsAdded || watched != m_staticWatchSeen) {
        m_staticsAdded = false;
        m_staticWatchSeen = watched;
        for (std::size_t i = 0; i < m_statics.size(); ++i)
            m_statics[i]->SyncStaticPose();
    }
    m_world.Step();
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody* b = m_bodies[i];
        // A kinematic body follows its Transform, so its pose goes in but is not read back.
        if (!b->IsKinematic()) b->PullTransform(false);
    }
    // After the write-back, so receivers see this step's poses.
    m_world.DeliverEvents();
}

void PhysicsSystem::Animate(float, float) {
    // Must come before the PullTransform(true) calls, whose blended poses depend on this alpha.
    m_world.SetInterpolationAlpha(Time::FixedInterpolation());
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        Rigidbody* b = m_bodies[i];
        if (!b->Interpolate || b->IsKinematic()) continue;
        b->PushTransform(); // moved by code in Update: teleport, then show that
        b->PullTransform(true);
    }
}

} // namespace bl

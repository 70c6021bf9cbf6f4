#pragma once
// The colliders of every loaded scene copied onto a bare PhysicsWorld at their world
// poses, and a bus with the given vehicle's settings: the physics of a scene's
// bodies stepped alone (Bullet and the raycast vehicle, no objects, components or
// rendering). Kinematic traffic cars become static boxes. Benchmarks divide a
// frame's cost by one tick of this.
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSim.h"

namespace bench {

struct BareWorld {
    bl::PhysicsWorld world;
    std::unique_ptr<bl::VehicleSim> bus;
    bl::Vec3 startPos{0};
    bl::Quat startRot{1, 0, 0, 0};
    int colliders = 0;

    void CopyFrom(const bl::VehicleController& vehicle) {
        using namespace bl;
        for (const auto& scene : Engine::Current().Scenes())
            for (GameObject* root : scene->GetRootGameObjects())
                for (Collider* c : root->GetComponentsInChildren<Collider>(false))
                    Copy(*c);
        startPos = vehicle.transform()->Position();
        startRot = vehicle.transform()->Rotation();
        bus = std::make_unique<VehicleSim>(world, vehicle.Settings, startPos, startRot);
        for (int i = 0; i < 30; ++i)
            world.Step();
        bus->SetTopSpeed(vehicle.TopSpeed());
        bus->Input.Throttle = 1;
    }
    void Copy(bl::Collider& c) {
        using namespace bl;
        if (!c.IsActiveAndEnabled()) return;
        if (c.AttachedRigidbody() && c.AttachedRigidbody()->GetComponent<VehicleController>()) return;
        Transform* t = c.transform();
        ColliderDesc d;
        d.Center = t->TransformPoint(c.Center());
        d.Rotation = t->Rotation();
        d.Scale = t->LossyScale();
        d.IsTrigger = c.IsTrigger();
        d.Friction = c.Friction();
        if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
            d.Shape = ColliderShape::Box;
            d.HalfExtents = b->Size() * 0.5f;
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
            d.Shape = ColliderShape::Capsule;
            d.Radius = cap->Radius();
            d.Height = cap->Height();
            d.Direction = cap->Direction();
        } else if (auto* sph = dynamic_cast<SphereCollider*>(&c)) {
            d.Shape = ColliderShape::Sphere;
            d.Radius = sph->Radius();
        } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
            d.Shape = ColliderShape::Mesh;
            d.Vertices = m->Vertices();
            d.Indices = m->Indices();
        } else {
            return;
        }
        if (world.AddCollider({}, d)) ++colliders;
    }
    void Reset() { bus->Teleport(startPos, startRot); }

    // Seconds per tick over `n` ticks (the bus put back on its start line every
    // 600 ticks, as the frames' bus is).
    double TimeTicks(int n) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            world.Step();
            if (++ticks % 600 == 0) Reset();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
    }
    long ticks = 0;
};

// Frames and bare ticks timed in alternating rounds, so a change in the shared
// machine's load falls on both alike; the figure is the median of the rounds'
// ratios (the medians of the frame and tick times are reported beside it).
class PairedRatio {
public:
    void Add(double frameSeconds, double tickSeconds) {
        m_frames.push_back(frameSeconds);
        m_ticks.push_back(tickSeconds);
        m_ratios.push_back(frameSeconds / tickSeconds);
    }
    double Ratio() const { return Median(m_ratios); }
    double FrameSeconds() const { return Median(m_frames); }
    double TickSeconds() const { return Median(m_ticks); }
    int Rounds() const { return int(m_ratios.size()); }

private:
    static double Median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    std::vector<double> m_frames, m_ticks, m_ratios;
};

} // namespace bench

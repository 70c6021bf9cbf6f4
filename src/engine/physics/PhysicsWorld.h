#pragma once
// The Bullet world behind every scene's physics, independent of the object model.
//
// Stepping: Step() advances exactly one fixed tick (FixedDeltaTime(), 1/60 s of
// scaled game time by default) as stepSimulation(h, 1, h); the engine loop decides
// how many ticks a frame runs. After each tick the world compares the touching
// pairs with the previous tick's and delivers trigger enter/stay/exit and
// collision enter/exit to the listeners of BOTH colliders.
//
// Bodies and colliders: a body is a Bullet rigid body whose solid colliders form
// one compound shape (each collider a child at its local pose); a body without
// solid colliders still moves (an empty shape). A trigger collider is a separate
// no-contact-response object that follows its body. A collider without a body is
// static. Bullet keeps one friction per body, so a body's contacts use the friction
// and restitution of its first solid collider. Solid colliders of a body collide as
// the body's layer; triggers and
// static colliders use their own layer. As with designers' usual engines, two
// colliders only meet when at least one of them belongs to a dynamic body, or one
// is a trigger and the other is not static.
//
// Rendering: each body keeps its pose before and after the last tick;
// InterpolatedPose() blends them by the alpha the loop sets.
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;
class btActionInterface;

namespace bl {

struct BodyDesc {
    float Mass = 1.0f;        // kg; <= 0 with IsKinematic false makes a static body
    bool IsKinematic = false; // moved by MovePosition/MoveRotation, pushes dynamic bodies
    bool UseGravity = true;
    glm::vec3 Position{0.0f}; // world pose of the body origin (its centre of mass)
    glm::quat Rotation{1, 0, 0, 0};
    int Layer = 0;
    float LinearDamping = 0.0f;
    float AngularDamping = 0.05f;
    bool NeverSleep = false; // vehicles and players: a sleeping chassis ignores its wheels
    void* UserData = nullptr;
};

struct ColliderDesc {
    ColliderShape Shape = ColliderShape::Box;
    // Pose relative to the body origin, or the world pose for a static collider.
    glm::vec3 Center{0.0f};
    glm::quat Rotation{1, 0, 0, 0};
    glm::vec3 Scale{1.0f};       // multiplies the sizes below (the owner's world scale)
    glm::vec3 HalfExtents{0.5f}; // Box
    float Radius = 0.5f;         // Sphere, Capsule
    float Height = 2.0f;         // Capsule: total height including both caps
    int Direction = 1;           // Capsule axis: 0 = X, 1 = Y, 2 = Z
    // Mesh: triangle list. Static or kinematic meshes keep the exact triangles; on a
    // dynamic body the mesh becomes its convex hull (Bullet has no dynamic concave shape).
    std::vector<glm::vec3> Vertices;
    std::vector<std::uint32_t> Indices;
    bool IsTrigger = false;
    int Layer = 0; // static colliders and triggers only
    // Static colliders only: rays and sweeps find it, but nothing touches it or passes
    // through it as a trigger (scenery the camera keeps out of and the bus drives
    // through, such as a tree's crown). Ignored on a body's collider.
    bool QueryOnly = false;
    float Friction = 0.6f;
    float Restitution = 0.0f;
    IContactListener* Listener = nullptr;
    void* UserData = nullptr;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- stepping --------------------------------------------------------------
    void Step();
    // With auto delivery off, Step() keeps the tick's contact events until
    // DeliverEvents(), so the caller can first write the new poses back to its
    // objects. Post-step hooks then run before the events.
    void SetAutoDeliverEvents(bool on) { m_autoDeliver = on; }
    void DeliverEvents();
    float FixedDeltaTime() const { return m_fixedDt; }
    // Brake and friction tunings of vehicles are per tick; change only before bodies exist.
    void SetFixedDeltaTime(float seconds);
    void SetGravity(const glm::vec3& g);
    glm::vec3 Gravity() const { return m_gravity; }
    std::uint64_t StepCount() const { return m_stepCount; }
    void SetInterpolationAlpha(float alpha) { m_alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha); }
    float InterpolationAlpha() const { return m_alpha; }

    // --- bodies ----------------------------------------------------------------
    BodyId CreateBody(const BodyDesc& desc);
    void RemoveBody(BodyId body); // also removes its colliders
    bool IsValid(BodyId body) const;

    void SetMass(BodyId body, float mass);
    float Mass(BodyId body) const;
    void SetKinematic(BodyId body, bool kinematic);
    bool IsKinematic(BodyId body) const;
    void SetUseGravity(BodyId body, bool useGravity);
    bool UseGravity(BodyId body) const;
    void SetBodyLayer(BodyId body, int layer);
    void SetDamping(BodyId body, float linear, float angular);

    glm::vec3 Position(BodyId body) const;
    glm::quat Rotation(BodyId body) const;
    // Teleport: no interpolation across the jump, velocities kept.
    void SetPose(BodyId body, const glm::vec3& position, const glm::quat& rotation);
    // The pose to render this frame: last two ticks blended by InterpolationAlpha().
    void InterpolatedPose(BodyId body, glm::vec3& position, glm::quat& rotation) const;
    // Kinematic bodies: reach this pose at the end of the next tick (sweeping, so
    // dynamic bodies are pushed and triggers see the motion). Dynamic bodies teleport.
    void MovePosition(BodyId body, const glm::vec3& position);
    void MoveRotation(BodyId body, const glm::quat& rotation);

    glm::vec3 Velocity(BodyId body) const;
    void SetVelocity(BodyId body, const glm::vec3& v);
    glm::vec3 AngularVelocity(BodyId body) const; // rad/s
    void SetAngularVelocity(BodyId body, const glm::vec3& w);
    void AddForce(BodyId body, const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyId body, const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(BodyId body, const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping(BodyId body) const;
    void WakeUp(BodyId body);
    void* BodyUserData(BodyId body) const;

    // Parking keeps a body (with its colliders and triggers) in Bullet while it
    // meets nothing: no contacts, no triggers, no query hits, no motion. Its pairs of
    // the last tick are forgotten without exit events, as a removal would. Unparking
    // puts it at `position`/`rotation` at rest and finds its pairs at once. For
    // objects that come and go (traffic cars): no allocation either way, where
    // removing and re-adding builds shapes, bodies and broadphase entries anew.
    void SetBodyParked(BodyId body, bool parked, const glm::vec3& position = glm::vec3(0),
                       const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    bool IsBodyParked(BodyId body) const;

    // --- colliders -------------------------------------------------------------
    // `body` none = static collider. Returns none (and logs) for an invalid shape.
    ColliderId AddCollider(BodyId body, const ColliderDesc& desc);
    void RemoveCollider(ColliderId collider);
    bool IsValid(ColliderId collider) const;
    BodyId ColliderBody(ColliderId collider) const;
    bool IsTrigger(ColliderId collider) const;
    void* ColliderUserData(ColliderId collider) const;
    void SetColliderListener(ColliderId collider, IContactListener* listener);
    // Static colliders: move to a new world pose (level editing, moved statics).
    void SetStaticPose(ColliderId collider, const glm::vec3& position, const glm::quat& rotation);
    void SetColliderLayer(ColliderId collider, int layer);
    // Parks a static collider (see SetBodyParked); a body's colliders follow their body.
    void SetColliderParked(ColliderId collider, bool parked);
    bool IsColliderParked(ColliderId collider) const;

    // --- layers ----------------------------------------------------------------
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const { return m_layers.Collides(layerA, layerB); }
    const LayerMatrix& Layers() const { return m_layers; }

    // --- queries ---------------------------------------------------------------
    // `direction` need not be normalised; maxDistance infinite is capped at 10 km. With
    // `staticOnly`, colliders of kinematic and dynamic bodies are passed through.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RayHit& hit,
                 std::uint32_t layerMask = kAllLayers, bool hitTriggers = true,
                 bool staticOnly = false) const;
    // Every collider along the ray, nearest first, at most `maxHits` (0 = no limit).
    // Clears `hits` first; returns the count.
    int RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                   std::vector<RayHit>& hits, std::uint32_t layerMask = kAllLayers, bool hitTriggers = true,
                   int maxHits = 0) const;
    // A sphere of `radius` metres swept from `origin` along `direction`: the first
    // collider it touches, with the distance the centre travelled until then. With
    // `staticOnly`, colliders of kinematic and dynamic bodies are swept through (a
    // camera keeps out of buildings, not out of passing cars). Colliders the sphere
    // already overlaps at the start are not reported.
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                    RayHit& hit, std::uint32_t layerMask = kAllLayers, bool hitTriggers = true,
                    bool staticOnly = false) const;

    // --- Bullet access (vehicle module) -------------------------------------------
    btDiscreteDynamicsWorld* Native() const;
    btRigidBody* NativeBody(BodyId body) const;
    // The body or collider behind a Bullet object (none if it is not ours).
    ColliderId ColliderOf(const btCollisionObject* object, int childIndex) const;
    // Actions run inside every tick, after the collision pass (Bullet's vehicle is one).
    void AddAction(btActionInterface* action);
    void RemoveAction(btActionInterface* action);
    // Pre-step hooks run before the Bullet step, post-step hooks after the contact
    // callbacks, in the order added. Removing during a step is safe.
    void AddStepListener(IStepListener* listener);
    void RemoveStepListener(IStepListener* listener);

    // Internal state; public only so the implementation's helpers can name it.
    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    LayerMatrix m_layers;
    glm::vec3 m_gravity{0.0f, -9.81f, 0.0f};
    float m_fixedDt = 1.0f / 60.0f;
    float m_alpha = 1.0f;
    bool m_autoDeliver = true;
    std::uint64_t m_stepCount = 0;
    std::vector<IStepListener*> m_stepListeners; // null = removed, compacted next step
};

} // namespace bl

#pragma once
// Plain types of the physics world. Units: metres, kilograms, seconds; world space
// is right-handed with Y up (see engine/core/Math.h).
#include <cstdint>
#include <span>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bl {

inline constexpr int kPhysicsLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// How AddForce interprets its vector.
enum class ForceMode {
    Force,          // newtons, applied over the next step
    Impulse,        // newton-seconds, applied at once
    Acceleration,   // m/s^2 over the next step, whatever the mass
    VelocityChange, // m/s at once, whatever the mass
};

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

// Generation-checked handles: a handle to a removed body or collider stays invalid
// even when its slot is reused.
struct BodyId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0; // 0 = none
    explicit operator bool() const { return Generation != 0; }
    bool operator==(const BodyId&) const = default;
};

struct ColliderId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0; // 0 = none
    explicit operator bool() const { return Generation != 0; }
    bool operator==(const ColliderId&) const = default;
    std::uint64_t Key() const { return (std::uint64_t(Generation) << 32) | Index; }
};

struct ContactPoint {
    glm::vec3 Point{0.0f};  // world space, on the other collider's surface
    glm::vec3 Normal{0.0f}; // world space, from the other collider towards this one
    float Separation = 0;   // negative when penetrating, metres
};

// A collision as seen from one side of the pair.
struct CollisionEvent {
    ColliderId Self;
    ColliderId Other;
    glm::vec3 RelativeVelocity{0.0f}; // other's velocity minus this one's, m/s
    std::span<const ContactPoint> Contacts;
};

// Events of the pairs a collider takes part in. Both colliders of a pair get the
// event, each with itself as `self`. Delivered after the step that produced them,
// never from inside Bullet, so a listener may add or remove bodies.
class IContactListener {
public:
    virtual ~IContactListener() = default;
    virtual void OnTriggerEnter(ColliderId self, ColliderId other) {}
    virtual void OnTriggerStay(ColliderId self, ColliderId other) {}
    virtual void OnTriggerExit(ColliderId self, ColliderId other) {}
    virtual void OnCollisionEnter(const CollisionEvent& collision) {}
    virtual void OnCollisionExit(ColliderId self, ColliderId other) {}
};

// Per-tick hooks around the Bullet step (vehicles set their wheel forces before it
// and notify their listeners after it, outside Bullet).
class IStepListener {
public:
    virtual ~IStepListener() = default;
    virtual void OnPreStep(float stepSeconds) {}
    virtual void OnPostStep(float stepSeconds) {}
};

struct RayHit {
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f};
    float Distance = 0; // metres from the ray origin
    ColliderId Collider;
    BodyId Body; // the body owning the collider; none for static colliders
};

} // namespace bl

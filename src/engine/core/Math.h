#pragma once
// Math types of the engine: GLM in the GL convention. World space is right-handed,
// Y up, metres; an object's forward is its local +Z and its right is local -X
// (so a camera looks along +Z of its transform). Angles in the API are degrees.
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace bl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
// Linear RGBA, 0..1 per channel.
using Color = glm::vec4;

namespace Colors {
inline constexpr Color White{1, 1, 1, 1};
inline constexpr Color Black{0, 0, 0, 1};
inline constexpr Color Clear{0, 0, 0, 0};
inline constexpr Color Red{1, 0, 0, 1};
inline constexpr Color Green{0, 1, 0, 1};
inline constexpr Color Blue{0, 0, 1, 1};
inline constexpr Color Yellow{1, 0.92f, 0.016f, 1};
inline constexpr Color Gray{0.5f, 0.5f, 0.5f, 1};
} // namespace Colors

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{-1, 0, 0};

// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), so
// (pitch, yaw, roll) reads the way a level designer sets up a camera.
Quat EulerToQuat(const Vec3& degrees);
Vec3 QuatToEuler(const Quat& q);

// Int sums and products that stop at the int limits instead of wrapping: for
// counters a player can raise without bound (coins, level numbers, play counts).
constexpr int SaturatingAdd(int a, int b) {
    int r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return r;
}
constexpr int SaturatingSub(int a, int b) {
    int r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return r;
}
constexpr int SaturatingMul(int a, int b) {
    int r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return r;
}

inline float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : (v - a) / (b - a);
}
float MoveTowards(float current, float target, float maxDelta);
// Shortest signed turn from one heading to another, in (-180, 180] degrees.
float DeltaAngle(float fromDeg, float toDeg);
// Interpolates headings the short way round (t clamped to [0, 1]); the result is
// not wrapped, so LerpAngle(350, 10, 0.5) is 360.
float LerpAngle(float aDeg, float bDeg, float t);
// Critically damped smoothing (same contract as the usual SmoothDamp helper).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);

} // namespace bl

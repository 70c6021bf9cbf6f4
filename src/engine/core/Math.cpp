/*
 * Converts between Euler angles in degrees and quaternions, and steps or eases values and
 * headings. Both conversions rely on the order Y * X * Z, so they must change together. LerpAngle
 * builds on DeltaAngle, and the vector SmoothDamp runs the scalar one per axis, with the velocity
 * kept by the caller between steps.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace bl {

Quat EulerToQuat(const Vec3& d) {
    Vec3 r = glm::radians(d);
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 QuatToEuler(const Quat& qIn) {
    // Inverse of qy * qx * qz: decompose the rotation matrix for the YXZ order.
    Mat4 m = glm::toMat4(glm::normalize(qIn));
    float x, y, z;
    float m12 = m[2][1]; // row 1, column 2
    x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
    if (std::abs(m12) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near a pitch of 90 or -90 degrees yaw and roll turn about the same axis, so roll is
        // fixed at 0 and yaw takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (deg[i] < 0) deg[i] += 360.0f;
        // A tiny negative angle rounds to exactly 360 after the addition above; this brings it
        // back to 0.
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float DeltaAngle(float fromDeg, float toDeg) {
    // From 350 to 10 the remainder is -340, and adding 360 gives 20.
    float d = std::fmod(toDeg - fromDeg, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    else if (d <= -180.0f)
        d += 360.0f;
    return d;
}

float LerpAngle(float aDeg, float bDeg, float t) {
    return aDeg + DeltaAngle(aDeg, bDeg) * Clamp01(t);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float expo = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = std::clamp(change, -maxChange, maxChange);
    // If change was clamped, this pulls the goal closer, which limits the speed.
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * expo;
    float out = target + (change + temp) * expo;
    // A step that reaches or passes the real target lands on it and stops there.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = dt > 0 ? (out - original) / dt : 0;
    }
    return out;
}

Vec3 SmoothDamp(const Vec3& c, const Vec3& t, Vec3& v, float st, float dt, float ms) {
    return {SmoothDamp(c.x, t.x, v.x, st, dt, ms), SmoothDamp(c.y, t.y, v.y, st, dt, ms),
            SmoothDamp(c.z, t.z, v.z, st, dt, ms)};
}

} // namespace bl

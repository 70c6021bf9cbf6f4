/*
 * Casts a ray through a Bullet world by walking the broadphase and testing each candidate object
 * separately. RayTestExact sets up an ExactRayCallback, the broadphase calls its process for the
 * proxies it finds, and process solves box shapes with RayBox while other shapes go to Bullet.
 * Both routes report into the caller's one result callback, whose m_closestHitFraction limits
 * which box hits are still accepted.
 */
#include "engine/physics/BulletRaycast.h"

#include <cmath>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace bl {

namespace {

// Entry fraction along from->to of the ray into the box, or false on a miss or when
// the ray starts inside (no surface is crossed going in).
bool RayBox(const btTransform& boxPose, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normalWorld) {
    btTransform inv = boxPose.inverse();
    btVector3 a = inv * from;
    // d spans the whole segment and is not normalised, so the t values below are already fractions
    // of from->to. With half 1, a = -3 and d = 4 on an axis, t1 is 0.5 and t2 is 1.
    btVector3 d = inv * to - a;
    btScalar tmin = 0, tmax = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would blow up, so the ray either misses
        // outright or the axis sets no limit.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t1 = (-half[i] - a[i]) / d[i];
        btScalar t2 = (half[i] - a[i]) / d[i];
        btScalar s = -1; // entering through the -half face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        if (t2 < tmax) tmax = t2;
        if (tmin > tmax) return false;
    }
    // No face was crossed at a fraction above 0, so the start is not outside the box.
    if (axis < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normalWorld = boxPose.getBasis() * n;
    fraction = tmin;
    return true;
}

struct ExactRayCallback : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromT, toT;
    btCollisionWorld::RayResultCallback& result;

    ExactRayCallback(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r)
        : from(f), to(t), result(r) {
        fromT.setIdentity();
        fromT.setOrigin(f);
        toT.setIdentity();
        toT.setOrigin(t);
        btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // Segment length, in the units of the normalised direction above.
        m_lambda_max = dir.dot(t - f);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(obj->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(shape);
            btScalar fraction;
            btVector3 normal;
            // On a miss RayBox leaves fraction and normal unset, so they may only be read after it
            // returns true.
            if (RayBox(obj->getWorldTransform(), box->getHalfExtentsWithMargin(), from, to, fraction, normal) &&
                fraction <= result.m_closestHitFraction) {
                btCollisionWorld::LocalRayResult r(obj, nullptr, normal, fraction);
                // True because RayBox has already rotated the normal into world space.
                result.addSingleResult(r, true);
            }
        } else {
            btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, obj->getWorldTransform(), result);
        }
        return true;
    }
};

} // namespace

void RayTestExact(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& callback) {
    ExactRayCallback cb(from, to, callback);
    // The broadphase's rayTest is a non-const member, hence the cast.
    const_cast<btCollisionWorld&>(world).getBroadphase()->rayTest(from, to, cb);
}

} // namespace bl

#pragma once
// Ray test over a Bullet world that is exact for box colliders. Bullet's general
// convex ray test converges only to a tolerance relative to the shape's size: on a
// 500 m road box a wheel ray lands 10 cm off, and a 2 km box is missed altogether.
// Boxes that are collision objects of their own get an analytic slab test here;
// every other shape goes through Bullet's own single-object ray test.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace bl {

void RayTestExact(const btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& callback);

} // namespace bl

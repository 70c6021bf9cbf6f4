#pragma once
// The behaviour at the root of every level object template: where the bus starts,
// the finish, and the route.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class PathMesh;
class Spline;
} // namespace bl
class FinishPoint;

class Level : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "Level"; }

    bl::Ref<bl::Transform> StartPos;
    bl::Ref<FinishPoint> EndPoints;
    bl::Ref<bl::Spline> Spline;
    bl::Ref<bl::PathMesh> PathMesh;
    float PathWidth = 3;
    float UvTile = 5;

    bl::Transform* GetBusSpawnPos() const { return StartPos.Get(); }
    // Moves route point i (world space) to pos's x and z, keeping its height.
    void SetPathPos(int i, const bl::Vec3& pos);
    void ResetPathMesh() {}

    // What a level object lacks to be played ("" when it has all): the Level
    // component on its root, the start, the finish and the route.
    static std::string MissingPart(const bl::GameObject* root);

protected:
    void Start() override;
};

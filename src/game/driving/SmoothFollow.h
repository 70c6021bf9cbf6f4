#pragma once
// A follow rig behind a target with damped height and heading. A target that
// leaves the ground under it (the bus going over the edge of the world) is watched
// from where it last stood: the rig's height does not follow it down, so the view
// looks down the drop instead of sinking with the bus into the space under the
// world.
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class SmoothFollow : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "SmoothFollow"; }

    bl::Ref<bl::Transform> target;
    float distance = 10;
    float height = 5;
    float heightDamping = 2;   // per second
    float rotationDamping = 3; // per second
    bool DontFollowOnDead = true;
    // Metres below the target within which ground counts as under it.
    float GroundProbe = 3.0f;

    void ResetCamera();
    // Metres: the target's height where it last had ground under it (-infinity before
    // it has stood anywhere).
    float StoodHeight() const { return m_hasStood ? m_standHeight : -INFINITY; }

protected:
    void LateUpdate() override;

private:
    // The target's height where it last had ground under it.
    float StandHeight(const bl::Vec3& target);
    float m_standHeight = 0;
    bool m_hasStood = false;
};

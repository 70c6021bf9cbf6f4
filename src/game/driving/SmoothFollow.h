#pragma once
// A follow rig behind a target with damped height and heading.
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

    void ResetCamera();

protected:
    void LateUpdate() override;
};

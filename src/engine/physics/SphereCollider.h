#pragma once
#include "engine/physics/Collider.h"

namespace bl {

class SphereCollider : public Collider {
public:
    std::string_view TypeName() const override { return "SphereCollider"; }
    float Radius() const { return m_radius; } // scaled by the largest scale axis
    void SetRadius(float radius);

protected:
    bool FillShape(ColliderDesc& desc) const override;

private:
    float m_radius = 0.5f;
};

} // namespace bl

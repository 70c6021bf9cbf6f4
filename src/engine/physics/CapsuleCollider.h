/*
 * Capsule collider component that keeps radius, height and axis and supplies them through
 * FillShape when the base class builds the shape.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace bl {

class CapsuleCollider : public Collider {
public:
    std::string_view TypeName() const override { return "CapsuleCollider"; }
    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    float Height() const { return m_height; } // total, both caps included
    void SetHeight(float height);
    int Direction() const { return m_direction; } // axis: 0 = X, 1 = Y, 2 = Z
    void SetDirection(int axis);

protected:
    bool FillShape(ColliderDesc& desc) const override;

private:
    float m_radius = 0.5f;
    // With radius 0.5 the caps take up 1 of these 2 units.
    float m_height = 2.0f;
    int m_direction = 1;
};

} // namespace bl

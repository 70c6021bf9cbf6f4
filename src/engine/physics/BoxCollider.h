#pragma once
#include "engine/physics/Collider.h"

namespace bl {

class BoxCollider : public Collider {
public:
    std::string_view TypeName() const override { return "BoxCollider"; }
    // Full size in the object's local space, metres before scaling.
    Vec3 Size() const { return m_size; }
    void SetSize(const Vec3& size);

protected:
    bool FillShape(ColliderDesc& desc) const override;

private:
    Vec3 m_size{1, 1, 1};
};

} // namespace bl

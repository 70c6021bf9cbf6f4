#pragma once
// The arrows drawn along the route's ribbon mesh. Like Arrow it scrolls while the
// player is not driving and halts while the wheel is held, but it moves the
// ribbon's "_Offset" and never wraps it (the ribbon's texture repeats along its
// whole length, so the offset may grow without bound).
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/PropertyBlock.h"

namespace bl {
class MeshRenderer;
}

class SplineArrow : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "SplineArrow"; }

    bl::Ref<bl::MeshRenderer> meshRenderer; // none = the renderer on this object
    float Speed = -0.5f;
    float SpeedAccel = 0.5f;

    float OffsetX() const { return m_offsetX; }
    float CurrentSpeed() const { return m_speed; }

protected:
    void Start() override;
    void Update() override;

private:
    bl::MeshRenderer* Renderer();

    float m_speed = 0;
    bl::PropertyBlock m_mpb;
    float m_offsetX = 0;
};

#pragma once
// A route arrow painted on the road. Its texture scrolls along the road while the
// player is not driving, and eases to a halt while the wheel is held, so the
// arrows say "go this way" before the start and stay out of the way while driving.
// While the bus stands on it the arrow turns see-through (dithered), so it never
// draws over the bus. All arrows share one material; each keeps its own offset in
// a property block.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/render/PropertyBlock.h"

namespace bl {
class Collider;
class MeshRenderer;
} // namespace bl

class Arrow : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "Arrow"; }

    bl::Ref<bl::MeshRenderer> meshRenderer; // none = the renderer on this object
    float Speed = -0.5f;                    // texture offsets per second while scrolling
    float SpeedAccel = 0.5f;                // change of the scroll speed per second

    // Turns the see-through look on or off; the same value again costs nothing.
    void SetDither(bool b);

    float OffsetX() const { return m_offsetX; }
    float CurrentSpeed() const { return m_speed; }
    bool DitherEnabled() const { return m_enableDither; }

    void OnTriggerEnter(bl::Collider& other) override;
    void OnTriggerStay(bl::Collider& other) override;
    void OnTriggerExit(bl::Collider& other) override;

protected:
    void Start() override;
    void Update() override;

private:
    static bool IsBus(const bl::Collider& collider);
    bl::MeshRenderer* Renderer();

    float m_speed = 0;
    bl::PropertyBlock m_mpb;
    float m_offsetX = 0;
    bl::Vec4 m_MainTex_ST{1, 1, 0, 0};
    bool m_enableDither = false;
};

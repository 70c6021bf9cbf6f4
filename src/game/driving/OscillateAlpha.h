#pragma once
// Pulses the transparency of its object's renderer: alpha = 0.5 + 0.5 sin(2t) with
// t the seconds since the scene was loaded (a period of pi seconds). The renderer
// gets its own copy of the material, so the pulse does not spread to others.
#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"

class OscillateAlpha : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "OscillateAlpha"; }

    // The material pulsed (null until Start, or when the object has no renderer).
    const bl::MaterialPtr& PulsedMaterial() const { return m_material; }

protected:
    void Start() override;
    void Update() override;

private:
    bl::MaterialPtr m_material;
};

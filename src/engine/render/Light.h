#pragma once
// The directional sun: shines along its transform's +Z, optionally casting a
// shadow map. The first enabled light is the one used.
#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"

namespace bl {

class Light : public Component {
public:
    Light() = default;
    ~Light() override;
    std::string_view TypeName() const override { return "Light"; }

    static Light* Sun();

    Color LightColor{1, 0.96f, 0.9f, 1};
    float Intensity = 1.f;
    bool Shadows = true;
    float ShadowStrength = 0.75f;
    float ShadowDistance = 60.f;

    SunLight MakeSun() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_listed = false;
};

// Ambient light and fog of the scene; the first enabled one wins, else defaults.
class SceneLighting : public Component {
public:
    SceneLighting() = default;
    ~SceneLighting() override;
    std::string_view TypeName() const override { return "SceneLighting"; }

    static SceneLighting* Current();

    Environment Settings;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_listed = false;
};

} // namespace bl

#pragma once
// Lives on the real camera's object and gives it the pose of the live virtual
// camera, blending with an ease-in-out curve over `defaultBlend` seconds when the
// live camera changes.
#include <functional>

#include "engine/camera/VirtualCamera.h"

namespace bl {

class CameraBrain : public Behaviour {
public:
    std::string_view TypeName() const override { return "CameraBrain"; }

    float defaultBlend = 2.0f;   // seconds; 0 cuts
    bool ignoreTimeScale = false;

    VirtualCamera* ActiveCamera() const { return m_live.Get(); }
    bool IsBlending() const { return m_blendDuration > 0 && m_blendTime < m_blendDuration; }
    const CameraPose& Output() const { return m_output; }
    // Called with the pose each frame, for lens values (the render camera's FOV).
    std::function<void(const CameraPose&)> onApplyLens;

    // Runs in the camera system's LateFrame, after every LateUpdate.
    void UpdateBrain(float deltaTime, float unscaledDeltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static float EaseInOut(float t) { return t * t * (3.0f - 2.0f * t); }
    Ref<VirtualCamera> m_live;
    CameraPose m_blendFrom;
    CameraPose m_output;
    float m_blendTime = 0, m_blendDuration = 0;
    bool m_hasOutput = false;
};

} // namespace bl

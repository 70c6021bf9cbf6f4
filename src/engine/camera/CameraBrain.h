#pragma once
// Lives on the real camera's object and gives it the pose of the live virtual
// camera, blending with an ease-in-out curve over `defaultBlend` seconds when the
// live camera changes.
//
// With `keepOutTarget` set, the camera also keeps out of the scenery: a sphere of
// `keepOutRadius` is swept from the target (lifted by `keepOutLift`) to where the
// camera would stand, through static colliders only, and a wall, lamp post or tree
// in the way pulls the camera in to just short of it, at once (a view from inside a
// wall is never shown). Once the way is clear again it eases back out at
// `keepOutReturnSpeed`, so a lamp post passing behind the camera does not pop it.
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/camera/VirtualCamera.h"

namespace bl {

class CameraBrain : public Behaviour {
public:
    std::string_view TypeName() const override { return "CameraBrain"; }

    float defaultBlend = 2.0f; // seconds; 0 cuts
    bool ignoreTimeScale = false;
    Ref<Transform> keepOutTarget;    // none: the camera goes wherever the live camera says
    float keepOutRadius = 0.4f;      // metres
    float keepOutLift = 1.0f;        // metres above the target the sweep starts
    float keepOutMinDistance = 2.0f; // metres from the sweep's start, however close the wall
    float keepOutReturnSpeed = 6.0f; // metres per second back out
    std::uint32_t keepOutLayers = 0xFFFFFFFFu;
    // Metres: the sweep starts no lower than this (plus the lift). A rig that watches
    // its target drop from the ground it left sets that ground's height, so the sweep
    // does not run up through the land's edge and pull the camera down after it.
    float keepOutFloor = -INFINITY;
    // How far the camera was pulled in this frame, metres (0 when it stands where the
    // live camera says).
    float KeptOutBy() const { return m_keptOutBy; }

    VirtualCamera* ActiveCamera() const { return m_live.Get(); }
    bool IsBlending() const { return m_blendDuration > 0 && m_blendTime < m_blendDuration; }
    const CameraPose& Output() const { return m_output; }
    // Called with the pose each frame, for lens values (the render camera's FOV).
    std::function<void(const CameraPose&)> onApplyLens;

    // The next update shows the live camera as it is, without blending from the
    // current view: for a scene change under the camera (a level loaded, a player
    // put back on the road), where a blend would fly across unrelated places.
    void Cut() { m_cut = true; }

    // Runs in the camera system's LateFrame, after every LateUpdate.
    void UpdateBrain(float deltaTime, float unscaledDeltaTime);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static float EaseInOut(float t) { return t * t * (3.0f - 2.0f * t); }
    Vec3 KeepOut(const Vec3& wanted, float step);
    Ref<VirtualCamera> m_live;
    CameraPose m_blendFrom;
    CameraPose m_output;
    float m_blendTime = 0, m_blendDuration = 0;
    bool m_hasOutput = false;
    bool m_cut = false;
    float m_reach = INFINITY; // metres from the sweep's start the camera may stand now
    float m_keptOutBy = 0;
};

} // namespace bl

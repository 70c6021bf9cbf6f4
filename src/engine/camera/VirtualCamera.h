#pragma once
// A virtual camera: a candidate pose for the real camera. The brain on the main
// camera shows the live one with the highest priority (ties: the most recently
// enabled) and blends when that changes.
#include "engine/camera/SmoothPath.h"
#include "engine/core/Behaviour.h"

namespace bl {

struct CameraPose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;     // degrees, vertical
    float orthographicSize = 5; // half height in metres, for orthographic cameras
};

// How the camera's position is found.
enum class CameraBody {
    None = 0,             // the camera object's own transform
    HardLockToTarget = 1, // position and rotation of `follow` (a follow rig)
    Transposer = 2,       // `follow` plus `followOffset` in the target's frame, damped
    TrackedDolly = 3,     // on `path` at `pathPosition`
};

// How the camera's rotation is found (after the body).
enum class CameraAim {
    None = 0,       // the body's rotation
    HardLookAt = 1, // look at `lookAt`
};

class VirtualCamera : public Behaviour {
public:
    std::string_view TypeName() const override { return "VirtualCamera"; }

    int Priority() const { return m_priority; }
    void SetPriority(int p) { m_priority = p; }

    CameraBody body = CameraBody::None;
    CameraAim aim = CameraAim::None;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    Vec3 followOffset{0, 3, -8};
    float damping = 0; // seconds to close most of the gap (0 = rigid)
    Ref<SmoothPath> path;
    float pathPosition = 0;           // normalised 0..1
    bool dollyFacesAlongPath = false; // with no aim: face along the path tangent
    float fieldOfView = 60;
    float orthographicSize = 5;

    // The pose computed this frame (valid after the camera system's update). An idle
    // dolly camera is not updated: its pose and its object's transform stay as they
    // were when it was last live.
    const CameraPose& State() const { return m_state; }
    // Recomputes the pose now (the camera system calls it once per frame).
    void UpdateState(float deltaTime);
    // Jump to the target without damping on the next update.
    void OnTargetWarped() { m_warp = true; }
    std::uint64_t ActivationStamp() const { return m_stamp; }

    int m_priority = 10; // field for files: "priority"

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    CameraPose m_state;
    Vec3 m_dampedPos{0, 0, 0};
    bool m_warp = true;
    std::uint64_t m_stamp = 0;
};

} // namespace bl

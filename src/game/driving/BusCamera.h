#pragma once
// The camera rig of a bus template: points the scene's follow rigs at the bus,
// swaps forward/backward views along a path on gear changes, the cab view, and
// the closing move to the right door.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/core/GameTypes.h"

namespace bl {
class SmoothPath;
class VirtualCamera;
} // namespace bl
class SmoothFollow;

class BusCamera : public bl::Behaviour {
public:
    enum class State { None = 0, F2B = 1, B2F = 2, RightDoor = 3 };
    std::string_view TypeName() const override { return "BusCamera"; }

    bl::Ref<bl::Transform> CameraTargt;
    bl::Ref<bl::Transform> BackwardCameraTargt;
    bl::Ref<bl::SmoothPath> PathForward2Backward;
    bl::Ref<bl::VirtualCamera> Forward2BackwardCM;
    bl::Ref<bl::SmoothPath> PathRightDoorCam;
    bl::Ref<bl::VirtualCamera> RightDoorCM;
    bl::Ref<bl::VirtualCamera> CapCM;
    float F2BSpeed = 0.5f;
    float RightDoorPathPos = 0.5f;
    std::vector<bl::Ref<bl::GameObject>> CapViewObjects;
    std::vector<bl::Ref<bl::GameObject>> NonCapViewObjects;

    State CameraState() const { return m_state; }
    SmoothFollow* ForwardCamera() const;
    SmoothFollow* BackwardCamera() const;
    bl::VirtualCamera* ForwardCM() const;
    bl::VirtualCamera* BackwardCM() const;

    void Setup();
    void SetForwardCamera(bool trans);
    void SetBackwardCamera();
    void SetBusView(BusView view);
    void SetRightDoorCam();

protected:
    void Update() override;
    void LateUpdate() override;

private:
    State m_state = State::None;
};

#include "game/driving/BusCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/SmoothPath.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/core/GamePlay.h"
#include "game/driving/SmoothFollow.h"

namespace {
constexpr int kLive = 10;
constexpr int kIdle = 1;
// Higher than kLive, so the cab view wins over whichever camera is live. The other priorities stay
// untouched, and dropping to kCabOff brings that camera back.
constexpr int kCabOn = 20;
constexpr int kCabOff = 0;

void SetPriority(bl::VirtualCamera* camera, int priority) {
    if (camera) camera->SetPriority(priority);
}

// Moves the path's ends onto the two main cameras, so a move starts and ends
// exactly where those cameras stand this frame; inner waypoints and rolls stay.
void Reanchor(bl::SmoothPath* path, bl::VirtualCamera* first, bl::VirtualCamera* last) {
    // With fewer than two waypoints the first and last would not be separate points.
    if (!path || path->WaypointCount() < 2) return;
    bl::Transform* space = path->transform();
    // Waypoints are stored in the path's local space, while the cameras report world positions.
    if (first) path->SetWaypointPosition(0, space->InverseTransformPoint(first->transform()->Position()));
    if (last)
        path->SetWaypointPosition(path->WaypointCount() - 1,
                                  space->InverseTransformPoint(last->transform()->Position()));
}
} // namespace

SmoothFollow* BusCamera::ForwardCamera() const {
    GamePlay* game = GamePlay::Instance();
    return game ? game->ForwardCamera.Get() : nullptr;
}

SmoothFollow* BusCamera::BackwardCamera() const {
    GamePlay* game = GamePlay::Instance();
    return game ? game->BackwardCamera.Get() : nullptr;
}

bl::VirtualCamera* BusCamera::ForwardCM() const {
    GamePlay* game = GamePlay::Instance();
    return game ? game->ForwardCM.Get() : nullptr;
}

bl::VirtualCamera* BusCamera::BackwardCM() const {
    GamePlay* game = GamePlay::Instance();
    return game ? game->BackwardCM.Get() : nullptr;
}

void BusCamera::Setup() {
    m_state = State::None;
    // Whatever view is live, the game camera stays on the bus's side of walls, lamp
    // posts and trees.
    if (GamePlay* game = GamePlay::Instance(); game && game->GameCamera)
        if (auto* brain = game->GameCamera->gameObject()->GetComponent<bl::CameraBrain>()) {
            brain->keepOutTarget = CameraTargt;
            // A bus just placed (a level start, a revive): no blend from the old view,
            // which may be anywhere in the world before.
            brain->Cut();
        }
    if (SmoothFollow* forward = ForwardCamera()) {
        forward->target = CameraTargt;
        forward->ResetCamera();
    }
    if (SmoothFollow* backward = BackwardCamera()) {
        backward->target = BackwardCameraTargt;
        backward->ResetCamera();
    }
    SetForwardCamera(false);
}

// With trans false this is an immediate cut; with true, Update plays the move. Path position 0 is
// the forward end and 1 the backward end, so a move to the back interrupted at 0.4 returns from
// 0.4.
void BusCamera::SetForwardCamera(bool trans) {
    if (trans) {
        // The path camera travels back from wherever it stands now.
        m_state = State::B2F;
        SetPriority(ForwardCM(), kIdle);
        SetPriority(BackwardCM(), kIdle);
        SetPriority(Forward2BackwardCM, kLive);
        return;
    }
    m_state = State::None;
    SetPriority(ForwardCM(), kLive);
    SetPriority(BackwardCM(), kIdle);
    SetPriority(Forward2BackwardCM, kIdle);
    // Back at the forward end, so that the next SetBackwardCamera starts its move from there.
    if (Forward2BackwardCM) Forward2BackwardCM->pathPosition = 0;
}

void BusCamera::SetBackwardCamera() {
    m_state = State::F2B;
    SetPriority(ForwardCM(), kIdle);
    SetPriority(BackwardCM(), kIdle);
    SetPriority(Forward2BackwardCM, kLive);
}

// Only the target state and priorities are set here; Update brings the door camera to
// RightDoorPathPos.
void BusCamera::SetRightDoorCam() {
    m_state = State::RightDoor;
    SetPriority(ForwardCM(), kIdle);
    SetPriority(BackwardCM(), kIdle);
    SetPriority(Forward2BackwardCM, kIdle);
    SetPriority(RightDoorCM, kLive);
}

void BusCamera::SetBusView(BusView view) {
    bool cab;
    switch (view) {
    case BusView::Cab:
        cab = true;
        break;
    case BusView::Default:
        cab = false;
        break;
    default:
        // An unknown view leaves the objects and the priority as they are.
        return;
    }
    for (auto& object : CapViewObjects)
        if (object) object->SetActive(cab);
    for (auto& object : NonCapViewObjects)
        if (object) object->SetActive(!cab);
    SetPriority(CapCM, cab ? kCabOn : kCabOff);
}

void BusCamera::LateUpdate() {
    // A bus that went over the edge is watched from the road it left: the game camera's
    // keep-out sweep starts no lower than that road, so the land's edge between the
    // falling bus and the rig does not pull the camera down under the land.
    GamePlay* game = GamePlay::Instance();
    if (!game || !game->GameCamera) return;
    auto* brain = game->GameCamera->gameObject()->GetComponent<bl::CameraBrain>();
    if (!brain) return;
    float floor = INFINITY;
    for (SmoothFollow* rig : {ForwardCamera(), BackwardCamera()})
        if (rig) floor = std::min(floor, rig->StoodHeight());
    brain->keepOutFloor = std::isfinite(floor) ? floor : -INFINITY;
}

void BusCamera::Update() {
    // Path units for this frame: at a speed of 0.5 and 0.02 s per frame the step is 0.01, so a
    // full move takes 100 frames, or two seconds.
    const float step = F2BSpeed * bl::Time::DeltaTime();
    if (m_state == State::F2B || m_state == State::B2F) {
        // Repeated every frame of the move because the main cameras may travel with the bus
        // meanwhile.
        Reanchor(PathForward2Backward, ForwardCM(), BackwardCM());
        // Without a path camera the move lands on its end view at once.
        float p =
            Forward2BackwardCM ? Forward2BackwardCM->pathPosition : (m_state == State::B2F ? 0.0f : 1.0f);
        if (m_state == State::B2F) {
            p -= step;
            if (p <= 0) {
                m_state = State::None;
                // The path's end was just placed on this camera, so handing over the priority here
                // causes no jump in position.
                SetPriority(ForwardCM(), kLive);
                SetPriority(BackwardCM(), kIdle);
                SetPriority(Forward2BackwardCM, kIdle);
                p = 0;
            }
        } else {
            p += step;
            if (p >= 1) {
                m_state = State::None;
                SetPriority(ForwardCM(), kIdle);
                SetPriority(BackwardCM(), kLive);
                SetPriority(Forward2BackwardCM, kIdle);
                p = 1;
            }
        }
        if (Forward2BackwardCM) Forward2BackwardCM->pathPosition = p;
    }
    if (m_state == State::RightDoor) {
        Reanchor(PathRightDoorCam, ForwardCM(), BackwardCM());
        const float goal = RightDoorPathPos;
        // The success routine waits for None: without a door camera it must not hang.
        float p = RightDoorCM ? RightDoorCM->pathPosition : goal;
        if (p > goal) {
            p -= step;
            if (p <= goal) p = goal;
        } else if (p < goal) {
            p += step;
            if (p >= goal) p = goal;
        }
        // Exact float comparison works because p is assigned the goal itself on arrival: from 0.48
        // with a step of 0.05 and a goal of 0.5, p becomes 0.5, not 0.53.
        if (p == goal) m_state = State::None;
        if (RightDoorCM) RightDoorCM->pathPosition = p;
    }
}

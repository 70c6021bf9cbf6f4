/*
 * Switches walking, figure and the IsInCamera flag together, and ties a pedestrian to its path.
 */
#include "game/driving/Pedestrian.h"

#include "engine/core/GameObject.h"
#include "engine/spline/PathFollower.h"
#include "game/driving/PedestriansPath.h"

void Pedestrian::Awake() {
    Disable();
}

void Pedestrian::Enable() {
    if (Follower) Follower->following = true;
    if (Visual) Visual->SetActive(true);
    IsInCamera = true;
}

void Pedestrian::Disable() {
    if (Follower) Follower->following = false;
    // A probe placed below Visual would be switched off here too, and its next visible event could
    // not wake the pedestrian.
    if (Visual) Visual->SetActive(false);
    IsInCamera = false;
}

void Pedestrian::SetPath(PedestriansPath* path) {
    if (!path) return;
    path->Pedestrian = this;
    if (!Follower) return;
    Follower->spline = path->PathSpline();
    Follower->SetToStart();
}

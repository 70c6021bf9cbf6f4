/*
 * Passes camera visibility events on to the owning pedestrian.
 */
#include "game/driving/PedestrianBound.h"

#include "engine/core/GameObject.h"
#include "game/driving/Pedestrian.h"

Pedestrian* PedestrianBound::Owner() {
    // Looked up on first use and kept; a failed search is repeated at the next event.
    if (!Pedestrian) Pedestrian = gameObject()->GetComponentInParent<::Pedestrian>();
    return Pedestrian.Get();
}

void PedestrianBound::OnBecameVisible() {
    if (auto* p = Owner()) p->Enable();
}

void PedestrianBound::OnBecameInvisible() {
    if (auto* p = Owner()) p->Disable();
}

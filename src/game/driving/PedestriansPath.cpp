/*
 * Resolves the path's spline on first request and keeps it, so later calls skip the component
 * search.
 */
#include "game/driving/PedestriansPath.h"

#include "engine/core/GameObject.h"
#include "engine/spline/Spline.h"
#include "game/driving/Pedestrian.h"

bl::Spline* PedestriansPath::PathSpline() {
    if (!Spline) Spline = gameObject()->GetComponent<bl::Spline>();
    return Spline.Get();
}

#pragma once
// One walking path of a world: a spline the PedestriansManager above it gives
// exactly one pedestrian at start.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class Spline;
}
class Pedestrian;

class PedestriansPath : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "PedestriansPath"; }

    bl::Ref<::Pedestrian> Pedestrian; // set by the manager at start
    bl::Ref<bl::Spline> Spline;       // none = the spline on this object

    // The path's spline: the one set, else the one on this object.
    bl::Spline* PathSpline();
};

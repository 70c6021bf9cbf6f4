#pragma once
// A pedestrian's visibility probe: it sits on an object with a renderer (drawn
// invisible) that moves with the pedestrian, and wakes the pedestrian while any
// camera sees it.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

class Pedestrian;

class PedestrianBound : public bl::Behaviour {
public:
    PedestrianBound() { SetListensForVisibility(true); }
    std::string_view TypeName() const override { return "PedestrianBound"; }

    bl::Ref<::Pedestrian> Pedestrian; // none = the pedestrian above this object

    void OnBecameVisible() override;
    void OnBecameInvisible() override;

private:
    ::Pedestrian* Owner();
};

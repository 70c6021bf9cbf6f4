#pragma once
// A walking figure on a PedestriansPath. It walks only while its probe
// (PedestrianBound) is seen by a camera; off screen it freezes where it is and
// hides its figure, so a world full of pedestrians costs only those in view.
// Starts hidden and frozen.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {
class PathFollower;
}
class PedestrianBound;
class PedestriansPath;

class Pedestrian : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "Pedestrian"; }

    bool IsInCamera = false;
    bl::Ref<::PedestrianBound> PedestrianBound; // visibility probe; keep it outside Visual
    bl::Ref<bl::GameObject> Visual;             // the figure
    bl::Ref<bl::PathFollower> Follower;         // moves this object along the path

    void Enable();
    void Disable();
    void SetPath(PedestriansPath* path);

protected:
    void Awake() override;
};

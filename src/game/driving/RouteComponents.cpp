/*
 * Ties the component names used in level and world files to their classes and lists the members
 * those files may set. A callback binds field names to member pointers; a class registered without
 * one exposes no fields here. The strings are what files refer to, so a renamed member can keep
 * its string and existing files still work.
 */
#include "game/driving/RouteComponents.h"

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/spline/PathFollower.h"
#include "engine/spline/Spline.h"
#include "game/driving/AlignToView.h"
#include "game/driving/AnimStartRandom.h"
#include "game/driving/Arrow.h"
#include "game/driving/DisableOnStart.h"
#include "game/driving/OscillateAlpha.h"
#include "game/driving/ParticleModify.h"
#include "game/driving/Pedestrian.h"
#include "game/driving/PedestrianBound.h"
#include "game/driving/PedestriansConfig.h"
#include "game/driving/PedestriansManager.h"
#include "game/driving/PedestriansPath.h"
#include "game/driving/SplineArrow.h"

void RegisterRouteComponents(bl::ComponentRegistry& registry) {
    // A PedestriansManager's Config field is loaded through Resources, which needs this loader to
    // know the type.
    RegisterPedestriansConfigLoader();
    registry.Register<Arrow>("Arrow", [](bl::FieldSet<Arrow>& f) {
        f.Field("meshRenderer", &Arrow::meshRenderer)
            .Field("Speed", &Arrow::Speed)
            .Field("SpeedAccel", &Arrow::SpeedAccel);
    });
    registry.Register<SplineArrow>("SplineArrow", [](bl::FieldSet<SplineArrow>& f) {
        f.Field("meshRenderer", &SplineArrow::meshRenderer)
            .Field("Speed", &SplineArrow::Speed)
            .Field("SpeedAccel", &SplineArrow::SpeedAccel);
    });
    // PathList can be named in a file, but the manager clears and refills it in Start.
    registry.Register<PedestriansManager>("PedestriansManager", [](bl::FieldSet<PedestriansManager>& f) {
        f.Field("PathList", &PedestriansManager::PathList).Field("Config", &PedestriansManager::Config);
    });
    registry.Register<PedestriansPath>("PedestriansPath", [](bl::FieldSet<PedestriansPath>& f) {
        f.Field("Pedestrian", &PedestriansPath::Pedestrian).Field("Spline", &PedestriansPath::Spline);
    });
    // A value given for IsInCamera does not last: Awake calls Disable, which sets it to false.
    registry.Register<Pedestrian>("Pedestrian", [](bl::FieldSet<Pedestrian>& f) {
        f.Field("IsInCamera", &Pedestrian::IsInCamera)
            .Field("PedestrianBound", &Pedestrian::PedestrianBound)
            .Field("Visual", &Pedestrian::Visual)
            .Field("Follower", &Pedestrian::Follower);
    });
    // Left unset, Pedestrian is searched for in the parents at the first visibility event.
    registry.Register<PedestrianBound>("PedestrianBound", [](bl::FieldSet<PedestrianBound>& f) {
        f.Field("Pedestrian", &PedestrianBound::Pedestrian);
    });
    registry.Register<AlignToView>("AlignToView", [](bl::FieldSet<AlignToView>& f) {
        f.Field("AlignToCamera", &AlignToView::AlignToCamera);
    });
    // Nothing to set: the material is found at start, and the pulse's rate and range are fixed in
    // code.
    registry.Register<OscillateAlpha>("OscillateAlpha");
    registry.Register<ParticleModify>("ParticleModify", [](bl::FieldSet<ParticleModify>& f) {
        f.Field("PsrColorNeedSets", &ParticleModify::PsrColorNeedSets);
    });
    registry.Register<AnimStartRandom>("AnimStartRandom", [](bl::FieldSet<AnimStartRandom>& f) {
        f.Field("Anim", &AnimStartRandom::Anim)
            .Field("animName", &AnimStartRandom::animName)
            .Field("startTimeRangeMin", &AnimStartRandom::startTimeRangeMin)
            .Field("startTimeRangeMax", &AnimStartRandom::startTimeRangeMax);
    });
    registry.Register<DisableOnStart>("DisableOnStart");
}

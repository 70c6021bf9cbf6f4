/*
 * Ties the component names used in scene files to C++ types, and field names to the members they
 * fill. Each Register call gives a type its name and, where it has fields to load, a callback that
 * lists them. The quoted strings are the contract with the scene files: a member can be renamed
 * freely, but changing its string breaks the scenes that use it.
 */
#include "game/core/GameCoreComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/minimap/MiniMap.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/spline/PathMesh.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Image.h"
#include "game/ads/UIBanner.h"
#include "game/core/Env.h"
#include "game/core/FinishPoint.h"
#include "game/core/GameConfigs.h"
#include "game/core/GamePlay.h"
#include "game/core/HeartBar.h"
#include "game/core/Launch.h"
#include "game/core/Level.h"
#include "game/driving/SmoothFollow.h"

void RegisterGameCoreComponents(bl::ComponentRegistry& registry) {
    // GamePlay's GameConfig and VehicleConfig fields below name assets of these types, so their
    // loaders have to be in place by the time a scene is read.
    RegisterGameConfigLoaders();
    registry.Register<Launch>("Launch");
    // A revive relies on StartPos and Spline: GamePlay sets the bus on a route point, or at
    // StartPos when the route has fewer than two points.
    registry.Register<Level>("Level", [](bl::FieldSet<Level>& f) {
        f.Field("StartPos", &Level::StartPos)
            .Field("EndPoints", &Level::EndPoints)
            .Field("Spline", &Level::Spline)
            .Field("PathMesh", &Level::PathMesh)
            .Field("PathWidth", &Level::PathWidth)
            .Field("UvTile", &Level::UvTile);
    });
    registry.Register<FinishPoint>(
        "FinishPoint", [](bl::FieldSet<FinishPoint>& f) { f.Field("Arrow", &FinishPoint::Arrow); });
    registry.Register<HeartBar>("HeartBar", [](bl::FieldSet<HeartBar>& f) {
        f.Field("Hearts", &HeartBar::Hearts)
            .Field("FullColor", &HeartBar::FullColor)
            .Field("EmptyColor", &HeartBar::EmptyColor);
    });
    registry.Register<Env>("Env", [](bl::FieldSet<Env>& f) {
        f.Field("DisableObjects", &Env::DisableObjects)
            .Field("ObjectsNeedActive", &Env::ObjectsNeedActive)
            .Field("ObjectsNeedInActive", &Env::ObjectsNeedInActive);
    });
    // Level, Bus and LevelData are not bound, since GamePlay::LevelLoad fills them for each
    // attempt. Several references, such as MiniMap and VpcCanvas, may stay empty because GamePlay
    // tests them before use, but without VehicleConfig every level load fails for want of a bus.
    registry.Register<GamePlay>("GamePlay", [](bl::FieldSet<GamePlay>& f) {
        f.Field("GameCamera", &GamePlay::GameCamera)
            .Field("ResultParticle", &GamePlay::ResultParticle)
            .Field("Theme", &GamePlay::Theme)
            .Field("UIBanner", &GamePlay::UIBanner)
            .Field("GameConfig", &GamePlay::GameConfig)
            .Field("VehicleConfig", &GamePlay::VehicleConfig)
            .Field("VpcCanvas", &GamePlay::VpcCanvas)
            .Field("MainEnv", &GamePlay::MainEnv)
            .Field("ForwardCamera", &GamePlay::ForwardCamera)
            .Field("BackwardCamera", &GamePlay::BackwardCamera)
            .Field("ForwardCM", &GamePlay::ForwardCM)
            .Field("BackwardCM", &GamePlay::BackwardCM)
            .Field("MiniMap", &GamePlay::MiniMap)
            .Field("StartEngineAudioSource", &GamePlay::StartEngineAudioSource)
            .Field("MainSceneLight", &GamePlay::MainSceneLight);
    });
}

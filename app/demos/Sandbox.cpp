/*
 * Builds a drivable scene from a world, a level and a bus, then adds cameras, a minimap and a key
 * handler around them. BuildSandbox does this in dependency order: the world must be loaded before
 * the level and bus are created in it, and the bus must stand at the start marker before the
 * cameras and UI are pointed at it. Any missing piece ends the build early with a LoadResult that
 * names the file concerned. Afterwards SandboxKeys links the parts at run time, reading the
 * reverse flag from the keyboard driver and the M key from the input.
 */
#include "demos/Sandbox.h"

#include "demos/KeyboardDriver.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/minimap/MiniMap.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"
#include "engine/scene/SceneManager.h"
#include "engine/traffic/TrafficController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleController.h"

namespace bl {

namespace {

// Sandbox-only keys: the rear camera follows the reverse gear, M opens the big map.
class SandboxKeys : public Behaviour {
public:
    std::string_view TypeName() const override { return "SandboxKeys"; }
    Ref<KeyboardDriver> driver;
    Ref<VirtualCamera> rearCamera;
    Ref<MiniMap> map;
    Ref<GameObject> frame;
    // cornerZoom repeats the 55 that BuildUi gives the map at the start; if the two differ, the
    // corner view changes after the first trip to full screen.
    float cornerZoom = 55, bigZoom = 160;

protected:
    void Update() override {
        // The follow camera has priority 10, so 20 puts the rear camera above it and 5 puts it
        // back below. It is set on each update, so the camera tracks the driver's flag without
        // extra state.
        if (driver && rearCamera) rearCamera->SetPriority(driver->WantsReverse() ? 20 : 5);
        if (map && Input::GetKeyDown(Key::M)) {
            map->ToggleFullScreen();
            // Read back after the toggle, so zoom, corners and frame follow the map's real state
            // and not a separate flag that could drift from it.
            const bool big = map->IsFullScreen();
            map->SetZoom(big ? bigZoom : cornerZoom);
            map->SetCornerStyle(big ? CornerStyle::Free : CornerStyle::Rounded);
            if (frame) frame->SetActive(!big);
            map->Refresh();
        }
    }
};

void Fail(LoadResult& r, const std::string& file, const std::string& message) {
    r.errors.push_back({file, "/", message});
}

RectTransform* AddRect(GameObject* go, Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 pos) {
    auto* rt = go->AddComponent<RectTransform>();
    // The same point is passed for both anchors, so the rectangle hangs from one spot of its
    // parent and keeps `size` instead of stretching.
    rt->SetLayout(anchor, anchor, pivot, size, pos);
    return rt;
}

// Builds the canvas with the map, the bus marker and the help line, and returns its root. The
// caller finds "MiniMap" and "MiniMapFrame" by name below that root, so a rename here must be made
// there too.
GameObject* BuildUi(Scene& scene, Transform* bus) {
    GameObject* ui = GameObject::Create("SandboxUI", &scene);
    ui->AddComponent<RectTransform>();
    auto* canvas = ui->AddComponent<Canvas>();
    canvas->ReferenceResolution = {1920, 1080};
    canvas->MatchWidthOrHeight = 0.5f;

    // A white rim behind the map so it reads as a device on the windscreen.
    GameObject* frame = GameObject::Create("MiniMapFrame", ui->transform());
    // The frame is 392 wide and the map 376, and their corner offsets are 28 and 36, so the rim
    // shows 8 units on each side.
    AddRect(frame, {1, 1}, {1, 1}, {392, 392}, {-28, -28});
    auto* rim = frame->AddComponent<Image>();
    rim->Colour = {1, 1, 1, 0.9f};
    rim->Shape = ImageShape::RoundedRectangle;
    rim->Corners = CornerStyle::Rounded;
    rim->RaycastTarget = false;
    rim->Thickness = 0; // a filled shape: thickness > 0 would draw only its outline

    GameObject* mapGo = GameObject::Create("MiniMap", ui->transform());
    AddRect(mapGo, {1, 1}, {1, 1}, {376, 376}, {-36, -36});
    auto* mask = mapGo->AddComponent<Image>();
    mask->Shape = ImageShape::RoundedRectangle;
    mask->Corners = CornerStyle::Rounded;
    mask->Thickness = 0;
    auto* map = mapGo->AddComponent<MiniMap>();
    map->Target = bus;
    map->CameraHeight = 40; // well inside the world's fog start, so the map stays clear
    map->SetZoom(55);
    map->SetFullScreenMapSize({1000, 1000});
    map->SetFullScreenMapPosition({960, -540, 0});

    GameObject* marker = GameObject::Create("BusMarker", mapGo->transform());
    // Anchored to the middle of the map object, so the dot keeps to the centre when the map
    // changes size.
    AddRect(marker, {0.5f, 0.5f}, {0.5f, 0.5f}, {26, 26}, {0, 0});
    auto* dot = marker->AddComponent<Image>();
    dot->Colour = {1.f, 0.35f, 0.1f, 1};
    dot->Shape = ImageShape::Circle;
    dot->RaycastTarget = false;
    dot->Thickness = 0;

    GameObject* helpBg = GameObject::Create("HelpPanel", ui->transform());
    AddRect(helpBg, {0, 0}, {0, 0}, {1180, 64}, {20, 18});
    auto* panel = helpBg->AddComponent<Image>();
    panel->Colour = {0.05f, 0.07f, 0.1f, 0.55f};
    panel->Shape = ImageShape::RoundedRectangle;
    panel->CornerRadius = 14;
    panel->Thickness = 0;
    panel->RaycastTarget = false;
    GameObject* help = GameObject::Create("Help", helpBg->transform());
    AddRect(help, {0, 0}, {0, 0}, {1140, 50}, {22, 8});
    auto* text = help->AddComponent<Text>();
    text->SetText("W/S throttle/brake   A/D steer   Space handbrake   R reverse   M map");
    text->FontSize = 30;
    text->Colour = {1, 1, 1, 0.92f};
    return ui;
}

// Returns at the first failure. Objects created before that point are not destroyed here.
LoadResult BuildSandbox(Scene& scene) {
    LoadResult r;
    GameObject* inputGo = GameObject::Create("VehicleInput", &scene);
    inputGo->AddComponent<OnScreenControls>();

    // A world that is already loaded is reused; otherwise it is added next to this scene, and a
    // load failure is passed on with the loader's own errors.
    Scene* world = SceneManager::GetSceneByName(kSandboxWorld);
    if (!world) {
        LoadResult w = SceneManager::LoadSceneNow(kSandboxWorld, LoadSceneMode::Additive);
        if (!w.Ok()) return w;
        world = SceneManager::GetSceneByName(kSandboxWorld);
    }
    // The level and the bus belong to the world, as in the game: they go with it.
    SceneManager::SetActiveScene(world);
    GameObject* level = InstantiateTemplate(kSandboxLevel);
    // The bus is not attempted without a level, so a missing level is reported as the level's
    // error alone.
    GameObject* bus = level ? InstantiateTemplate(kSandboxBus) : nullptr;
    // Switched back before the checks below, so an early return also leaves this scene active and
    // not the world.
    SceneManager::SetActiveScene(&scene);
    // Fail returns nothing; the comma expression records the error in r and then returns r.
    if (!level)
        return Fail(r, std::string(kSandboxLevel) + ".json", "the sandbox level could not be created"), r;
    if (!bus) return Fail(r, std::string(kSandboxBus) + ".json", "the sandbox bus could not be created"), r;
    Transform* start = level->transform()->Find("StartPos");
    if (!start) return Fail(r, std::string(kSandboxLevel) + ".json", "the level has no \"StartPos\""), r;

    auto* vehicle = bus->GetComponent<VehicleController>();
    if (!vehicle) return Fail(r, std::string(kSandboxBus) + ".json", "the bus has no VehicleController"), r;
    bus->transform()->SetPosition(start->Position());
    bus->transform()->SetRotation(start->Rotation());
    // The simulation, when it already exists, is moved to the same pose as the transform, so the
    // two agree from the start.
    if (VehicleSim* sim = vehicle->Sim()) sim->Teleport(start->Position(), start->Rotation());
    // The marker is only deactivated, not destroyed: its position is still read below to place the
    // main camera.
    start->gameObject()->SetActive(false);
    auto* driver = bus->AddComponent<KeyboardDriver>();
    if (auto* traffic = GameObject::FindObjectOfType<TrafficController>())
        traffic->SetCenterPoint(bus->transform());

    Transform* camTarget = bus->transform()->Find("CameraTarget");
    Transform* rearTarget = bus->transform()->Find("BackwardCameraTarget");
    // Both targets are optional. The front one falls back to the bus itself, and the rear one to
    // whatever the front one became, so neither camera is left without a target.
    if (!camTarget) camTarget = bus->transform();
    if (!rearTarget) rearTarget = camTarget;

    GameObject* camGo = GameObject::Create("Main Camera", &scene);
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    cam->FieldOfView = 55;
    cam->FarClip = 600;
    cam->BackgroundColor = {0.62f, 0.76f, 0.92f, 1};
    camGo->AddComponent<CameraBrain>()->defaultBlend = 0.6f;
    // The offset is added in world axes and ignores the way the bus faces; the virtual cameras
    // carry their own offsets.
    camGo->transform()->SetPosition(start->Position() + Vec3(0, 5, -14));

    GameObject* rig = GameObject::Create("FollowCam", &scene);
    auto* follow = rig->AddComponent<VirtualCamera>();
    follow->body = CameraBody::Transposer;
    follow->aim = CameraAim::HardLookAt;
    follow->follow = camTarget;
    follow->lookAt = camTarget;
    follow->followOffset = {0, 4.2f, -13.5f};
    follow->damping = 0.3f;
    follow->fieldOfView = 55;
    // Lies between the rear camera's two values, 5 and 20, which is what lets SandboxKeys switch
    // views by changing the rear camera alone.
    follow->SetPriority(10);

    GameObject* rearRig = GameObject::Create("RearCam", &scene);
    auto* rear = rearRig->AddComponent<VirtualCamera>();
    rear->body = CameraBody::Transposer;
    rear->aim = CameraAim::HardLookAt;
    rear->follow = rearTarget;
    rear->lookAt = rearTarget;
    rear->followOffset = {0, 4.2f, -13.5f};
    rear->damping = 0.3f;
    rear->fieldOfView = 55;
    rear->SetPriority(5);

    GameObject* ui = BuildUi(scene, bus->transform());
    auto* keys = ui->AddComponent<SandboxKeys>();
    keys->driver = driver;
    keys->rearCamera = rear;
    // Neither lookup is checked for null: both rely on the names BuildUi has just given its direct
    // children.
    keys->map = ui->transform()->Find("MiniMap")->gameObject()->GetComponent<MiniMap>();
    keys->frame = ui->transform()->Find("MiniMapFrame")->gameObject();
    (void)vehicle;
    return r;
}

} // namespace

void RegisterSandboxScene() {
    SceneManager::RegisterBuilder(kSandboxScene, BuildSandbox);
    ComponentRegistry& registry = ComponentRegistry::Get();
    // Makes a repeated call harmless for the component: the type is registered once, while the
    // scene builder above is handed over each time.
    if (registry.Find("KeyboardDriver")) return;
    registry.Register<KeyboardDriver>("KeyboardDriver", [](FieldSet<KeyboardDriver>& f) {
        // Only the vehicle link and the four rates are listed; the current pedal values and the
        // reverse flag are not.
        f.Field("vehicle", &KeyboardDriver::vehicle)
            .Field("pedalRise", &KeyboardDriver::pedalRise)
            .Field("pedalFall", &KeyboardDriver::pedalFall)
            .Field("steerSpeed", &KeyboardDriver::steerSpeed)
            .Field("steerReturn", &KeyboardDriver::steerReturn);
    });
}

} // namespace bl

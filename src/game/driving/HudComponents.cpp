/*
 * Connects the HUD classes to the names under which scene data and buttons refer to them.
 * RegisterHudComponents gives each component type a name and a list of settable fields, then
 * registers the methods that a UiAction can call by target and method name. The strings are the
 * outward contract and the member pointers the inward one, so a C++ rename need not touch the
 * strings, while changing a string breaks whatever still uses the old one.
 */
#include "game/driving/HudComponents.h"

#include "engine/anim/Animator.h"
#include "engine/minimap/MapMarker.h"
#include "engine/minimap/MapPath.h"
#include "engine/minimap/MiniMap.h"
#include "engine/render/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UiAction.h"
#include "game/driving/BigMap.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GearButton.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/UISteeringWheel.h"

namespace {
// Each entry pairs a type and method name with a member function that takes no arguments. A
// handler missing from this list cannot be found by name, so a new button method has to be added
// here as well as to its class.
void RegisterHudActions() {
    using bl::UiActions;
    UiActions::Register<GameScreen>("GameScreen", "OnClickGear", &GameScreen::OnClickGear);
    UiActions::Register<GameScreen>("GameScreen", "OnClickChangeView", &GameScreen::OnClickChangeView);
    UiActions::Register<GameScreen>("GameScreen", "OnOpenBigMap", &GameScreen::OnOpenBigMap);
    UiActions::Register<GameScreen>("GameScreen", "OnClickSetting", &GameScreen::OnClickSetting);
    UiActions::Register<GameScreen>("GameScreen", "OnClickSkin", &GameScreen::OnClickSkin);
    UiActions::Register<GameScreen>("GameScreen", "OnClickBack", &GameScreen::OnClickBack);
    UiActions::Register<GameScreen>("GameScreen", "OnClickSkip", &GameScreen::OnClickSkip);
    UiActions::Register<GameScreen>("GameScreen", "OnClickReset", &GameScreen::OnClickReset);
    // Not a click handler of its own, but callable by name like one. Calling it again restarts the
    // engine sequence from the beginning.
    UiActions::Register<GameScreen>("GameScreen", "StartEngine", &GameScreen::StartEngine);
    UiActions::Register<GuideScreen>("GuideScreen", "OnClickTapToStart", &GuideScreen::OnClickTapToStart);
    UiActions::Register<GuideScreen>("GuideScreen", "ShowStopGuide", &GuideScreen::ShowStopGuide);
    // Opens the map directly, whereas GameScreen.OnOpenBigMap goes through the HUD's BigMap
    // reference and does nothing when that is null.
    UiActions::Register<BigMap>("BigMap", "OnOpen", &BigMap::OnOpen);
    UiActions::Register<BigMap>("BigMap", "OnCloseBigMap", &BigMap::OnCloseBigMap);
}
} // namespace

// The full class headers are needed here, because a member pointer cannot be formed from a forward
// declaration.
void RegisterHudComponents(bl::ComponentRegistry& registry) {
    registry.Register<UISteeringWheel>("UISteeringWheel", [](bl::FieldSet<UISteeringWheel>& f) {
        f.Field("rectTransform", &UISteeringWheel::rectTransform)
            .Field("steeringWheelMaximumsteerAngle", &UISteeringWheel::steeringWheelMaximumsteerAngle)
            .Field("steeringWheelResetPosSpeed", &UISteeringWheel::steeringWheelResetPosSpeed)
            .Field("steeringWheelCenterDeadZoneRadius", &UISteeringWheel::steeringWheelCenterDeadZoneRadius);
    });
    // The list keeps its order, which is the order in which the actions run on touch-down.
    registry.Register<GearButton>(
        "GearButton", [](bl::FieldSet<GearButton>& f) { f.Field("onPress", &GearButton::onPress); });
    // Only what a scene sets up is listed. ActivePointerId is left out because it is set at run
    // time before each press, and the private state because the HUD manages it itself. The two
    // radii belong together: SpeakerRadius has to stay below SteeringWheelRadius, or no press
    // would count as being on the ring.
    registry.Register<GameScreen>("GameScreen", [](bl::FieldSet<GameScreen>& f) {
        f.Field("SpeedText", &GameScreen::SpeedText)
            .Field("LevelText", &GameScreen::LevelText)
            .Field("BtnResset", &GameScreen::BtnResset)
            .Field("StartScreen", &GameScreen::StartScreen)
            .Field("Gear", &GameScreen::Gear)
            .Field("SteeringWheel", &GameScreen::SteeringWheel)
            .Field("SteeringWheelRectTransform", &GameScreen::SteeringWheelRectTransform)
            .Field("SteeringWheelRadius", &GameScreen::SteeringWheelRadius)
            .Field("SpeakerRadius", &GameScreen::SpeakerRadius)
            .Field("UISteeringWheel", &GameScreen::UISteeringWheel)
            .Field("DamageFx", &GameScreen::DamageFx)
            .Field("Guide", &GameScreen::Guide)
            .Field("BigMap", &GameScreen::BigMap)
            .Field("ViewIcon", &GameScreen::ViewIcon)
            .Field("ViewIconSprites", &GameScreen::ViewIconSprites)
            .Field("BtnBusView", &GameScreen::BtnBusView);
    });
    // CanMove is exposed, so a scene can start with steering refused: GameScreen's press test
    // fails while it is false. FirstGuide, HasStopGuide and StopCarByGuide are not settable from
    // here.
    registry.Register<GuideScreen>("GuideScreen", [](bl::FieldSet<GuideScreen>& f) {
        f.Field("GuideWheel", &GuideScreen::GuideWheel)
            .Field("GearGuide", &GuideScreen::GearGuide)
            .Field("FirstGuides", &GuideScreen::FirstGuides)
            .Field("StopGuide", &GuideScreen::StopGuide)
            .Field("Guide1Tick", &GuideScreen::Guide1Tick)
            .Field("Gear", &GuideScreen::Gear)
            .Field("GearGuideMask", &GuideScreen::GearGuideMask)
            .Field("BtnTapToStart", &GuideScreen::BtnTapToStart)
            .Field("CanMove", &GuideScreen::CanMove);
    });
    registry.Register<BigMap>("BigMap", [](bl::FieldSet<BigMap>& f) {
        f.Field("Zoom", &BigMap::Zoom)
            .Field("ObjectsHide", &BigMap::ObjectsHide)
            .Field("MiniMapMask", &BigMap::MiniMapMask)
            .Field("MiniMapBg", &BigMap::MiniMapBg)
            .Field("Outline", &BigMap::Outline)
            .Field("MiniMap", &BigMap::MiniMap)
            .Field("ObjectsShow", &BigMap::ObjectsShow)
            .Field("Route", &BigMap::Route)
            .Field("FinishMarker", &BigMap::FinishMarker);
    });
    RegisterHudActions();
}

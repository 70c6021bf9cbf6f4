/*
 * Shows and hides the tutorial hints as the HUD and the tap-to-start button call for them. The
 * start and turn hints share one animated object, and m_guideType remembers which was shown last,
 * so a request to hide the other has no effect. OnStartGame sets up a round, and the tap then
 * hands control to the HUD's StartEngine.
 */
#include "game/driving/GuideScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/core/ProfileKeys.h"
#include "game/driving/GameScreen.h"
#include "game/screens/UIManager.h"

namespace {
void SetActive(const bl::Ref<bl::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}
template <class C> void SetObjectActive(const bl::Ref<C>& c, bool active) {
    if (c) c->gameObject()->SetActive(active);
}
} // namespace

GuideScreen::GuideScreen() : FirstGuide(ProfileKeys::FirstGuide) {}

// FirstGuide is initialised here, before OnStartGame or HideWheelGuide reads it.
void GuideScreen::Awake() {
    FirstGuide.Init();
}

void GuideScreen::OnStartGame() {
    ShowStartGuide();
    SetActive(GearGuide, false);
    SetActive(StopGuide, false);
    SetActive(GearGuideMask, false);
    CanMove = true;
    // Read once, so all first-time hints are switched by the same answer.
    const bool first = FirstGuide.Value();
    for (auto& go : FirstGuides)
        SetActive(go, first);
    HasStopGuide = false;
    StopCarByGuide = false;
    SetObjectActive(Guide1Tick, false);
    SetActive(BtnTapToStart, true);
}

void GuideScreen::OnClickTapToStart() {
    SetObjectActive(GuideWheel, false);
    SetActive(BtnTapToStart, false);
    // The screen manager's HUD when there is one; this overlay sits inside the HUD
    // otherwise (a HUD shown on its own, as in the tool scenes).
    ::GameScreen* hud = nullptr;
    if (UIManager* ui = UIManager::Instance()) hud = ui->GameScreen.Get();
    if (!hud) hud = GetComponentInParent<::GameScreen>();
    if (hud) hud->StartEngine();
}

void GuideScreen::ShowStartGuide() {
    if (GuideWheel) {
        GuideWheel->gameObject()->SetActive(true);
        GuideWheel->Play("Start");
    }
    m_guideType = GuideType::Start;
}

void GuideScreen::ShowTurnGuide() {
    if (GuideWheel) {
        GuideWheel->gameObject()->SetActive(true);
        GuideWheel->Play("Turn");
    }
    m_guideType = GuideType::Turn;
}

// A call with Start while the turn hint is current returns at once and leaves FirstGuide alone.
// The type is kept after hiding, so repeating a call is harmless: by then the flag is false and is
// not written again.
void GuideScreen::HideWheelGuide(GuideType type) {
    if (type != m_guideType) return;
    SetObjectActive(GuideWheel, false);
    if (type == GuideType::Start && FirstGuide.Value()) {
        FirstGuide.SetValue(false);
        for (auto& go : FirstGuides)
            SetActive(go, false);
    }
}

void GuideScreen::ShowGearGuide() {
    SetActive(GearGuide, true);
}

void GuideScreen::HideGearGuide() {
    SetActive(GearGuide, false);
}

void GuideScreen::ShowGear() {
    if (Gear) Gear->SetAnchoredPosition({0, 0});
}

void GuideScreen::HideGear() {
    // Far enough above its anchor to be off any screen the canvas scales to.
    if (Gear) Gear->SetAnchoredPosition({0, 800});
}

// StopCarByGuide stays true until the next release, whereas HasStopGuide lasts until OnStartGame.
void GuideScreen::ShowStopGuide() {
    HasStopGuide = true;
    StopCarByGuide = true;
    SetActive(StopGuide, true);
}

// Does nothing until a stop hint has been shown in this round, so ordinary releases of the wheel
// pass through.
void GuideScreen::OnRelease() {
    if (!HasStopGuide) return;
    StopCarByGuide = false;
    SetActive(StopGuide, false);
}

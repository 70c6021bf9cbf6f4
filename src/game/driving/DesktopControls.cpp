#include "game/driving/DesktopControls.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "game/core/GamePlay.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/UISteeringWheel.h"
#include "game/screens/CoinReward.h"
#include "game/screens/FailScreen.h"
#include "game/screens/MainScreen.h"
#include "game/screens/PausedScreen.h"
#include "game/screens/SkinReward.h"
#include "game/screens/SuccScreen.h"
#include "game/screens/TouchPad.h"
#include "game/screens/UIManager.h"
#include "services/adsdk/UiAdPresenter.h"

namespace {

constexpr float kPi = 3.14159265f;
// A press the game did not take as a hold is lifted after this many frames and
// pressed again after the second count, as a player would try again.
constexpr std::uint64_t kPressSettleFrames = 3;
constexpr std::uint64_t kRetryFrames = 15;

bl::Vec2 CenterOf(bl::GameObject* go) {
    if (auto* rt = dynamic_cast<bl::RectTransform*>(go->transform())) return rt->WorldBounds().Center();
    const bl::Vec3 p = go->transform()->Position();
    return {p.x, p.y};
}

bool IsUnder(const bl::GameObject* go, const bl::GameObject* root) {
    for (bl::Transform* t = go ? go->transform() : nullptr; t; t = t->Parent())
        if (t->gameObject() == root) return true;
    return false;
}

bool Usable(bl::Button* b) {
    return b && b->IsActiveAndEnabled() && b->IsInteractable();
}

// The usable button under `root` whose click runs `method` ("Type.Method").
bl::Button* FindButton(bl::GameObject* root, std::string_view method) {
    if (!root || !root->ActiveInHierarchy()) return nullptr;
    for (bl::Button* b : root->GetComponentsInChildren<bl::Button>())
        for (const auto& a : b->OnClickActions)
            if (a.Method == method && Usable(b)) return b;
    return nullptr;
}

// The button the player last selected on this screen, if it can still be pressed.
bl::Button* FocusedButton(bl::GameObject* screen) {
    bl::GameObject* selected = bl::EventSystem::Current().SelectedGameObject();
    if (!selected || !IsUnder(selected, screen)) return nullptr;
    bl::Button* b = selected->GetComponent<bl::Button>();
    return Usable(b) ? b : nullptr;
}

// The wheel reads the finger as an unsigned angle to screen up (0..180) and a side
// (right of the centre, or not), and turns by the change of that angle, signed by
// the side the finger is on now. So a step across the vertical line through the
// centre is misread (at the top it even turns the wheel the wrong way). The finger
// is therefore kept off that line by this margin, and a step that would cross it
// lands on the other side where the wheel's own rule gives the turn asked for.
constexpr float kLineMargin = 1.f; // degrees

// Where to put the finger (unsigned angle u, side) so that the wheel turns by
// `delta` degrees. Staying on the same side is the plain circular motion; where
// that would reach the line the finger passes to the other side instead.
void NextFinger(float& u, bool& right, float delta) {
    const float onRight = u + delta; // the wheel adds the change on the right
    const float onLeft = u - delta;  // and subtracts it on the left
    const bool rightOk = onRight >= kLineMargin && onRight <= 180.f - kLineMargin;
    const bool leftOk = onLeft >= kLineMargin && onLeft <= 180.f - kLineMargin;
    if (right ? rightOk : !leftOk) {
        u = std::clamp(onRight, kLineMargin, 180.f - kLineMargin);
        right = true;
    } else {
        u = std::clamp(onLeft, kLineMargin, 180.f - kLineMargin);
        right = false;
    }
}

} // namespace

void DesktopControls::Awake() {
    if (LoadBindings) Bindings = InputBindings::Load();
    bl::Input::SetPadDeadZone(Bindings.PadDeadZone);
}

void DesktopControls::OnDisable() {
    ReleaseWheel();
    if (m_tapPending) {
        bl::Input::InjectPointerUp(TapPointerId, m_tapPx.x, m_tapPx.y);
        m_tapPending = false;
    }
}

bool DesktopControls::Held(InputBindings::Action a) const {
    for (std::int32_t k : Bindings.Keys[a])
        if (bl::Input::GetKey(k)) return true;
    for (bl::PadButton b : Bindings.PadButtons[a])
        if (bl::Input::GetPadButton(b)) return true;
    return (m_axisHeld >> a) & 1;
}

bool DesktopControls::Pressed(InputBindings::Action a) const {
    for (std::int32_t k : Bindings.Keys[a])
        if (bl::Input::GetKeyDown(k)) return true;
    for (bl::PadButton b : Bindings.PadButtons[a])
        if (bl::Input::GetPadButtonDown(b)) return true;
    return ((m_axisHeld & ~m_axisWasHeld) >> a) & 1;
}

void DesktopControls::ReadPadAxes() {
    m_axisWasHeld = m_axisHeld;
    m_axisHeld = 0;
    for (int a = 0; a < InputBindings::ActionCount; ++a)
        for (bl::PadAxis axis : Bindings.PadAxes[a])
            if (bl::Input::GetPadAxis(axis) > Bindings.TriggerThreshold)
                m_axisHeld = static_cast<std::uint8_t>(m_axisHeld | (1u << a));
}

float DesktopControls::ReadSteer() const {
    // Held with a turn, the gentle key asks for a part of the lock: the wheel turns
    // that far and stays, so a long bend needs no tapping.
    const float share = Held(InputBindings::SteerGently) ? Bindings.GentleTurnLock : 1.f;
    const int keys = (Held(InputBindings::SteerRight) ? 1 : 0) - (Held(InputBindings::SteerLeft) ? 1 : 0);
    if (keys != 0) return static_cast<float>(keys) * share;
    const float stick =
        Bindings.HasSteerAxis ? std::clamp(bl::Input::GetPadAxis(Bindings.SteerAxis), -1.f, 1.f) : 0.f;
    return stick * share;
}

void DesktopControls::TapAt(const bl::Vec2& uiPoint) {
    if (m_tapPending) return; // one finger for taps: the first tap of a frame wins
    m_tapPx = bl::UiScreenToPointer(uiPoint);
    bl::Input::InjectPointerDown(TapPointerId, m_tapPx.x, m_tapPx.y);
    m_tapPending = true;
}

// Only what a finger at the target's centre would really press: a key must not
// press whatever covers the target (the pause screen over the HUD, say).
void DesktopControls::Tap(bl::GameObject* target) {
    if (!target) return;
    const bl::Vec2 at = CenterOf(target);
    bl::UiRaycastHit hit;
    if (bl::EventSystem::Current().Raycast(at, hit) && hit.Interactable && IsUnder(hit.Object, target))
        TapAt(at);
}

void DesktopControls::Tap(bl::Button* button) {
    if (button) Tap(button->gameObject());
}

// The wheel steps in Update; here its step for this frame is done, so the finger's
// next move is measured from where the wheel really is. What is injected here is
// applied at the start of the next frame, as a finger's motion between frames.
void DesktopControls::LateUpdate() {
    if (m_tapPending) { // a tap lasts one frame: its release follows its press
        bl::Input::InjectPointerUp(TapPointerId, m_tapPx.x, m_tapPx.y);
        m_tapPending = false;
    }
    ReadPadAxes();
    bool realPressed = false, realHeld = false;
    for (int i = 0; i < bl::Input::PointerCount(); ++i) {
        const bl::Pointer& p = bl::Input::PointerAt(i);
        if (bl::Input::IsDerivedPointer(p.Id)) continue;
        realPressed = realPressed || p.PressedThisFrame;
        realHeld = realHeld || p.Held;
    }
    if (realPressed) {
        ReleaseWheel();
        m_yielded = true;
    }
    const bool drivePressed = Pressed(InputBindings::Drive);
    if (drivePressed && !realHeld) m_yielded = false;
    m_steer = ReadSteer();

    if (Pressed(InputBindings::Pause)) PressPause();
    if (Pressed(InputBindings::Confirm)) PressConfirm();
    if (Pressed(InputBindings::Gear)) PressGear();
    // The first press of an attempt is the tap that starts the engine.
    if (drivePressed) {
        UIManager* ui = UIManager::Instance();
        GuideScreen* guide = ui ? ui->GuideScreen.Get() : nullptr;
        if (guide && guide->BtnTapToStart && guide->BtnTapToStart->ActiveInHierarchy())
            Tap(FindButton(guide->BtnTapToStart.Get(), "GuideScreen.OnClickTapToStart"));
    }
    DriveWheel(realHeld);
}

void DesktopControls::PressGear() {
    GamePlay* game = GamePlay::Instance();
    UIManager* ui = UIManager::Instance();
    GameScreen* hud = ui ? ui->GameScreen.Get() : nullptr;
    if (!game || game->GameState != GameState::Gaming || !hud || !hud->Gear) return;
    bl::GameObject* gear = hud->Gear->gameObject();
    if (gear->ActiveInHierarchy()) Tap(gear);
}

bool DesktopControls::PressPause() {
    UIManager* ui = UIManager::Instance();
    // A shown ad is closed with its own button, once it offers one.
    if (bl::svc::ads::InstallUiAdPresenter().CurrentFullscreen()) {
        bl::Button* close = bl::svc::ads::InstallUiAdPresenter().CloseButton();
        if (Usable(close)) Tap(close);
        return true;
    }
    if (PausedScreen* paused = PausedScreen::Instance();
        paused && paused->gameObject()->ActiveInHierarchy()) {
        bl::Button* resume = paused->gameObject()->GetComponentInChildren<bl::Button>();
        if (Usable(resume))
            Tap(resume);
        else
            Tap(paused->gameObject()); // a tap anywhere on it resumes
        return true;
    }
    bl::GameObject* root = ui ? ui->gameObject() : nullptr;
    for (std::string_view close :
         {"SettingScreen.OnClickClose", "ShopScreen.OnClickClose", "BigMap.OnCloseBigMap"})
        if (bl::Button* b = FindButton(root, close)) {
            Tap(b);
            return true;
        }
    GamePlay* game = GamePlay::Instance();
    if (!game || game->GameState != GameState::Gaming || !ui || !ui->GameScreen) return false;
    if (bl::Button* b = FindButton(ui->GameScreen->gameObject(), "UIManager.ShowPausedScreen")) {
        Tap(b);
        return true;
    }
    return false;
}

bool DesktopControls::PressConfirm() {
    if (bl::svc::ads::InstallUiAdPresenter().CurrentFullscreen()) return PressPause();
    if (PausedScreen* paused = PausedScreen::Instance(); paused && paused->gameObject()->ActiveInHierarchy())
        return PressPause();
    struct Screen {
        bl::GameObject* object;
        std::string_view method;
    };
    // What the autopilot presses: the free way on.
    SkinReward* skin = SkinReward::Instance();
    CoinReward* coins = CoinReward::Instance();
    SuccScreen* succ = SuccScreen::Instance();
    FailScreen* fail = FailScreen::Instance();
    UIManager* ui = UIManager::Instance();
    const Screen screens[] = {
        {skin ? skin->gameObject() : nullptr, "SkinReward.OnClickNoThank"},
        {coins ? coins->gameObject() : nullptr, "CoinReward.OnClickNoThank"},
        {succ ? succ->gameObject() : nullptr, "SuccScreen.ClickCollect"},
        {fail ? fail->gameObject() : nullptr, "FailScreen.OnClickNoThanks"},
        {ui && ui->MainScreen ? ui->MainScreen->gameObject() : nullptr, "MainScreen.OnClickPlay"},
    };
    for (const Screen& s : screens) {
        if (!s.object || !s.object->ActiveInHierarchy()) continue;
        bl::Button* b = FocusedButton(s.object);
        if (!b) b = FindButton(s.object, s.method);
        if (!b) continue; // not offered yet (still animating in)
        Tap(b);
        return true;
    }
    GuideScreen* guide = ui ? ui->GuideScreen.Get() : nullptr;
    if (guide && guide->BtnTapToStart && guide->BtnTapToStart->ActiveInHierarchy()) {
        if (bl::Button* b = FindButton(guide->BtnTapToStart.Get(), "GuideScreen.OnClickTapToStart")) {
            Tap(b);
            return true;
        }
    }
    return false;
}

bl::Vec2 DesktopControls::WheelCentre(const GameScreen& hud) const {
    // Where the wheel takes its centre from when it is grabbed.
    const UISteeringWheel* wheel = hud.UISteeringWheel.Get();
    const bl::RectTransform* rect =
        wheel && wheel->rectTransform ? wheel->rectTransform.Get() : hud.SteeringWheelRectTransform.Get();
    const bl::Vec3 c = rect->Position();
    return {c.x, c.y};
}

bl::Vec2 DesktopControls::FingerPoint(const GameScreen& hud, float unsignedDeg, bool right) const {
    const float angleDeg = right ? unsignedDeg : -unsignedDeg;
    const float scale = std::abs(hud.SteeringWheelRectTransform->LossyScale().x);
    const float radius = HoldRadiusFraction * hud.SpeakerRadius * (scale > 0 ? scale : 1.f);
    const float a = angleDeg * kPi / 180.f;
    return m_centre + bl::Vec2(std::sin(a), std::cos(a)) * radius;
}

bool DesktopControls::PressWouldReachTouchPad(const bl::Vec2& uiPoint) const {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->TouchPad) return true;
    bl::UiRaycastHit hit;
    if (!bl::EventSystem::Current().Raycast(uiPoint, hit) || !hit.Interactable) return false;
    return IsUnder(hit.Object, ui->TouchPad->gameObject());
}

void DesktopControls::ReleaseWheel() {
    if (!m_holding) return;
    bl::Input::InjectPointerUp(WheelPointerId, m_fingerPx.x, m_fingerPx.y);
    m_holding = false;
}

void DesktopControls::DriveWheel(bool realPointerHeld) {
    GamePlay* game = GamePlay::Instance();
    UIManager* ui = UIManager::Instance();
    GameScreen* hud = ui ? ui->GameScreen.Get() : nullptr;
    UISteeringWheel* wheel = hud ? hud->UISteeringWheel.Get() : nullptr;
    const bool want = Held(InputBindings::Drive) && !m_yielded && !realPointerHeld;
    const std::uint64_t frame = bl::Time::FrameCount();
    if (!m_holding) {
        if (!want || frame < m_retryFrame || !game || !wheel || !hud->SteeringWheelRectTransform) return;
        // Only where a finger's press would count: a drivable attempt, the wheel shown.
        if (game->GameState != GameState::Gaming || !game->IsStageReady() || !hud->EngineStarted() ||
            !hud->IsActiveAndEnabled() || !wheel->gameObject()->ActiveInHierarchy())
            return;
        if (hud->Guide && !hud->Guide->CanMove) return;
        const float pressU = std::clamp(PressAngle, kLineMargin, 180.f - kLineMargin);
        m_centre = WheelCentre(*hud);
        m_grabbed = false;
        const bl::Vec2 at = FingerPoint(*hud, pressU, true);
        if (!PressWouldReachTouchPad(at)) return; // a screen or an ad covers the wheel
        m_fingerU = pressU;
        m_fingerRight = true;
        m_fingerPx = bl::UiScreenToPointer(at);
        bl::Input::InjectPointerDown(WheelPointerId, m_fingerPx.x, m_fingerPx.y);
        m_holding = true;
        m_pressFrame = frame;
        return;
    }
    if (!want || !game || !wheel || !hud->SteeringWheelRectTransform) {
        ReleaseWheel();
        return;
    }
    if (!game->IsHolding() || hud->ActivePointerId != WheelPointerId) {
        if (frame - m_pressFrame >= kPressSettleFrames) {
            ReleaseWheel();
            m_retryFrame = frame + kRetryFrames;
        }
        return;
    }
    if (!m_grabbed) {
        // The wheel keeps the centre it took when grabbed, also if the HUD moves
        // later (the banner strip coming and going): circle around that one.
        m_grabbed = true;
        m_centre = WheelCentre(*hud);
    }
    // Towards the angle asked for, at the finger's rate; with nothing asked, back to
    // centre by the wheel's own spring-back step per frame.
    const float target = m_steer * wheel->steeringWheelMaximumsteerAngle;
    const float step = m_steer == 0 ? std::abs(wheel->steeringWheelResetPosSpeed)
                                    : Bindings.TurnRateDegreesPerSecond * bl::Time::DeltaTime();
    const float delta = std::clamp(target - wheel->steeringWheelAngle, -step, step);
    if (std::abs(delta) < 1e-4f) return;
    NextFinger(m_fingerU, m_fingerRight, delta);
    m_fingerPx = bl::UiScreenToPointer(FingerPoint(*hud, m_fingerU, m_fingerRight));
    bl::Input::InjectPointerMove(WheelPointerId, m_fingerPx.x, m_fingerPx.y);
}

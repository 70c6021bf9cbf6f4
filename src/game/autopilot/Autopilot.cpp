#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/vehicle/VehicleController.h"
#include "game/core/FinishPoint.h"
#include "game/core/GamePlay.h"
#include "game/core/Level.h"
#include "game/driving/Bus.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/UISteeringWheel.h"
#include "game/screens/CoinReward.h"
#include "game/screens/FailScreen.h"
#include "game/screens/SkinReward.h"
#include "game/screens/SuccScreen.h"
#include "game/screens/UIManager.h"
#include "services/adsdk/Sandbox.h"
#include "services/adsdk/UiAdPresenter.h"

namespace {

constexpr float kPi = 3.14159265f;

double Now() {
    return bl::Time::TimeSinceStart();
}

// A UI object is tapped at the middle of its bounds, as its position may sit at an edge; anything
// else gives its plain x and y.
bl::Vec2 CenterOf(bl::GameObject* go) {
    if (auto* rt = dynamic_cast<bl::RectTransform*>(go->transform())) return rt->WorldBounds().Center();
    const bl::Vec3 p = go->transform()->Position();
    return {p.x, p.y};
}

// The active button under `root` whose click runs `method` ("Type.Method").
bl::Button* FindButton(bl::GameObject* root, const char* method) {
    if (!root) return nullptr;
    for (bl::Button* b : root->GetComponentsInChildren<bl::Button>())
        for (const auto& a : b->OnClickActions)
            if (a.Method == method && b->IsActiveAndEnabled() && b->IsInteractable()) return b;
    return nullptr;
}

} // namespace

// The bot has to outlive scene loads, or its count of ended attempts would start over.
void Autopilot::Awake() {
    bl::GameObject::DontDestroyOnLoad(gameObject());
}

// Sends only the press; the release follows in the next Update, which does nothing else that
// frame. The 0.4 s pause binds only callers that check m_nextButtonTime.
void Autopilot::Tap(const bl::Vec2& uiPoint) {
    m_tapPoint = bl::UiScreenToPointer(uiPoint);
    bl::Input::InjectPointerDown(ButtonFinger, m_tapPoint.x, m_tapPoint.y);
    m_tapPending = true;
    m_nextButtonTime = Now() + 0.4;
}

// An ad is closed the way a player closes it: with the overlay's close button once
// it appears, and for a rewarded video only after its countdown has granted the
// reward. Nothing else is pressed while an ad covers the game.
bool Autopilot::HandleShownAd() {
    bl::svc::ads::UiAdPresenter& overlay = bl::svc::ads::InstallUiAdPresenter();
    const bl::svc::ads::AdId shown = overlay.CurrentFullscreen();
    if (!shown) return false;
    ReleaseWheel();
    bl::Button* close = overlay.CloseButton();
    // True without a tap still means the screen is covered, so Update stops here and waits for the
    // button.
    if (!close || !close->IsActiveAndEnabled() || !close->IsInteractable()) return true;
    if (bl::svc::ads::Sandbox::RewardRemaining(shown) > 0) return true;
    Tap(CenterOf(close->gameObject()));
    return true;
}

// When no usable button runs the method, nothing is pressed and the pause before the next tap is
// left as it was.
bool Autopilot::TapObjectWithAction(bl::GameObject* root, const char* method) {
    bl::Button* b = FindButton(root, method);
    if (!b) return false;
    Tap(CenterOf(b->gameObject()));
    return true;
}

// Returns true even while the tap is still held back, so that Update leaves the result screen
// alone until the reward screen has gone. A skin reward is handled before a coin reward.
bool Autopilot::PressRewardScreens() {
    bl::GameObject* screen = nullptr;
    const char* method = nullptr;
    if (SkinReward* skin = SkinReward::Instance()) {
        screen = skin->gameObject();
        method = "SkinReward.OnClickNoThank";
    } else if (CoinReward* coins = CoinReward::Instance()) {
        screen = coins->gameObject();
        method = "CoinReward.OnClickNoThank";
    }
    if (!screen) return false;
    if (Now() >= m_nextButtonTime) TapObjectWithAction(screen, method);
    return true;
}

// Lifts the finger where it last was, so the release brings no extra movement. Calling it with no
// finger down does nothing, so callers need not check first.
void Autopilot::ReleaseWheel() {
    if (!m_holding) return;
    bl::Vec2 px{0, 0};
    if (const bl::Pointer* p = bl::Input::FindPointer(WheelFinger)) px = p->Position;
    bl::Input::InjectPointerUp(WheelFinger, px.x, px.y);
    m_holding = false;
}

// A stop on the route holds the bus until the finger is lifted, so lift it as a
// player would; the next frame presses again.
bool Autopilot::LiftForStopGuide() {
    UIManager* ui = UIManager::Instance();
    GuideScreen* guide = ui ? ui->GuideScreen.Get() : nullptr;
    if (!guide && ui && ui->GameScreen) guide = ui->GameScreen->Guide.Get();
    return guide && guide->StopCarByGuide && m_holding;
}

void Autopilot::Update() {
    if (m_tapPending) { // the button's release, one frame after its press
        bl::Input::InjectPointerUp(ButtonFinger, m_tapPoint.x, m_tapPoint.y);
        m_tapPending = false;
        return;
    }
    if (HandleShownAd()) return;
    if (Done()) {
        ReleaseWheel();
        return;
    }
    GamePlay* game = GamePlay::Instance();
    UIManager* ui = UIManager::Instance();
    if (!game || !ui) return;

    if (game->GameState == GameState::Result) {
        ReleaseWheel();
        if (PressRewardScreens()) return;
        if (m_phase != Phase::Result) {
            m_phase = Phase::Result;
            m_resultReported = false;
            m_lastLevel = game->CurrentLevel();
            m_lastSuccess = game->Heart() > 0;
            m_endTime = Now() - m_readyTime;
            m_endResets = game->ResetCount;
        }
        const bool shown =
            m_lastSuccess ? SuccScreen::Instance() != nullptr : FailScreen::Instance() != nullptr;
        if (shown && !m_resultReported) {
            m_resultReported = true;
            ++m_ended;
            if (Report)
                Report(fmt::format(R"({{"level":{},"result":"{}","seconds":{:.2f},"resets":{}}})",
                                   m_lastLevel, m_lastSuccess ? "success" : "fail", m_endTime, m_endResets));
            m_nextButtonTime = Now() + 0.6;
            return;
        }
        if (shown && !Done() && Now() >= m_nextButtonTime) {
            if (m_lastSuccess) {
                if (auto* s = SuccScreen::Instance())
                    TapObjectWithAction(s->gameObject(), "SuccScreen.ClickCollect");
            } else if (auto* f = FailScreen::Instance()) {
                TapObjectWithAction(f->gameObject(), "FailScreen.OnClickNoThanks");
            }
        }
        return;
    }

    if (game->GameState != GameState::Gaming) return;
    if (m_phase == Phase::Result) m_phase = Phase::Waiting;
    if (!game->IsStageReady()) {
        ReleaseWheel();
        m_wasReady = false;
        m_phase = Phase::Waiting;
        return;
    }
    if (!m_wasReady) {
        m_wasReady = true;
        m_readyTime = Now();
        m_readyFrame = bl::Time::FrameCount();
        m_along = -1;
        m_nextButtonTime = Now() + 0.5;
        m_stuckSince = -1;
    }
    GameScreen* hud = ui->GameScreen.Get();
    GuideScreen* guide = ui->GuideScreen.Get();
    if (!hud) return;
    if (guide && guide->BtnTapToStart && guide->BtnTapToStart->ActiveInHierarchy()) {
        if (Now() >= m_nextButtonTime)
            TapObjectWithAction(guide->BtnTapToStart.Get(), "GuideScreen.OnClickTapToStart");
        return;
    }
    if (!hud->EngineStarted()) return;
    if (m_phase == Phase::Waiting) m_phase = Phase::Driving;
    Drive();
}

// Scales a steer of -1..1 to the wheel's own limit: 0.5 with a maximum of 270 gives 135 degrees.
// 270 also stands in when there is no wheel.
float Autopilot::WheelAngleFor(float steer) const {
    UIManager* ui = UIManager::Instance();
    UISteeringWheel* wheel = ui && ui->GameScreen ? ui->GameScreen->UISteeringWheel.Get() : nullptr;
    return std::clamp(steer, -1.f, 1.f) * (wheel ? wheel->steeringWheelMaximumsteerAngle : 270.f);
}

void Autopilot::Drive() {
    GamePlay* game = GamePlay::Instance();
    GameScreen* hud = UIManager::Instance()->GameScreen.Get();
    Bus* bus = game->Bus.Get();
    Level* level = game->Level.Get();
    UISteeringWheel* wheel = hud->UISteeringWheel.Get();
    if (!bus || !level || !level->Spline || !wheel || !hud->SteeringWheelRectTransform) return;
    bl::Spline* route = level->Spline.Get();
    bl::Transform* t = bus->transform();
    const float speed = bus->Vehicle ? std::abs(bus->Vehicle->SpeedKmh()) : 0.f;
    const double now = Now();

    // Pure pursuit: aim at a point ahead on the route (or backwards while reversing).
    const bl::Vec3 p = t->Position();
    const bool reversing = m_phase == Phase::Reversing;
    // The nearest route point moves little between frames: search the whole route
    // a few times a second and follow the bus's speed in between. The rhythm counts
    // from the level's start, so a level drives the same however it was reached.
    const bool search = (bl::Time::FrameCount() - m_readyFrame) % 6 == 0 || m_along < 0;
    if (search)
        m_along = route->NearestDistance(p);
    else
        m_along += (reversing ? -1.f : 1.f) * speed / 3.6f * bl::Time::DeltaTime();
    const float along = m_along;
    const float lookahead = 8.f + speed * 0.22f;
    bl::Vec3 target = route->EvaluatePositionAtDistance(std::min(route->Length(), along + lookahead));
    if (along + lookahead >= route->Length() && level->EndPoints)
        target = level->EndPoints->transform()->Position();
    bl::Vec3 to = target - p;
    to.y = 0;
    bl::Vec3 fwd = t->Forward();
    fwd.y = 0;
    bl::Vec3 right = t->Right();
    right.y = 0;
    float steer = 0;
    if (glm::length(to) > 0.01f && glm::length(fwd) > 0.01f) {
        to = glm::normalize(to);
        fwd = glm::normalize(fwd);
        const float angle = std::atan2(glm::dot(to, glm::normalize(right)), glm::dot(to, fwd)) * 180.f / kPi;
        steer = std::clamp(angle / 32.f, -1.f, 1.f);
    }
    if (reversing) steer = -steer;

    // Speed: hold to drive, lift to brake, slower into bends.
    const float wanted = reversing ? 8.f : std::max(12.f, 32.f - 20.f * std::abs(steer));
    bool hold = reversing || speed < wanted + 3.f;
    if (m_holding && speed > wanted + 7.f) hold = false;

    // Stuck against something: shift into reverse, back off, shift back.
    if (m_phase == Phase::Driving) {
        if (m_holding && game->IsHolding() && speed < 1.5f) {
            if (m_stuckSince < 0) m_stuckSince = now;
        } else {
            m_stuckSince = -1;
        }
        if (m_stuckSince >= 0 && now - m_stuckSince > 1.5 && now >= m_nextButtonTime && hud->Gear) {
            Tap(CenterOf(hud->Gear->gameObject()));
            m_phase = Phase::Reversing;
            m_reverseUntil = now + 2.5;
            m_stuckSince = -1;
            return;
        }
    } else if (m_phase == Phase::Reversing && now >= m_reverseUntil && now >= m_nextButtonTime && hud->Gear) {
        Tap(CenterOf(hud->Gear->gameObject()));
        m_phase = Phase::Driving;
        return;
    }

    // The finger circles the centre the wheel had when it was pressed, as the wheel
    // itself steers around that centre: when the layout moves the wheel during a press
    // (a banner arriving), a hand stays where it is rather than jumping with it.
    auto fingerAt = [&](float angleDeg) {
        const float a = angleDeg * kPi / 180.f;
        return bl::UiScreenToPointer(m_pressCentre + bl::Vec2(std::sin(a), std::cos(a)) * m_pressRadius);
    };

    if (!hold || LiftForStopGuide()) {
        ReleaseWheel();
        return;
    }
    if (m_holding && !game->IsHolding() && now - m_pressTime > 0.25) {
        ReleaseWheel(); // the press did not count: lift and press again
        return;
    }
    if (!m_holding) {
        const bl::Vec3 c3 = hud->SteeringWheelRectTransform->Position();
        const bl::UiRect box = hud->SteeringWheelRectTransform->WorldBounds();
        m_pressCentre = {c3.x, c3.y};
        m_pressRadius = std::max(12.f, 0.38f * std::min(box.Width, box.Height));
        m_fingerAngle = 0;
        const bl::Vec2 px = fingerAt(m_fingerAngle);
        bl::Input::InjectPointerDown(WheelFinger, px.x, px.y);
        m_holding = true;
        m_pressTime = now;
        return;
    }
    if (!game->IsHolding()) return;
    // Circle the finger by what the wheel still has to turn, a little each frame,
    // as a hand would.
    const float delta = std::clamp(WheelAngleFor(steer) - wheel->steeringWheelAngle, -24.f, 24.f);
    if (std::abs(delta) > 0.5f) {
        m_fingerAngle += delta;
        if (m_fingerAngle > 180.f) m_fingerAngle -= 360.f;
        if (m_fingerAngle <= -180.f) m_fingerAngle += 360.f;
        const bl::Vec2 px = fingerAt(m_fingerAngle);
        bl::Input::InjectPointerMove(WheelFinger, px.x, px.y);
    }
}

/*
 * Turns the hold state and the wheel value into throttle, brake, handbrake and steering on each
 * Update, and FeedVPC then writes them to the driver-input record chosen in Start. Throttle and
 * brakes move between 0 and 1 through GetInput. Two flags shape the start: SetStartEngineBrake
 * applies the foot brake, then SetStartEngine releases it and lets the bus creep until the
 * player's first press. Collisions give sound and vibration, and a fall takes hearts through
 * GamePlay.
 */
#include "game/driving/Bus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleLight.h"
#include "game/analytics/GAWrapper.h"
#include "game/core/GamePlay.h"
#include "game/driving/AudioManager.h"
#include "game/driving/CarLight.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/UISteeringWheel.h"
#include "game/driving/Vibrator.h"
#include "game/screens/UIManager.h"

namespace {
// The wheel value below which the wheel counts as centred.
constexpr float kWheelCentred = 0.01f;
constexpr float kShiftSoundDelay = 0.1f; // seconds of game time
} // namespace

void Bus::Awake() {
    HideLights();
    // Saved before Update lowers the limit for the slow start, so that the normal top speed can be
    // put back afterwards.
    if (Vehicle) m_maxSpeed = Vehicle->TopSpeed();
}

void Bus::Start() {
    IsFallDead = false;
    if (auto* controls = bl::OnScreenControls::Instance()) {
        inputs = &controls->Inputs;
        m_inputsOwner = controls;
    } else if (Vehicle) {
        // No shared record in this scene (a test or tool scene): drive the
        // controller through its own record instead.
        Vehicle->UseSharedInput = false;
        inputs = &Vehicle->Input;
    }
    if (Vehicle) {
        Vehicle->SetSemiAutomaticGear(true);
        // Muted while the gear is set up below; the delayed task turns the sound on again.
        Vehicle->SetShiftingSoundEnabled(false);
        Vehicle->RequestGear(0);
        Vehicle->SetNeutralGear(false);
        // The bus's engine is silent; the HUD plays the engine-start sound.
        Vehicle->EngineIdleVolume = 0;
        Vehicle->EngineMinVolume = 0;
        Vehicle->EngineMaxVolume = 0;
    }
    m_shiftSoundTask = StartTask(EnableShiftingSoundLater());
    StartTask(SetupLightsNextFrame());
}

bl::Task Bus::EnableShiftingSoundLater() {
    co_await bl::Seconds(kShiftSoundDelay);
    if (Vehicle) Vehicle->SetShiftingSoundEnabled(true);
}

bl::Task Bus::SetupLightsNextFrame() {
    co_await bl::NextFrame();
    for (auto* light : gameObject()->GetComponentsInChildren<bl::VehicleLight>(true))
        light->SetRenderMode(bl::LightRenderMode::ForceVertex);
}

void Bus::HideLights() {
    for (CarLight* group : {BrakeLeft.Get(), BrakeRight.Get(), ReverseLeft.Get(), ReverseRight.Get(),
                            IndicatorLeft.Get(), IndicatorRight.Get()})
        if (group) group->Hide();
}

GuideScreen* Bus::Guide() {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->GameScreen) return nullptr;
    return ui->GameScreen->Guide.Get();
}

// Without a HUD or wheel the value is 0, which Update treats as a centred wheel.
float Bus::WheelInput() {
    UIManager* ui = UIManager::Instance();
    if (!ui || !ui->GameScreen || !ui->GameScreen->UISteeringWheel) return 0;
    return ui->GameScreen->UISteeringWheel->input;
}

void Bus::SetGearD() {
    if (!Vehicle) return;
    Vehicle->SetSemiAutomaticGear(true);
    Vehicle->RequestGear(0);
    Vehicle->SetNeutralGear(false);
}

void Bus::SetGearR() {
    if (!Vehicle) return;
    Vehicle->SetSemiAutomaticGear(true);
    Vehicle->RequestGear(-1);
    Vehicle->SetNeutralGear(false);
}

void Bus::SetStartEngineBrake() {
    m_StartEngineBrake = true;
}

// From here Update applies throttle with nobody holding, and caps the speed at startCarSpeed until
// the first real press.
void Bus::SetStartEngine() {
    m_startSlowMove = true;
    m_StartEngineBrake = false;
}

void Bus::DisableShiftingSoundOnce() {
    if (Vehicle) Vehicle->SetShiftingSoundEnabled(false);
    // The pending task is stopped first; otherwise its shorter remaining delay would switch the
    // sound on too early for this request.
    StopTask(m_shiftSoundTask);
    m_shiftSoundTask = StartTask(EnableShiftingSoundLater());
}

// Moves the value linearly and clamps it. At the default rate of 100 and a 0.02 s frame the step
// is 2, so a value goes from 0 to 1 in one frame; a rate of 5 would take ten frames.
float Bus::GetInput(float last, bool on) const {
    const float dt = bl::Time::DeltaTime();
    const float next = on ? last + dt * UIButtonSensitivity : last - dt * UIButtonGravity;
    return std::clamp(next, 0.0f, 1.0f);
}

void Bus::Update() {
    GamePlay* game = GamePlay::Instance();
    GuideScreen* guide = Guide();
    // The guide can hold the bus still even while the player presses, and without a GamePlay the
    // bus counts as not driven.
    const bool run = game && game->IsHolding() && game->IsPlaying() && !(guide && guide->StopCarByGuide);

    bool on = m_startSlowMove;
    if (run) {
        // The first real press ends the slow start for the rest of the attempt.
        m_startSlowMove = false;
        on = true;
    }

    throttleInput = GetInput(throttleInput, on);

    const float speed = Vehicle ? std::fabs(Vehicle->SpeedKmh()) : 0.0f;
    // With no config assigned, the value comes from a default-constructed one. The :: is needed
    // because the member CarConfig hides the type of the same name.
    const float brakeLightSpeed = CarConfig ? CarConfig->BrakeLightSpeed : ::CarConfig{}.BrakeLightSpeed;
    if (on) {
        brakeInput = GetInput(brakeInput, false);
        handbrakeInput = GetInput(handbrakeInput, false);
        // Stays true once set, which tells a bus that has been driven from one still waiting for
        // its start: only the former brakes because of its speed.
        m_hasMoved = true;
    } else if (m_StartEngineBrake || (m_hasMoved && speed > brakeLightSpeed)) {
        // Still rolling: slow down with the foot brake.
        brakeInput = GetInput(brakeInput, true);
    } else {
        // Down to walking pace (or never moved): hold with the handbrake.
        brakeInput = GetInput(brakeInput, false);
        handbrakeInput = GetInput(handbrakeInput, true);
    }

    steeringWheelInput = WheelInput();

    const float ceiling =
        std::fabs(steeringWheelInput) > kWheelCentred ? turnedCarThrottle : straightCarThrottle;
    // The cap is stored back into throttleInput, so the next frame ramps from the capped value
    // rather than from the raw one.
    throttleInput = std::min(throttleInput, ceiling);

    if (Vehicle) {
        const float indicatorOn = CarConfig ? CarConfig->IndicatorLightOn : ::CarConfig{}.IndicatorLightOn;
        bl::IndicatorState indicator = bl::IndicatorState::Off;
        // Needs throttle as well as a turned wheel, so the indicator goes off when the throttle
        // falls to 0 even if the wheel stays turned.
        if (std::fabs(steeringWheelInput) > indicatorOn && throttleInput > 0)
            indicator = steeringWheelInput > 0 ? bl::IndicatorState::Right : bl::IndicatorState::Left;
        if (Vehicle->Indicator() != indicator) Vehicle->SetIndicator(indicator);
        // Written every frame, so the normal limit returns by itself in the same frame that a
        // press clears m_startSlowMove.
        Vehicle->SetTopSpeed(m_startSlowMove ? startCarSpeed : m_maxSpeed);
    }

    FeedVPC();
}

void Bus::FeedVPC() {
    if (!Vehicle || !inputs) return;
    if (inputs != &Vehicle->Input && !m_inputsOwner) return; // the shared record's owner is gone
    inputs->Throttle = throttleInput;
    inputs->Brake = brakeInput;
    // Positive values steer right, matching the indicator choice in Update, so the left input is
    // subtracted.
    inputs->Steer = rightInput - leftInput + steeringWheelInput + gyroInput + joystickInput;
    inputs->Handbrake = handbrakeInput;
    inputs->Boost = boostInput;
}

void Bus::OnCollisionEnter(const bl::Collision& collision) {
    if (collision.ContactCount() == 0) return;
    // Contact with a trigger volume is not a bump.
    if (collision.Other && collision.Other->IsTrigger()) return;
    OnHited();
}

void Bus::OnHited() {
    GamePlay* game = GamePlay::Instance();
    if (!game || !game->IsPlaying()) return;
    const float now = static_cast<float>(bl::Time::TimeSinceStart());
    const float hitDura = CarConfig ? CarConfig->HitDura : ::CarConfig{}.HitDura;
    // Hits closer together than HitDura count as one, so scraping along a wall does not restart
    // the sound and vibration at each contact. An ignored hit leaves the timer alone and does not
    // extend the pause.
    if (now - m_lastHitTime < hitDura) return;
    m_lastHitTime = now;
    Vibrator::VibratorMedium();
    if (AudioManager* audio = AudioManager::Instance())
        audio->PlaySound(audio->GetClipByName("car_contact"), transform()->Position(), 1);
    // The gear hint belongs to levels up to 5, and appears only while the forward gear is
    // selected.
    if (game->CurrentLevel() <= 5 && game->IsGearD())
        if (GuideScreen* guide = Guide()) guide->ShowGearGuide();
}

void Bus::OnFallDead() {
    // Set before the hearts are taken, so code that runs when the attempt ends can already see
    // that the bus fell.
    IsFallDead = true;
    GamePlay* game = GamePlay::Instance();
    if (!game) return;
    // Three single steps through the setter: the one that reaches 0 ends the attempt.
    for (int i = 0; i < 3; ++i)
        game->SetHeart(game->Heart() - 1);
    GAWrapper::PE_HeartHitTimes(game->CurrentLevel());
}

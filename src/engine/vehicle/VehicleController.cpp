/*
 * Connects a vehicle object in the scene to a VehicleSim on its rigidbody. EnsureSim creates the
 * simulation once body and world are there, and Release drops it. Before each physics step the
 * driver's input is copied in; after the frame's updates LateUpdate turns the results into sounds
 * and wheel poses, while lamp and shift signals arrive through hooks. Setters store their value
 * here and also forward it, so choices made before a simulation exists, or before it is rebuilt,
 * are kept.
 */
#include "engine/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/OnScreenControls.h"
#include "engine/vehicle/VehicleLight.h"

namespace bl {

namespace {
// Copies find their sound child by this name.
constexpr std::string_view kSoundsChild = "VehicleSounds";
} // namespace

VehicleController::VehicleController() {
    m_topSpeed = Settings.TopSpeed;
}

VehicleController::~VehicleController() {
    Release();
}

float VehicleController::SpeedKmh() const {
    return m_sim ? m_sim->SpeedKmh() : 0.0f;
}

float VehicleController::TopSpeed() const {
    return m_sim ? m_sim->TopSpeed() : m_topSpeed;
}

void VehicleController::SetTopSpeed(float kmh) {
    // NaN and infinity leave the old speed in place; negative speeds become 0.
    if (!std::isfinite(kmh)) return;
    m_topSpeed = std::max(0.0f, kmh);
    if (m_sim) m_sim->SetTopSpeed(m_topSpeed);
}

int VehicleController::Gear() const {
    return m_sim ? m_sim->Gear() : m_requestedGear;
}
bool VehicleController::IsShifting() const {
    return m_sim && m_sim->IsShifting();
}
bool VehicleController::SemiAutomaticGear() const {
    return m_semiAutomatic;
}

void VehicleController::SetSemiAutomaticGear(bool on) {
    m_semiAutomatic = on;
    if (m_sim) m_sim->SetSemiAutomatic(on);
}

bool VehicleController::NeutralGear() const {
    return m_neutral;
}

void VehicleController::SetNeutralGear(bool neutral) {
    m_neutral = neutral;
    if (m_sim) m_sim->SetNeutralGear(neutral);
}

void VehicleController::RequestGear(int gear) {
    // Only the lower bound is applied here. The stored gear is what a rebuilt simulation starts
    // in, even if automatic shifts have since moved on.
    m_requestedGear = gear < -1 ? -1 : gear;
    if (EnsureSim()) m_sim->RequestGear(gear);
}

void VehicleController::SetShiftingSoundEnabled(bool on) {
    m_shiftSound = on;
    // Also drops a sound already waiting for its shift to end.
    if (!on) m_shiftSoundPending = false;
    if (m_sim) m_sim->SetShiftingSoundEnabled(on);
}

void VehicleController::SetIndicator(IndicatorState state) {
    m_indicator = state;
    if (m_sim) m_sim->SetIndicator(state);
}

bool VehicleController::LampOn(VehicleLamp lamp) const {
    return m_sim && m_sim->LampOn(lamp);
}
float VehicleController::EngineRpm() const {
    return m_sim ? m_sim->EngineRpm() : Settings.IdleRpm;
}

float VehicleController::EngineSoundVolume() const {
    return m_sim ? m_sim->EngineSoundVolume() : EngineIdleVolume;
}

const DriverInput* VehicleController::ActiveInput() const {
    // The shared record wins when an instance exists; otherwise the vehicle's own Input is used,
    // so the result is never null.
    if (UseSharedInput)
        if (OnScreenControls* c = OnScreenControls::Instance()) return &c->Inputs;
    return &Input;
}

void VehicleController::Awake() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) rb = gameObject()->AddComponent<Rigidbody>();
    rb->SetMass(Settings.Mass);
    rb->Interpolate = true;
    // The box is only a fallback: one collider found by this search is enough to leave the
    // vehicle's shape alone.
    if (!GetComponentInChildren<Collider>(true)) {
        auto* box = gameObject()->AddComponent<BoxCollider>();
        // Settings hold half extents and the box takes full size, so a half width of 1 becomes 2.
        box->SetSize(Settings.ChassisHalfExtents * 2.0f);
        box->SetCenter(Settings.ChassisOffset);
    }
    m_rigidbody = rb;
    EnsureSoundSources();
}

void VehicleController::EnsureSoundSources() {
    if (m_engineSource && m_shiftSource) return;
    // An instantiated copy of a vehicle already has the copied child: use it rather
    // than growing a second one.
    Transform* child = transform()->Find(kSoundsChild);
    GameObject* holder =
        child ? child->gameObject() : GameObject::Create(std::string(kSoundsChild), transform());
    // Order gives the sources their roles: the first is the engine loop, the second the one-shot
    // shift sound. Missing ones are added, and clips already set are kept.
    std::vector<AudioSource*> sources = holder->GetComponents<AudioSource>();
    while (sources.size() < 2)
        sources.push_back(holder->AddComponent<AudioSource>());
    AudioSource* engine = sources[0];
    engine->SetPlayOnAwake(false);
    engine->SetLoop(true);
    if (!engine->Clip()) engine->SetClip(AudioClip::Load(kEngineSoundClip));
    AudioSource* shift = sources[1];
    shift->SetPlayOnAwake(false);
    shift->SetLoop(false);
    if (!shift->Clip()) shift->SetClip(AudioClip::Load(kGearShiftSoundClip));
    m_engineSource = engine;
    m_shiftSource = shift;
}

void VehicleController::UpdateSounds() {
    if (AudioSource* engine = m_engineSource.Get()) {
        // No simulation counts as volume 0, which stops the engine sound.
        const float volume = m_sim ? EngineSoundVolume() : 0.0f;
        if (volume <= 0.0f) {
            // Stopped rather than muted, so a silent engine holds no mixer channel.
            if (engine->IsPlaying()) engine->Stop();
        } else {
            if (engine->Volume() != volume) engine->SetVolume(volume);
            if (!engine->IsPlaying()) engine->Play();
        }
    }
    // The sound waits until the shift has finished, and clearing the flag first makes it play once
    // per request.
    if (m_shiftSoundPending && !IsShifting()) {
        m_shiftSoundPending = false;
        if (m_shiftSound && m_shiftSource) m_shiftSource->Play();
    }
}

void VehicleController::OnEnable() {
    EnsureSim();
}
void VehicleController::Start() {
    EnsureSim();
}
void VehicleController::FixedUpdate() {
    // Retried each physics tick, because the body or the world may appear late or be replaced;
    // when nothing has changed, EnsureSim returns early.
    EnsureSim();
}
void VehicleController::OnDisable() {
    Release();
    // Otherwise enabling the vehicle again would play a shift from the dropped simulation.
    m_shiftSoundPending = false;
    if (m_engineSource) m_engineSource->Stop();
}

void VehicleController::LateUpdate() {
    // Comes before the early return, since a vehicle without wheel visuals still makes sounds.
    UpdateSounds();
    // After the interpolated chassis pose is on the Transform, so wheels never lag it.
    if (!m_sim || WheelVisuals.empty()) return;
    Transform* root = transform();
    const Vec3 rootPos = root->Position();
    const Quat rootRot = root->Rotation();
    // Surplus wheels or visuals are ignored: 4 wheels with 2 visuals move 2.
    const int n = std::min<int>(m_sim->WheelCount(), static_cast<int>(WheelVisuals.size()));
    for (int i = 0; i < n; ++i) {
        Transform* w = WheelVisuals[i].Get();
        if (!w) continue;
        Vec3 p;
        Quat q;
        m_sim->WheelLocalPose(i, p, q);
        // The pose is relative to the chassis, so the offset is turned by the root's rotation
        // before its position is added.
        w->SetPositionAndRotation(rootPos + rootRot * p, rootRot * q);
    }
}
void VehicleController::OnDestroy() {
    Release();
}

void VehicleController::Release() {
    // The simulation goes first because it was built on this world. Repeated calls do no harm,
    // which matters as disabling, destroying and the destructor all end up here.
    m_sim.reset();
    if (m_world) m_world->RemoveStepListener(this);
    m_world = nullptr;
}

bool VehicleController::EnsureSim() {
    Rigidbody* rb = m_rigidbody ? m_rigidbody.Get() : GetComponent<Rigidbody>();
    m_rigidbody = rb;
    // Comparing body ids catches a rigidbody whose physics body was recreated; the old simulation
    // would go on driving the former id.
    if (m_sim && rb && rb->Id() == m_sim->Body() && m_sim->IsAttached()) return true;
    // Tearing down before the checks below means a failed attempt leaves no step listener behind.
    Release();
    if (!rb || !rb->Id() || !IsActiveAndEnabled()) return false;
    PhysicsSystem* ps = PhysicsSystem::Current();
    if (!ps) return false;
    m_world = &ps->World();
    // Before the simulation's own hook, so the input is fresh when it reads it.
    m_world->AddStepListener(this);
    // Filled now so the simulation starts with current input. It keeps a pointer to this member,
    // and OnPreStep refreshes the contents.
    m_tickInput = *ActiveInput();

    // Runtime choices are laid over a copy, so Settings itself stays as configured.
    VehicleSettings s = Settings;
    s.TopSpeed = m_topSpeed;
    s.Gears.SetSemiAutomatic(m_semiAutomatic);
    s.Gears.SetNeutral(m_neutral);
    rb->SetMass(s.Mass);
    m_sim = std::make_unique<VehicleSim>(*m_world, s, rb->Id());
    // Forced rather than requested, so a rebuilt vehicle starts in its gear without a shift.
    m_sim->ForceGear(m_requestedGear);
    m_sim->SetShiftingSoundEnabled(m_shiftSound);
    m_sim->SetIndicator(m_indicator);
    m_sim->SetGearShiftSoundHook(this);
    m_sim->SetLampHook(this);
    m_sim->SetInputSource(&m_tickInput);
    m_sim->EngineIdleVolume = EngineIdleVolume;
    m_sim->EngineMinVolume = EngineMinVolume;
    m_sim->EngineMaxVolume = EngineMaxVolume;
    m_lights.clear();
    // Lights are gathered only here, so one added later is not switched until the next rebuild.
    // All start off to match the fresh simulation's later change signals.
    for (VehicleLight* l : gameObject()->GetComponentsInChildren<VehicleLight>(true)) {
        l->SetOn(false);
        m_lights.emplace_back(l);
    }
    return true;
}

void VehicleController::OnPreStep(float) {
    if (!m_sim || !m_sim->IsAttached()) return;
    // One copy per step: changes made to the record during the step wait for the next one.
    m_tickInput = *ActiveInput();
    // These are public fields with no setter to forward a change, hence the copying.
    m_sim->EngineIdleVolume = EngineIdleVolume;
    m_sim->EngineMinVolume = EngineMinVolume;
    m_sim->EngineMaxVolume = EngineMaxVolume;
}

void VehicleController::OnLampChanged(VehicleLamp lamp, bool on) {
    // A light destroyed since it was gathered reads as null and is skipped.
    for (auto& l : m_lights)
        if (l && l->Lamp == lamp) l->SetOn(on);
    if (m_lampHook) m_lampHook->OnLampChanged(lamp, on);
}

void VehicleController::OnGearShiftSound(int fromGear, int toGear) {
    // A hook replaces the built-in sound rather than adding to it. Without one, the flag leaves
    // playing to UpdateSounds.
    if (m_soundHook)
        m_soundHook->OnGearShiftSound(fromGear, toGear);
    else
        m_shiftSoundPending = true;
}

} // namespace bl

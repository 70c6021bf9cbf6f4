/*
 * Turns driver input into wheel forces, brakes and steering on a Bullet raycast vehicle, tick by
 * tick. Both constructors end in Init, which builds the wheels and registers the object with the
 * world; from then on OnPreStep sets up everything the coming step reads, and OnPostStep measures
 * the result and calls the hooks. The position stored after one step is compared before the next,
 * which is how a move from outside is noticed. If the body disappears, Detach takes the vehicle
 * out of the world and the later calls do nothing to it.
 */
#include "engine/vehicle/VehicleSim.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletRaycast.h"

namespace bl {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kAirDensity = 1.2f;
// Speed limiter: proportional part per km/h of error, integral per km/h·s.
constexpr float kGovernorP = 0.35f;
constexpr float kGovernorI = 0.4f;
// Above the limit by more than this (km/h) the limiter brakes as well.
constexpr float kOverspeedBand = 1.5f;

// Lands exactly on the target once it is within maxDelta, so a value does not oscillate around it.
float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}

// Sets bad but does not clear it, so one flag can collect the result of several calls. The finite
// test has to come before the clamp: comparisons with NaN are false, so clamping would let it
// through.
float Sanitize(float v, float lo, float hi, bool& bad) {
    if (!std::isfinite(v)) {
        bad = true;
        return 0;
    }
    return std::clamp(v, lo, hi);
}

} // namespace

// Wheel rays: ignore the own chassis, triggers and layers the chassis does not meet.
struct VehicleSim::Raycaster : btVehicleRaycaster {
    btCollisionWorld* world = nullptr;
    const btCollisionObject* self = nullptr;

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        int group, mask;
        Callback(const btVector3& f, const btVector3& t, const btCollisionObject* s, int g, int m)
            : ClosestRayResultCallback(f, t), self(s), group(g), mask(m) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            if (o == self || !o->hasContactResponse()) return false;
            // Both sides must accept each other, as in Bullet's own pair filter; one side's mask
            // alone is not enough.
            return (p->m_collisionFilterGroup & mask) && (group & p->m_collisionFilterMask);
        }
    };

    // Returning null means the wheel hangs in the air. On a hit, Bullet works out the spring
    // length from the distance fraction, which runs from 0 at the start of the ray to 1 at its
    // end.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const btBroadphaseProxy* h = self->getBroadphaseHandle();
        // Without a broadphase handle the filters become -1, all bits set, so no layer is
        // excluded.
        Callback cb(from, to, self, h ? h->m_collisionFilterGroup : -1, h ? h->m_collisionFilterMask : -1);
        RayTestExact(*world, from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
};

VehicleSim::VehicleSim(PhysicsWorld& world, const VehicleSettings& settings, const glm::vec3& position,
                       const glm::quat& rotation)
    : m_world(world), m_settings(settings) {
    BodyDesc bd;
    bd.Mass = m_settings.Mass;
    bd.Position = position;
    bd.Rotation = rotation;
    bd.Layer = m_settings.Layer;
    bd.NeverSleep = true;
    bd.AngularDamping = 0.1f;
    m_body = world.CreateBody(bd);
    m_ownsBody = true;
    ColliderDesc cd;
    cd.Shape = ColliderShape::Box;
    cd.HalfExtents = m_settings.ChassisHalfExtents;
    cd.Center = m_settings.ChassisOffset;
    cd.Friction = 0.5f;
    m_chassis = world.AddCollider(m_body, cd);
    Init();
}

// m_ownsBody stays false here, so the destructor leaves the body in the world.
VehicleSim::VehicleSim(PhysicsWorld& world, const VehicleSettings& settings, BodyId chassis)
    : m_world(world), m_settings(settings), m_body(chassis) {
    world.SetMass(chassis, m_settings.Mass);
    world.SetDamping(chassis, 0.0f, 0.1f);
    Init();
}

void VehicleSim::Init() {
    PhysicsWorld& world = m_world;
    btRigidBody* rb = world.NativeBody(m_body);
    // A replacement body keeps the Bullet objects below from being built on a null pointer. It is
    // marked as owned, so the destructor removes it.
    if (!rb) {
        Log::Error("VehicleSim: no chassis body; the vehicle stays inert");
        rb = world.NativeBody(m_body = world.CreateBody({}));
        m_ownsBody = true;
    }
    rb->setActivationState(DISABLE_DEACTIVATION);

    // Created before the vehicle, which keeps only a raw pointer to it.
    m_raycaster = std::make_unique<Raycaster>();
    m_raycaster->world = world.Native();
    m_raycaster->self = rb;

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = m_settings.SuspensionStiffness;
    tuning.m_suspensionCompression = m_settings.SuspensionCompression;
    tuning.m_suspensionDamping = m_settings.SuspensionRelaxation;
    // Bullet wants centimetres here: 0.25 m becomes 25.
    tuning.m_maxSuspensionTravelCm = m_settings.SuspensionTravel * 100.0f;
    tuning.m_frictionSlip = m_settings.TyreFriction;
    tuning.m_maxSuspensionForce = m_settings.MaxSuspensionForce;
    m_vehicle = std::make_unique<btRaycastVehicle>(tuning, rb, m_raycaster.get());
    // Axis indices for right, up and forward: X, Y and Z.
    m_vehicle->setCoordinateSystem(0, 1, 2);
    for (const WheelSettings& w : m_settings.Wheels) {
        // Wheels are added in settings order, so a Bullet wheel index is also an index into
        // Settings.Wheels; OnPreStep relies on this.
        btWheelInfo& info = m_vehicle->addWheel(ToBt(w.Connection), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                m_settings.SuspensionRestLength, m_settings.WheelRadius, tuning,
                                                w.Steered);
        info.m_rollInfluence = m_settings.RollInfluence;
    }
    m_vehicle->resetSuspension();
    world.AddAction(m_vehicle.get());

    // Only built here. It has no effect until UpdateHold adds it to the world.
    m_hold = std::make_unique<btGeneric6DofConstraint>(*rb, btTransform::getIdentity(), true);
    // Held in the chassis' forward and sideways directions and in yaw; free to settle
    // on its springs and to pitch and roll with them.
    m_hold->setLinearLowerLimit(btVector3(0, 1, 0));
    // In Bullet equal limits lock an axis and a lower limit above the upper one frees it: X and Z
    // are 0 and 0, locked, while Y runs from 1 to -1 and is free. The angular limits work the same
    // way, with only Y locked.
    m_hold->setLinearUpperLimit(btVector3(0, -1, 0));
    m_hold->setAngularLowerLimit(btVector3(1, 0, 1));
    m_hold->setAngularUpperLimit(btVector3(-1, 0, -1));

    m_settings.Gears.ForceGear(0);
    SetTopSpeed(m_settings.TopSpeed);
    m_rpm = m_settings.IdleRpm;
    m_lastPos = ToGlm(rb->getWorldTransform().getOrigin());
    world.AddStepListener(this);
}

// The order matters: callbacks stop first, then the constraint and action leave the world, then
// they are freed, and the body they point to goes last.
VehicleSim::~VehicleSim() {
    m_world.RemoveStepListener(this);
    Detach();
    m_vehicle.reset();
    m_hold.reset();
    if (m_ownsBody) m_world.RemoveBody(m_body);
}

// Runs once; the flag makes the destructor's call harmless after OnPreStep has already detached.
void VehicleSim::Detach() {
    if (m_detached) return;
    m_detached = true;
    // A removed body took its constraints with it (PhysicsWorld::RemoveBody).
    if (m_held && m_world.IsValid(m_body)) m_world.Native()->removeConstraint(m_hold.get());
    m_held = false;
    // Needed even when the body is already gone, because the action would still reach it through
    // its raw pointer.
    m_world.RemoveAction(m_vehicle.get());
}

void VehicleSim::ForceGear(int gear) { m_settings.Gears.ForceGear(gear); }

void VehicleSim::SetTopSpeed(float kmh) {
    if (!std::isfinite(kmh)) return;
    m_topSpeed = std::max(0.0f, kmh);
}

// The old gear is read before the request changes anything. A refused request is silent, and an
// accepted one calls the hook at once, while shifts the gearbox starts by itself are reported from
// OnPostStep.
void VehicleSim::RequestGear(int gear) {
    int from = Gear();
    if (!m_settings.Gears.RequestGear(gear)) return;
    if (m_shiftSound && m_soundHook) m_soundHook->OnGearShiftSound(from, m_settings.Gears.TargetGear());
}

void VehicleSim::SetIndicator(IndicatorState state) {
    // Setting the same state again every frame must not restart the blink.
    if (state == m_indicator) return;
    m_indicator = state;
    m_blinkTimer = 0; // a new state starts with the lamps lit
}

int VehicleSim::WheelsOnGround() const {
    int n = 0;
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i) n += m_vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

int VehicleSim::WheelCount() const { return m_vehicle->getNumWheels(); }

void VehicleSim::WheelLocalPose(int wheel, glm::vec3& position, glm::quat& rotation) const {
    btRigidBody* rb = m_world.NativeBody(m_body);
    // The outputs are left untouched in these cases, so the caller should initialise them.
    if (!rb || wheel < 0 || wheel >= m_vehicle->getNumWheels()) return;
    btTransform chassis = rb->getWorldTransform();
    btTransform local = chassis.inverse() * m_vehicle->getWheelInfo(wheel).m_worldTransform;
    position = ToGlm(local.getOrigin());
    rotation = ToGlm(local.getRotation());
}

// The hold is released first, since its anchor is at the old pose and would pull the chassis back.
// Storing the new position keeps the next OnPreStep from taking the jump for an outside move.
// Gear, engine speed and steering angle are kept.
void VehicleSim::Teleport(const glm::vec3& position, const glm::quat& rotation) {
    if (m_detached) return;
    UpdateHold(0, false);
    m_world.SetPose(m_body, position, rotation);
    m_world.SetVelocity(m_body, glm::vec3(0.0f));
    m_world.SetAngularVelocity(m_body, glm::vec3(0.0f));
    m_vehicle->resetSuspension();
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i) m_vehicle->updateWheelTransform(i, false);
    m_lastPos = position;
    m_speedKmh = m_forwardKmh = 0;
    m_governorI = 0;
}

float VehicleSim::EngineSoundVolume() const {
    const VehicleSettings& s = m_settings;
    if (m_applied.Throttle < 0.01f && m_rpm <= s.IdleRpm + 50.0f) return EngineIdleVolume;
    float rpm01 = std::clamp((m_rpm - s.IdleRpm) / std::max(1.0f, s.MaxRpm - s.IdleRpm), 0.0f, 1.0f);
    float load = std::clamp(0.5f * m_applied.Throttle + 0.5f * rpm01, 0.0f, 1.0f);
    return EngineMinVolume + (EngineMaxVolume - EngineMinVolume) * load;
}

float VehicleSim::EngineSoundPitch() const { return m_rpm / std::max(1.0f, m_settings.IdleRpm); }

void VehicleSim::ReadInput() {
    const DriverInput& in = *InputSource();
    bool bad = false;
    m_applied.Throttle = Sanitize(in.Throttle, 0, 1, bad);
    m_applied.Brake = Sanitize(in.Brake, 0, 1, bad);
    m_applied.Steer = Sanitize(in.Steer, -1, 1, bad);
    m_applied.Handbrake = Sanitize(in.Handbrake, 0, 1, bad);
    m_applied.Boost = Sanitize(in.Boost, 0, 1, bad);
    // Logged once per vehicle, or a broken input source would fill the log on every tick.
    if (bad && !m_loggedBadInput) {
        m_loggedBadInput = true;
        Log::Warn("VehicleSim: non-finite driver input treated as 0");
    }
}

// Acts only when the wanted state differs from the current one, so it can be called every tick and
// the anchor stays where the hold began.
void VehicleSim::UpdateHold(float, bool wantHold) {
    if (m_detached) return;
    btDiscreteDynamicsWorld* w = m_world.Native();
    if (wantHold && !m_held) {
        btRigidBody* rb = m_world.NativeBody(m_body);
        // The first frame is the anchor in the world, taken from the chassis pose at this moment;
        // the second is the chassis' own centre.
        m_hold->setFrames(rb->getCenterOfMassTransform(), btTransform::getIdentity());
        w->addConstraint(m_hold.get(), true);
        m_held = true;
    } else if (!wantHold && m_held) {
        w->removeConstraint(m_hold.get());
        m_held = false;
    }
}

void VehicleSim::UpdateSpeeds() {
    btRigidBody* rb = m_world.NativeBody(m_body);
    if (!rb) return;
    const btMatrix3x3& basis = rb->getWorldTransform().getBasis();
    btVector3 vel = rb->getLinearVelocity();
    // The springs bob the chassis up and down: that is not speed.
    btVector3 up = basis.getColumn(1);
    // Removing the part along the chassis' up axis leaves forward and sideways motion. A vehicle
    // sliding sideways therefore has a ground speed although its forward speed is near 0; the sign
    // comes from the forward part alone.
    btVector3 ground = vel - up * vel.dot(up);
    float vFwd = vel.dot(basis.getColumn(2));
    m_forwardKmh = vFwd * 3.6f;
    m_speedKmh = ground.length() * 3.6f * (vFwd < 0 ? -1.0f : 1.0f);
}

void VehicleSim::SetLamp(VehicleLamp lamp, bool on) { m_lamps[static_cast<int>(lamp)] = on; }

// The order of the parts matters: engine speed feeds the gearbox, the gear picks the limit, and
// the limiter shapes the drive force and brake. Wheel values must be set here because Bullet's
// vehicle uses them during the step.
void VehicleSim::OnPreStep(float h) {
    btRigidBody* rb = m_world.NativeBody(m_body);
    if (!rb) {
        // The body was removed under us: Bullet must not touch it through the wheels.
        Detach();
        return;
    }
    const VehicleSettings& s = m_settings;
    Gearbox& gears = m_settings.Gears;

    // Moved from outside (spawn, reset): the hold anchor and the springs start over.
    glm::vec3 pos = ToGlm(rb->getWorldTransform().getOrigin());
    // m_lastPos was taken after the previous step, so the vehicle's own driving does not count,
    // however fast it is.
    if (glm::distance(pos, m_lastPos) > 0.05f) {
        UpdateHold(h, false);
        m_vehicle->resetSuspension();
    }

    ReadInput();
    const btTransform& tr = rb->getWorldTransform();
    const btVector3 fwd = tr.getBasis().getColumn(2);
    const btVector3 vel = rb->getLinearVelocity();
    const float vFwd = vel.dot(fwd); // m/s
    UpdateSpeeds();

    // Engine speed: coupled to the wheels when a gear is in, free-revving otherwise.
    const float throttle = m_applied.Throttle;
    // Metres per second to turns per minute: 10 m/s on a 0.5 m wheel is 20 rad/s, about 191 rpm.
    const float wheelRpm = vFwd / s.WheelRadius * 60.0f / (2.0f * 3.14159265f);
    // The absolute value keeps engine speed positive in reverse or when rolling backwards, and the
    // floor keeps it at idle when the vehicle stands still in gear.
    if (gears.DriveRatio() != 0) m_rpm = std::max(s.IdleRpm, std::fabs(wheelRpm * gears.GearRatio()));
    else m_rpm = MoveTowards(m_rpm, s.IdleRpm + throttle * (s.MaxRpm - s.IdleRpm) * 0.6f, 3000.0f * h);
    int before = gears.Gear();
    // The shift is only noted here and reported after the step. A shift still waiting is not
    // overwritten.
    if (gears.Update(h, m_rpm) && !m_pendingShift) {
        m_pendingShift = true;
        m_pendingShiftFrom = before;
        m_pendingShiftTo = gears.TargetGear();
    }

    // Speed limiter in the direction the gear drives.
    const int gear = gears.Gear();
    const float limit = gear < 0 ? std::min(m_topSpeed, s.ReverseTopSpeed) : m_topSpeed;
    // Speed is measured in the gear's direction, so a positive error means room to accelerate in
    // reverse as well.
    const float dirKmh = gear < 0 ? -m_forwardKmh : m_forwardKmh;
    const float err = limit - dirKmh;
    // With a limit of 80 and no integral, 78 km/h gives 0.35 * 2 = 0.7 of the throttle, and full
    // throttle passes until about 2.9 km/h below the limit. The integral supplies the throttle
    // needed to hold the limit itself, where the error is 0.
    float cap = std::clamp(kGovernorP * err + m_governorI, 0.0f, 1.0f);
    // Integrate only while the limiter is regulating, so accelerating from rest does
    // not wind it up into an overshoot.
    if (throttle > 0.01f && cap > 0.0f && cap < 1.0f) m_governorI = std::clamp(m_governorI + kGovernorI * err * h, 0.0f, 1.0f);
    else if (err > 4.0f || throttle <= 0.01f) m_governorI = 0;
    // At 4.5 km/h over the limit this is (4.5 - 1.5) * 0.1 = 0.3; it reaches its maximum of 0.6 at
    // 7.5 km/h over. Without throttle the vehicle may roll faster than the limit.
    float autoBrake = (throttle > 0.01f && -err > kOverspeedBand) ? std::clamp((-err - kOverspeedBand) * 0.1f, 0.0f, 0.6f) : 0.0f;

    float throttleEff = throttle * cap;
    float torque = (m_rpm >= s.MaxRpm) ? 0.0f : s.Torque.Evaluate(m_rpm) * throttleEff;
    if (s.BoostEnabled) torque *= 1.0f + (s.BoostTorqueFactor - 1.0f) * m_applied.Boost;
    float driveForce = torque * gears.DriveRatio() * s.DrivelineEfficiency / s.WheelRadius;
    const float footBrake = std::max(m_applied.Brake, autoBrake);
    const float handbrake = m_applied.Handbrake;
    // A braked wheel with engine force ignores its brake: braking cuts the engine.
    if (footBrake > 0.01f || handbrake > 0.01f) driveForce = 0;

    int driven = 0;
    for (const WheelSettings& w : s.Wheels) driven += w.Driven;
    // The limit falls linearly with speed: at 35 km/h the defaults give 35 - 27 * 0.5 = 21.5
    // degrees.
    const float maxSteer = s.MaxSteerAngle + (s.MaxSteerAngleAtSpeed - s.MaxSteerAngle) *
                                                 std::clamp(std::fabs(m_forwardKmh) / std::max(1.0f, s.SteerFadeSpeed), 0.0f, 1.0f);
    m_steerDeg = MoveTowards(m_steerDeg, m_applied.Steer * maxSteer, s.SteerRate * h);
    for (int i = 0; i < static_cast<int>(s.Wheels.size()); ++i) {
        const WheelSettings& w = s.Wheels[i];
        float brake = footBrake * s.BrakeForce;
        // The stronger brake wins and the two do not add up: with both fully applied, a default
        // rear wheel gets 30000 N.
        if (w.Handbrake) brake = std::max(brake, handbrake * s.HandbrakeForce);
        m_vehicle->applyEngineForce(w.Driven && driven ? driveForce / driven : 0.0f, i);
        m_vehicle->setBrake(brake * h, i); // impulse cap for this tick
        // Bullet steers positive to the left (+X); ours is positive to the right.
        m_vehicle->setSteeringValue(w.Steered ? -glm::radians(m_steerDeg) : 0.0f, i);
    }

    // Rolling and air resistance, which Bullet's wheels do not have. Applied as an
    // impulse: forces added now would be cleared before Bullet integrates them.
    if (std::fabs(vFwd) > 1e-3f) {
        // With the defaults rolling resistance is about 1177 N, and air drag matches it at 20 m/s.
        float roll = s.RollingResistance * s.Mass * kGravity;
        float drag = 0.5f * kAirDensity * s.DragArea * vFwd * vFwd;
        // Capped at the momentum along the forward axis, so resistance can stop the vehicle but
        // not push it backwards.
        float impulse = std::min((roll + drag) * h, s.Mass * std::fabs(vFwd));
        rb->applyCentralImpulse(fwd * (vFwd > 0 ? -impulse : impulse));
    }

    // Uses the ground speed, so a sideways slide also prevents the hold. Wheel contacts are those
    // of the last vehicle update.
    bool wantHold = throttle <= 0.01f && std::fabs(m_speedKmh) < s.HoldSpeed && WheelsOnGround() >= 3;
    UpdateHold(h, wantHold);

    // Follows the driver's pedal only; braking by the limiter does not light this lamp.
    SetLamp(VehicleLamp::Brake, m_applied.Brake > 0.05f);
    SetLamp(VehicleLamp::Reverse, gear < 0);
    bool phaseOn = true;
    if (m_indicator != IndicatorState::Off) {
        m_blinkTimer += h;
        // The floor keeps fmod from dividing by zero. With 0.7 s the lamps are lit for the first
        // 0.35 s of each period.
        float period = std::max(0.05f, s.IndicatorPeriod);
        phaseOn = std::fmod(m_blinkTimer, period) < period * 0.5f;
    }
    bool left = m_indicator == IndicatorState::Left || m_indicator == IndicatorState::All;
    bool right = m_indicator == IndicatorState::Right || m_indicator == IndicatorState::All;
    SetLamp(VehicleLamp::IndicatorLeft, left && phaseOn);
    SetLamp(VehicleLamp::IndicatorRight, right && phaseOn);
}

void VehicleSim::OnPostStep(float) {
    btRigidBody* rb = m_world.NativeBody(m_body);
    if (!rb) return;
    UpdateSpeeds();
    m_lastPos = ToGlm(rb->getWorldTransform().getOrigin());

    // Cleared even when the sound is off or no hook is set, so an old shift is not reported later.
    if (m_pendingShift) {
        m_pendingShift = false;
        if (m_shiftSound && m_soundHook) m_soundHook->OnGearShiftSound(m_pendingShiftFrom, m_pendingShiftTo);
    }
    for (int i = 0; i < 4; ++i) {
        if (m_lamps[i] == m_lampsNotified[i]) continue;
        // Recorded with or without a hook: one set later hears of the next change, not of lamps
        // already lit.
        m_lampsNotified[i] = m_lamps[i];
        if (m_lampHook) m_lampHook->OnLampChanged(static_cast<VehicleLamp>(i), m_lamps[i]);
    }
}

} // namespace bl

/*
 * Turns the enabled virtual cameras into one view pose per frame. Cameras and brains join
 * CameraSystem's lists when enabled and leave them when disabled. LateFrame first recomputes the
 * camera poses, then runs the brains, since a brain reads the live camera's finished pose; it
 * blends toward that pose, shortens the result where scenery is in the way and writes it to its
 * own transform. The last part binds the components' fields to their names in scene files.
 */
#include <algorithm>
#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/ComponentRegistry.h"

namespace bl {

// ---- VirtualCamera ----------------------------------------------------------

void VirtualCamera::OnEnable() {
    auto& sys = Engine::Current().System<CameraSystem>();
    // A fresh stamp on every enable makes a re-enabled camera win ties against cameras of equal
    // priority that were already on.
    m_stamp = sys.NextStamp();
    // The damped position may date from before the camera was disabled; without this the first
    // update would glide in from there.
    m_warp = true;
    sys.Add(this);
}

void VirtualCamera::OnDisable() {
    if (auto* sys = Engine::Current().FindSystem<CameraSystem>()) sys->Remove(this);
}

// The body sets position and rotation, then the aim may replace the rotation alone. A body whose
// target or path is unset falls back to the object's own transform.
void VirtualCamera::UpdateState(float dt) {
    CameraPose s;
    s.position = transform()->Position();
    s.rotation = transform()->Rotation();
    switch (body) {
    case CameraBody::None:
        break;
    case CameraBody::HardLockToTarget:
        if (follow) {
            s.position = follow->Position();
            s.rotation = follow->Rotation();
        }
        break;
    case CameraBody::Transposer:
        if (follow) {
            // TransformPoint applies the target's scale, so dividing by it first keeps the offset
            // in world units: at scale 2, an offset of -8 goes in as -4 and comes out as -8.
            Vec3 wanted = follow->TransformPoint(followOffset / follow->LossyScale());
            // The exponential step makes the damping independent of frame rate. It closes 1 -
            // exp(-3), about 95%, of the gap to a still target in `damping` seconds; with damping
            // 1 and dt 1/60 one frame closes about 4.9%.
            if (m_warp || damping <= 0 || dt <= 0)
                m_dampedPos = wanted;
            else
                m_dampedPos = glm::mix(m_dampedPos, wanted, 1.0f - std::exp(-dt * 3.0f / damping));
            s.position = m_dampedPos;
            s.rotation = follow->Rotation();
        }
        break;
    case CameraBody::TrackedDolly:
        if (path) {
            s.position = path->EvaluatePosition(pathPosition);
            if (dollyFacesAlongPath) s.rotation = path->EvaluateOrientation(pathPosition);
        }
        break;
    }
    if (aim == CameraAim::HardLookAt && lookAt) {
        Vec3 dir = lookAt->Position() - s.position;
        // Compares the squared distance, so the limit is 0.0001 units. Closer than that there is
        // no usable direction to normalise, and the body's rotation stays.
        if (glm::dot(dir, dir) > 1e-8f) {
            dir = glm::normalize(dir);
            // Within about 2.6 degrees of vertical, kUp is almost parallel to the view direction
            // and cannot define the camera's roll, so the z axis stands in.
            Vec3 up = std::abs(glm::dot(dir, kUp)) > 0.999f ? Vec3(0, 0, 1) : kUp;
            s.rotation = glm::quatLookAtLH(dir, up);
        }
    }
    s.fieldOfView = fieldOfView;
    s.orthographicSize = orthographicSize;
    m_state = s;
    m_warp = false;
    // The camera object mirrors its pose, so anything parented to it (and the
    // editor view of a scene) sees where it is.
    if (body != CameraBody::None) transform()->SetPositionAndRotation(s.position, s.rotation);
}

// ---- CameraBrain ------------------------------------------------------------

void CameraBrain::OnEnable() {
    Engine::Current().System<CameraSystem>().Add(this);
}

void CameraBrain::OnDisable() {
    if (auto* sys = Engine::Current().FindSystem<CameraSystem>()) sys->Remove(this);
}

// Handles a requested cut, a change of live camera, or one more step of the current blend. The
// blend clock starts at 0 in the frame of the change, so that frame still shows the old view. With
// a 2 second blend, 0.5 seconds in gives 0.25, which the curve eases to about 0.16.
void CameraBrain::UpdateBrain(float dt, float unscaledDt) {
    auto* sys = Engine::Current().FindSystem<CameraSystem>();
    VirtualCamera* live = sys ? sys->Live() : nullptr;
    float step = ignoreTimeScale ? unscaledDt : dt;
    // A cut requested while no camera is live stays pending until one is.
    if (m_cut && live) {
        m_cut = false;
        m_blendDuration = 0;
        m_reach = INFINITY; // a new place: the walls of the old one hold nothing back
        m_live = live;
    } else if (live != m_live.Get()) {
        // Blending needs both an earlier output and an earlier live camera, so the first camera
        // cuts in, as does one that follows a stretch with none.
        if (m_hasOutput && m_live && defaultBlend > 0) {
            m_blendFrom = m_output; // blend from wherever the view is now, even mid-blend
            m_blendTime = 0;
            m_blendDuration = defaultBlend;
        } else {
            m_blendDuration = 0;
        }
        m_live = live;
    } else {
        m_blendTime += step;
    }
    // With no live camera, the transform and the last output stay as they are.
    if (!live) return;
    const CameraPose& target = live->State();
    CameraPose out = target;
    if (IsBlending()) {
        float t = EaseInOut(Clamp01(m_blendTime / m_blendDuration));
        out.position = glm::mix(m_blendFrom.position, target.position, t);
        out.rotation = glm::slerp(m_blendFrom.rotation, target.rotation, t);
        out.fieldOfView = Lerp(m_blendFrom.fieldOfView, target.fieldOfView, t);
        out.orthographicSize = Lerp(m_blendFrom.orthographicSize, target.orthographicSize, t);
    }
    m_output = out;
    m_hasOutput = true;
    // The blend keeps working on the unobstructed poses; only the view is pulled in.
    transform()->SetPositionAndRotation(KeepOut(out.position, step), out.rotation);
    // The callback receives the pose before the pull-in, so its position can differ from the
    // transform's.
    if (onApplyLens) onApplyLens(out);
}

// Returns the point on the line from the lifted target to `wanted` where the camera may stand.
// m_reach carries the allowed distance between frames; infinity means nothing is holding the
// camera in.
Vec3 CameraBrain::KeepOut(const Vec3& wanted, float step) {
    m_keptOutBy = 0;
    if (!keepOutTarget) {
        m_reach = INFINITY;
        return wanted;
    }
    Vec3 from = keepOutTarget->Position() + kUp * keepOutLift;
    from.y = std::max(from.y, keepOutFloor + keepOutLift);
    const Vec3 along = wanted - from;
    const float length = glm::length(along);
    // Written as a negation so that a NaN length also leaves here, before the division.
    if (!(length > 1e-3f) || !std::isfinite(length)) return wanted;
    const Vec3 dir = along / length;
    // A hit is raised to the minimum distance, then capped at the full length, so the minimum
    // cannot push the camera past `wanted`. With a hit at 0.5 and a minimum of 2, a length of 8
    // allows 2 and a length of 1.5 allows 1.5.
    float allowed = length;
    RaycastHit hit;
    if (Physics::SphereCast(from, keepOutRadius, dir, hit, length, keepOutLayers, false, true))
        allowed = std::min(length, std::max(keepOutMinDistance, hit.Distance));
    // In at once, out gently.
    m_reach = allowed < m_reach ? allowed : std::min(allowed, m_reach + keepOutReturnSpeed * step);
    // Back at full length the limit is dropped, not kept at this length; otherwise a camera moving
    // farther from its target in open space would be held to the return speed.
    if (m_reach >= length) {
        m_reach = INFINITY;
        return wanted;
    }
    m_keptOutBy = length - m_reach;
    return from + dir * m_reach;
}

// ---- CameraSystem -----------------------------------------------------------

void CameraSystem::Add(VirtualCamera* c) {
    // The lists hold plain pointers and own nothing, so a component has to be removed before it
    // dies; OnDisable does that. Adding one twice has no effect.
    if (std::find(m_cameras.begin(), m_cameras.end(), c) == m_cameras.end()) m_cameras.push_back(c);
}
void CameraSystem::Remove(VirtualCamera* c) {
    std::erase(m_cameras, c);
}
void CameraSystem::Add(CameraBrain* b) {
    if (std::find(m_brains.begin(), m_brains.end(), b) == m_brains.end()) m_brains.push_back(b);
}
void CameraSystem::Remove(CameraBrain* b) {
    std::erase(m_brains, b);
}

// Null when no camera is enabled. Stamps differ between enables, so the list's order does not
// decide a tie.
VirtualCamera* CameraSystem::Live() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : m_cameras)
        if (!best || c->Priority() > best->Priority() ||
            (c->Priority() == best->Priority() && c->ActivationStamp() > best->ActivationStamp()))
            best = c;
    return best;
}

void CameraSystem::LateFrame() {
    // An idle camera on a dolly is left where it last stood: its pose follows from its
    // path, its place on it and its look-at target alone (no damping carried from frame
    // to frame), so it is worked out in the frame it goes live, before the brains read
    // it. A path riding on a moving object is rebuilt for every evaluation, and that
    // rebuild was most of the cameras' work. Other cameras carry state or are cheap.
    const VirtualCamera* live = Live();
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        VirtualCamera* c = m_cameras[i];
        // A dolly without a path is still updated, as it merely mirrors its own transform.
        if (c != live && c->body == CameraBody::TrackedDolly && c->path) continue;
        c->UpdateState(m_dt);
    }
    // Indexing with the size read on each pass stays valid if a brain's lens callback enables
    // another brain and the list reallocates.
    for (size_t i = 0; i < m_brains.size(); ++i)
        m_brains[i]->UpdateBrain(m_dt, m_unscaledDt);
}

// ---- file fields --------------------------------------------------------------

template <> struct FieldCodec<PathWaypoint> {
    // Accepts a bare [x,y,z], which leaves the roll untouched, or an object with a required
    // position and an optional roll.
    static bool Read(PathWaypoint& w, const Json& j, LoadContext& ctx, const std::string& path,
                     GameObject& go) {
        if (j.is_array()) return FieldCodec<Vec3>::Read(w.position, j, ctx, path, go);
        if (!j.is_object() || !j.contains("position"))
            return ctx.Error(path, "expected {\"position\": [x,y,z], \"roll\": deg}"), false;
        bool ok = FieldCodec<Vec3>::Read(w.position, j["position"], ctx, path + "/position", go);
        // `&=` does not short-circuit, so a bad roll is read and reported even when the position
        // has already failed.
        if (j.contains("roll")) ok &= FieldCodec<float>::Read(w.roll, j["roll"], ctx, path + "/roll", go);
        return ok;
    }
};

void RegisterCameraComponents(ComponentRegistry& r) {
    r.Register<SmoothPath>("SmoothPath", [](FieldSet<SmoothPath>& f) {
        f.Field("waypoints", &SmoothPath::waypoints).Field("looped", &SmoothPath::looped);
    });
    r.Register<VirtualCamera>("VirtualCamera", [](FieldSet<VirtualCamera>& f) {
        f.Field("priority", &VirtualCamera::m_priority)
            .Field("body", &VirtualCamera::body)
            .Field("aim", &VirtualCamera::aim)
            .Field("follow", &VirtualCamera::follow)
            .Field("lookAt", &VirtualCamera::lookAt)
            .Field("followOffset", &VirtualCamera::followOffset)
            .Field("damping", &VirtualCamera::damping)
            .Field("path", &VirtualCamera::path)
            .Field("pathPosition", &VirtualCamera::pathPosition)
            .Field("dollyFacesAlongPath", &VirtualCamera::dollyFacesAlongPath)
            .Field("fieldOfView", &VirtualCamera::fieldOfView)
            .Field("orthographicSize", &VirtualCamera::orthographicSize);
    });
    r.Register<CameraBrain>("CameraBrain", [](FieldSet<CameraBrain>& f) {
        f.Field("defaultBlend", &CameraBrain::defaultBlend)
            .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale)
            .Field("keepOutTarget", &CameraBrain::keepOutTarget)
            .Field("keepOutRadius", &CameraBrain::keepOutRadius)
            .Field("keepOutLift", &CameraBrain::keepOutLift)
            .Field("keepOutMinDistance", &CameraBrain::keepOutMinDistance)
            .Field("keepOutReturnSpeed", &CameraBrain::keepOutReturnSpeed);
    });
}

} // namespace bl

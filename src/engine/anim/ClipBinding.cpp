/*
 * Connects a clip's curves to the objects at and below a root and writes their values for a given
 * time. Bind resolves the paths once and stores curve indices, so Sample only evaluates and sets.
 * Transform curves of one object are gathered in one target, which lets its axes be written
 * together. The indices hold only while the clip's curve list stays as it was at Bind.
 */
#include "engine/anim/ClipBinding.h"

#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/IAnimatable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace bl {

// A null root never counts as bound, even when m_root is empty too.
bool ClipBinding::IsBoundTo(const AnimationClip* clip, const Transform* root) const {
    return m_clip == clip && m_root.Get() == root && root != nullptr;
}

void ClipBinding::Reserve(std::size_t curves) {
    m_targets.reserve(curves);
    m_floats.reserve(curves);
}

void ClipBinding::Bind(const AnimationClip* clip, Transform* root) {
    m_clip = clip;
    m_root = root;
    m_targets.clear();
    m_floats.clear();
    if (!clip || !root) return;
    for (int ci = 0; ci < static_cast<int>(clip->curves.size()); ++ci) {
        const AnimationCurve& c = clip->curves[ci];
        Transform* t = c.path.empty() ? root : root->Find(c.path);
        if (!t) {
            Log::Warnf("Animation clip '{}': no object '{}' under '{}'; curve {} skipped", clip->name, c.path,
                       root->gameObject()->name, c.property);
            continue;
        }
        // Any IAnimatable component may own the property, so each becomes a candidate in component
        // order; Sample finds out which one takes it.
        if (c.kind == AnimProperty::Float) {
            for (auto& comp : t->gameObject()->Components())
                if (auto* a = dynamic_cast<IAnimatable*>(comp.get())) m_floats.push_back({ci, Ref<Component>(comp.get()), a});
            continue;
        }
        Target* target = nullptr;
        // Looked up afresh for each curve, as push_back may move the targets and leave an older
        // pointer dangling.
        for (auto& existing : m_targets)
            if (existing.transform.Get() == t) target = &existing;
        if (!target) {
            m_targets.push_back({});
            target = &m_targets.back();
            target->transform = t;
            target->baseEuler = t->LocalEulerAngles();
        }
        // If two curves drive the same property of one object, the later one in the clip wins.
        switch (c.kind) {
        case AnimProperty::LocalPositionX: target->pos[0] = ci; break;
        case AnimProperty::LocalPositionY: target->pos[1] = ci; break;
        case AnimProperty::LocalPositionZ: target->pos[2] = ci; break;
        case AnimProperty::LocalScaleX: target->scale[0] = ci; break;
        case AnimProperty::LocalScaleY: target->scale[1] = ci; break;
        case AnimProperty::LocalScaleZ: target->scale[2] = ci; break;
        case AnimProperty::LocalEulerX: target->euler[0] = ci; break;
        case AnimProperty::LocalEulerY: target->euler[1] = ci; break;
        case AnimProperty::LocalEulerZ: target->euler[2] = ci; break;
        case AnimProperty::Active: target->active = ci; break;
        case AnimProperty::Float: break;
        }
    }
}

void ClipBinding::Sample(float clipTime) {
    if (!m_clip || !m_root) return;
    const AnimationClip& clip = *m_clip;
    float t = clipTime;
    if (clip.IsLooping() && clip.length > 0) {
        // With length 2, a time of 5 samples at 1 and -0.5 samples at 1.5; a time of 4 gives 0,
        // which becomes 2 below.
        t = std::fmod(clipTime, clip.length);
        if (t < 0) t += clip.length;
        // The exact end of a loop shows the last frame, not the first.
        if (t == 0 && clipTime > 0) t = clip.length;
    } else {
        // Outside its range a clip holds its ends: with length 2, a time of 3 samples at 2.
        t = t < 0 ? 0 : (t > clip.length ? clip.length : t);
    }
    auto eval = [&](int ci) { return clip.curves[ci].Evaluate(t); };
    // v comes in with the values to keep; only axes that have a curve are overwritten.
    auto apply3 = [&](const int (&idx)[3], Vec3 v) {
        for (int i = 0; i < 3; ++i)
            if (idx[i] >= 0) v[i] = eval(idx[i]);
        return v;
    };
    auto any = [](const int (&idx)[3]) { return idx[0] >= 0 || idx[1] >= 0 || idx[2] >= 0; };
    for (auto& target : m_targets) {
        Transform* tr = target.transform.Get();
        if (!tr) continue;
        if (any(target.pos)) tr->SetLocalPosition(apply3(target.pos, tr->LocalPosition()));
        if (any(target.scale)) tr->SetLocalScale(apply3(target.scale, tr->LocalScale()));
        // Unkeyed angles come from the pose at bind time: reading Euler angles back
        // from the rotation could flip them and make the keyed axis jump.
        if (any(target.euler)) tr->SetLocalEulerAngles(apply3(target.euler, target.baseEuler));
        // Switched after the transform is written, so an object that turns on already stands in
        // place. Exactly 0.5 counts as off.
        if (target.active >= 0) {
            const bool on = eval(target.active) > 0.5f;
            if (tr->gameObject()->ActiveSelf() != on) tr->gameObject()->SetActive(on);
        }
    }
    // Entries of one curve lie side by side, so remembering the last handled curve is enough: the
    // first component that accepts the property takes it and the rest are passed over.
    int handled = -1;
    for (auto& f : m_floats) {
        if (f.curve == handled || !f.component) continue;
        if (f.animatable->SetAnimatedFloat(clip.curves[f.curve].property, eval(f.curve))) handled = f.curve;
    }
}

} // namespace bl

#pragma once
// A clip bound to the object it animates: curve targets are looked up once (child
// paths, IAnimatable components), so sampling a frame does no string searching
// and no allocation.
#include <cstddef>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bl {

class AnimationClip;
class Component;
class GameObject;
class IAnimatable;
class Transform;

class ClipBinding {
public:
    void Bind(const AnimationClip* clip, Transform* root);
    // Room for a clip of `curves` curves (one animatable component per float curve).
    void Reserve(std::size_t curves);
    bool IsBoundTo(const AnimationClip* clip, const Transform* root) const;
    // Applies the pose at `clipTime` seconds (wrapped or clamped by the clip).
    void Sample(float clipTime);

private:
    struct Target {
        Ref<Transform> transform;
        int pos[3] = {-1, -1, -1};
        int scale[3] = {-1, -1, -1};
        int euler[3] = {-1, -1, -1};
        int active = -1;
        Vec3 baseEuler{0};
    };
    struct FloatTarget {
        int curve = -1;
        Ref<Component> component;
        IAnimatable* animatable = nullptr;
    };
    const AnimationClip* m_clip = nullptr;
    Ref<Transform> m_root;
    std::vector<Target> m_targets;
    std::vector<FloatTarget> m_floats;
};

} // namespace bl

#pragma once
// Position, rotation and scale, and the object hierarchy. World values are derived
// from the parent chain and cached until something above changes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace bl {

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;
    std::string_view TypeName() const override { return "Transform"; }

    Vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vec3& p);
    Quat LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(const Vec3& s);
    Vec3 LocalEulerAngles() const { return QuatToEuler(m_localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Up() const { return Rotation() * kUp; }
    Vec3 Right() const { return Rotation() * kRight; }

    // Inline while clean: the render and physics steps read thousands of unmoved
    // transforms per frame.
    const Mat4& LocalToWorldMatrix() const { return m_worldDirty ? UpdateWorld() : m_world; }
    // Kept until this transform moves: children placed in world space (walkers on
    // a path under a still parent) ask for it every frame.
    const Mat4& WorldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
    Vec3 TransformVector(const Vec3& v) const;

    void Translate(const Vec3& delta, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = kUp);
    // SetPosition(position) then LookAt(Position() + direction), to the last bit, with
    // the subtree told of the move once (walkers on a path move and turn every frame).
    void SetPositionFacing(const Vec3& position, const Vec3& direction, const Vec3& worldUp = kUp);

    // Hierarchy. SetParent keeps the world pose by default, like designers expect
    // when dragging an object under another; pass false to keep the local values.
    Transform* Parent() const { return m_parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root() const;
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return m_children; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* parent) const;
    void DetachChildren();

    // Set whenever the world pose changes; systems (physics, render) may clear it.
    bool hasChanged = true;
    // Changes whenever the world pose changes (own or a parent's). Values are never
    // reused by any transform, so a cache keyed on it needs no pointer check even
    // when an object's transform is replaced.
    uint64_t Version() const { return m_version; }
    // A cache over many transforms that rarely move (static scenery) marks them
    // watched: any change of a watched transform's world pose (a parent's included)
    // bumps WatchedChanges(), so the cache compares one number per frame instead of
    // every transform's Version(). Never unwatched; a spurious bump only costs the
    // cache a check.
    void SetWatched() { m_watched = true; }
    bool IsWatched() const { return m_watched; }
    static uint64_t WatchedChanges();
    // Bumped whenever any transform's parent changes: caches of what lies above an
    // object (the canvas groups over a button) compare it instead of walking up.
    static uint64_t ParentChanges();
    // A RectTransform (set by its constructor): UI code on the frame path asks this
    // instead of a dynamic_cast (RectTransform::Of).
    bool IsRect() const { return m_isRect; }

protected:
    bool m_isRect = false;
    virtual void OnTransformChanged() {}
    virtual void OnParentChanged() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    void MarkDirty();
    const Mat4& UpdateWorld() const;
    static uint64_t NextVersion();

    Vec3 m_localPosition{0, 0, 0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1, 1, 1};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    std::size_t m_rootSlot = 0; // place in the scene's root list while a root
    mutable Mat4 m_world{1.0f};
    mutable Mat4 m_inverse{1.0f};
    mutable uint64_t m_inverseVersion = 0; // never a version: no inverse yet
    mutable bool m_worldDirty = true;
    bool m_watched = false;
    uint64_t m_version = NextVersion();
};

} // namespace bl

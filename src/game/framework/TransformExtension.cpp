/*
 * Edits, clones and walks transforms for the game code. The single-axis setters all go through
 * SetComponent, which reads a vector, changes one entry and writes it back. Both template
 * overloads end in Adopt, which attaches the new instance to its parent. No state is kept between
 * calls, and a null transform is ignored by the setters and gives an empty list from the walk.
 */
#include "game/framework/TransformExtension.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneFormat.h"
#include "engine/ui/RectTransform.h"

using bl::Transform;
using bl::Vec3;

void TransformExtension::DestroyChildren(Transform* trans) {
    if (!trans) return;
    // Destruction is deferred, so the child list does not shrink while this loop runs. The
    // children are therefore still attached when the call returns.
    for (Transform* child : trans->Children()) bl::GameObject::Destroy(child->gameObject());
}

std::vector<Transform*> TransformExtension::GetAllChildren(Transform* root) {
    std::vector<Transform*> result;
    if (!root) return result;
    // An explicit stack replaces recursion, so a deep hierarchy cannot exhaust the call stack.
    // Children are pushed first to last and popped from the back, which is why the last child is
    // visited first.
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        result.push_back(t);
        for (Transform* child : t->Children()) stack.push_back(child);
    }
    return result;
}

// Only local values are copied, so the two objects coincide in the world only if their parents'
// transforms agree.
void TransformExtension::MatchLocal(Transform* trans, const Transform* other) {
    if (!trans || !other) return;
    trans->SetLocalPosition(other->LocalPosition());
    trans->SetLocalRotation(other->LocalRotation());
    trans->SetLocalScale(other->LocalScale());
}

namespace {
// Passing false to SetParent keeps the local pose instead of the world pose. A null instance gives
// null back, and a null name leaves the instance's own name, so callers must check the result but
// not the name.
Transform* Adopt(Transform* trans, bl::GameObject* go, const char* name) {
    if (!go) return nullptr;
    go->transform()->SetParent(trans, false);
    if (name) go->name = name;
    return go->transform();
}
} // namespace

Transform* TransformExtension::AddChildFromTemplate(Transform* trans, const bl::GameObject* original,
                                                     const char* name) {
    if (!original) return nullptr;
    return Adopt(trans, bl::GameObject::Instantiate(original), name);
}

Transform* TransformExtension::AddChildFromTemplate(Transform* trans, std::string_view templatePath,
                                                     const char* name) {
    return Adopt(trans, bl::InstantiateTemplate(templatePath), name);
}

namespace {
// Axis 0, 1 or 2 selects x, y or z. With add set, v is an offset: a y of 3 and v = 2 write 5,
// while without it they write 2. Getter and setter must be a matching pair, or a world value would
// be stored as a local one.
template <class Get, class Set> void SetComponent(Transform* t, int axis, float v, bool add, Get get, Set set) {
    if (!t) return;
    Vec3 p = (t->*get)();
    p[axis] = add ? p[axis] + v : v;
    (t->*set)(p);
}
} // namespace

void TransformExtension::SetWorldX(Transform* t, float v) { SetComponent(t, 0, v, false, &Transform::Position, &Transform::SetPosition); }
void TransformExtension::SetWorldY(Transform* t, float v) { SetComponent(t, 1, v, false, &Transform::Position, &Transform::SetPosition); }
void TransformExtension::SetWorldZ(Transform* t, float v) { SetComponent(t, 2, v, false, &Transform::Position, &Transform::SetPosition); }
void TransformExtension::SetLocalX(Transform* t, float v) { SetComponent(t, 0, v, false, &Transform::LocalPosition, &Transform::SetLocalPosition); }
void TransformExtension::SetLocalY(Transform* t, float v) { SetComponent(t, 1, v, false, &Transform::LocalPosition, &Transform::SetLocalPosition); }
void TransformExtension::SetLocalZ(Transform* t, float v) { SetComponent(t, 2, v, false, &Transform::LocalPosition, &Transform::SetLocalPosition); }
void TransformExtension::SetScaleX(Transform* t, float v) { SetComponent(t, 0, v, false, &Transform::LocalScale, &Transform::SetLocalScale); }
void TransformExtension::SetScaleY(Transform* t, float v) { SetComponent(t, 1, v, false, &Transform::LocalScale, &Transform::SetLocalScale); }
void TransformExtension::SetScaleZ(Transform* t, float v) { SetComponent(t, 2, v, false, &Transform::LocalScale, &Transform::SetLocalScale); }
void TransformExtension::SetLocalXOffset(Transform* t, float o) { SetComponent(t, 0, o, true, &Transform::LocalPosition, &Transform::SetLocalPosition); }
void TransformExtension::SetLocalYOffset(Transform* t, float o) { SetComponent(t, 1, o, true, &Transform::LocalPosition, &Transform::SetLocalPosition); }
void TransformExtension::SetLocalZOffset(Transform* t, float o) { SetComponent(t, 2, o, true, &Transform::LocalPosition, &Transform::SetLocalPosition); }
// This offset works in world space, unlike the three above, so a rotated or scaled parent does not
// change its direction or length.
void TransformExtension::SetWorldYOffset(Transform* t, float o) { SetComponent(t, 1, o, true, &Transform::Position, &Transform::SetPosition); }

void TransformExtension::SetAnchoredPosY(Transform* trans, float y) {
    // The cast gives null both for a plain transform and for a null pointer, so one test covers
    // both.
    if (auto* rt = dynamic_cast<bl::RectTransform*>(trans)) {
        bl::Vec2 p = rt->AnchoredPosition();
        p.y = y;
        rt->SetAnchoredPosition(p);
    }
}

void TransformExtension::SetAnchoredPosYOffset(Transform* trans, float offset) {
    if (auto* rt = dynamic_cast<bl::RectTransform*>(trans)) {
        bl::Vec2 p = rt->AnchoredPosition();
        p.y += offset;
        rt->SetAnchoredPosition(p);
    }
}

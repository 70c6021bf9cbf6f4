#pragma once
// Small transform chores shared by the screens and level objects.
#include <string_view>
#include <vector>

namespace bl {
class GameObject;
class Transform;
} // namespace bl

struct TransformExtension {
    // Destroys (deferred, end of frame) the object of every direct child.
    static void DestroyChildren(bl::Transform* trans);
    // root and all its descendants: a stack walk, so the last child's subtree comes
    // before the first child's (root, B, A, A1 for root{A{A1}, B}).
    static std::vector<bl::Transform*> GetAllChildren(bl::Transform* root);
    static void MatchLocal(bl::Transform* trans, const bl::Transform* other);
    // Instance of `original` under trans with its local pose kept; named `name` when given.
    static bl::Transform* AddChildFromTemplate(bl::Transform* trans, const bl::GameObject* original,
                                               const char* name = nullptr);
    // Same from a template asset path ("Templates/Coin").
    static bl::Transform* AddChildFromTemplate(bl::Transform* trans, std::string_view templatePath,
                                               const char* name = nullptr);

    static void SetWorldX(bl::Transform* trans, float v);
    static void SetWorldY(bl::Transform* trans, float v);
    static void SetWorldZ(bl::Transform* trans, float v);
    static void SetLocalX(bl::Transform* trans, float v);
    static void SetLocalY(bl::Transform* trans, float v);
    static void SetLocalZ(bl::Transform* trans, float v);
    static void SetScaleX(bl::Transform* trans, float v);
    static void SetScaleY(bl::Transform* trans, float v);
    static void SetScaleZ(bl::Transform* trans, float v);
    static void SetLocalXOffset(bl::Transform* trans, float offset);
    static void SetLocalYOffset(bl::Transform* trans, float offset);
    static void SetLocalZOffset(bl::Transform* trans, float offset);
    static void SetWorldYOffset(bl::Transform* trans, float offset);
    // UI rectangles only; other transforms are left alone.
    static void SetAnchoredPosY(bl::Transform* trans, float y);
    static void SetAnchoredPosYOffset(bl::Transform* trans, float offset);
};

#pragma once
// Group settings for a subtree: alpha multiplies down into every graphic below;
// a group that is not interactable turns off the buttons below and delivers no
// pointer events to them (presses on them are swallowed); a group that does not
// block raycasts makes the whole subtree transparent to the pointer. A group that
// ignores parent groups starts the chain afresh.
#include <cstdint>

#include "engine/core/Component.h"

namespace bl {

class GameObject;

class CanvasGroup : public Component {
public:
    CanvasGroup();
    ~CanvasGroup() override;
    std::string_view TypeName() const override { return "CanvasGroup"; }

    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;
    bool IgnoreParentGroups = false;

    // Whether the groups on and above `go` allow interaction.
    static bool AllowsInteraction(const GameObject& go);
    // Alpha product of the groups on and above `go`.
    static float GroupAlpha(const GameObject& go);

    // Bumped whenever a group is made or destroyed or any object's parent changes:
    // what decides which groups lie above an object.
    static uint64_t StructureChanges();

    // The groups on and above one object, for a caller that asks every frame (a
    // button's state): AllowsInteraction walks the hierarchy only when the
    // structure changed and otherwise reads the fields of the groups it found,
    // so a change of any group's fields shows at once.
    class Chain {
    public:
        bool AllowsInteraction(const GameObject& go);

    private:
        static constexpr int kMaxGroups = 8; // more: walk every time
        const CanvasGroup* m_groups[kMaxGroups] = {};
        int m_count = -1; // -1: never found, or too many groups
        uint64_t m_structure = 0;
        const GameObject* m_object = nullptr;
    };
};

} // namespace bl

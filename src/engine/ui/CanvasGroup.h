#pragma once
// Group settings for a subtree: alpha multiplies down into every graphic below;
// a group that is not interactable turns off the buttons below and delivers no
// pointer events to them (presses on them are swallowed); a group that does not
// block raycasts makes the whole subtree transparent to the pointer. A group that
// ignores parent groups starts the chain afresh.
#include "engine/core/Component.h"

namespace bl {

class GameObject;

class CanvasGroup : public Component {
public:
    CanvasGroup() = default;
    std::string_view TypeName() const override { return "CanvasGroup"; }

    float Alpha = 1;
    bool Interactable = true;
    bool BlocksRaycasts = true;
    bool IgnoreParentGroups = false;

    // Whether the groups on and above `go` allow interaction.
    static bool AllowsInteraction(const GameObject& go);
    // Alpha product of the groups on and above `go`.
    static float GroupAlpha(const GameObject& go);
};

} // namespace bl

#pragma once
// A push button that tints every graphic below it (itself included), not only its
// target graphic, with the plain state colour of its colour block.
#include "engine/ui/Button.h"

class MultiImageButton : public bl::Button {
public:
    std::string_view TypeName() const override { return "MultiImageButton"; }

protected:
    void DoStateTransition(bl::SelectionState state, bool instant) override;
};

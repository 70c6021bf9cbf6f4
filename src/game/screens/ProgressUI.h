#pragma once
// The level progress block of a result screen: current and next level numbers, a
// progress bar and the "cleared" / "completed" caption.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bl {
class Image;
class Text;
} // namespace bl

class ProgressUI : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "ProgressUI"; }

    bl::Ref<bl::Text> CurrLevelNum1, CurrLevelNum2;
    bl::Ref<bl::Text> NextLevelNum1, NextLevelNum2;
    bl::Ref<bl::Image> ProgressBar;
    bl::Vec2 ProgressBarRange{0, 1}; // fill at 0 % and at 100 %
    bl::Ref<bl::Text> CompletedText;
    bl::Ref<bl::Text> CleardText;
    // The screen layout's trigger: RefreshResultUI(RefreshAsSuccess) when the block starts.
    bool RefreshOnStart = false;
    bool RefreshAsSuccess = true;

    void SetLevel(int lv);
    void SetProgresss(float p);
    // Fills the block from the game controller's level and progress.
    void RefreshResultUI(bool succ);

protected:
    void Start() override {
        if (RefreshOnStart) RefreshResultUI(RefreshAsSuccess);
    }
};

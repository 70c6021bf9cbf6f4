#pragma once
// One button of the hall's level list: the level number and one badge (passed,
// current or locked).
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bl {
class Text;
}

class LevelItem : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "LevelItem"; }

    bl::Color LevelTextColorUnlock{1, 1, 1, 1};
    bl::Color LevelTextColorLock{0.6f, 0.6f, 0.6f, 1};
    bl::Ref<bl::Text> LevelText;
    bl::Ref<bl::GameObject> UnlockStatus;
    bl::Ref<bl::GameObject> NewStatus;
    bl::Ref<bl::GameObject> LockStatus;

    void Reset(int lv);
    // Asks the MainScreen above this button to play its level.
    void OnClick();
    int Level() const { return m_level; }

private:
    int m_level = 0;
};

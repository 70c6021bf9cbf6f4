#pragma once
// One button of the hall's level list: the level number and one badge (passed,
// current or locked). A tap on a locked level shakes the tile with a buzz and a
// tick, so the player sees it cannot be played yet.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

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

    // Canvas units the tile swings to either side when a locked level is tapped.
    float ShakeDistance = 10;
    float ShakeSeconds = 0.36f;

    void Reset(int lv);
    // Asks the MainScreen above this button to play its level; a locked one shakes.
    void OnClick();
    int Level() const { return m_level; }
    bool IsLocked() const;
    bool IsShaking() const { return m_shaking; }

protected:
    void OnDisable() override;

private:
    bl::Task Shake();
    void EndShake();
    int m_level = 0;
    bool m_shaking = false;
    bl::Vec2 m_restPosition{0};
    bl::TaskHandle m_shake;
};

#pragma once
// The player's hearts as a row of pictures: one full picture for each heart left,
// an empty one for each heart lost. It follows the game controller's count (a full
// row while there is no controller), so the HUD and the failure screen show what a
// fall has cost without being told. Lives with the controller because both the
// driving HUD and the result screens carry it.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bl {
class Image;
}

class HeartBar : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "HeartBar"; }

    // Left to right; heart i is full while more than i hearts are left.
    std::vector<bl::Ref<bl::Image>> Hearts;
    bl::Color FullColor{0.898f, 0.282f, 0.302f, 1};
    bl::Color EmptyColor{1, 1, 1, 0.25f};

    // The count the pictures show now (-1 before the first frame).
    int ShownHearts() const { return m_shown; }

protected:
    void OnEnable() override { Refresh(true); }
    void Update() override { Refresh(false); }

private:
    void Refresh(bool force);

    int m_shown = -1;
};

// The gear control acts at touch-down, once per touch, whatever the finger does next.
#include "game/driving/GearButton.h"
#include "HudTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiAction.h"

namespace {

// Counts how often the gear control fires its action while a simulated finger taps, holds and
// drags. The fixture registers a counting action by name, builds one button wired to it and lays
// out the UI before touches are sent. The counter is global because the registered handler
// captures nothing, so it has to be cleared before each measurement.
int g_presses = 0;

class GearButtonTest : public hudtest::HudStage {
protected:
    void SetUp() override {
        HudStage::SetUp();
        bl::UiActions::Register("GearButtonTest.Count", [](bl::GameObject&, int) {
            ++g_presses;
            return true;
        });
        g_presses = 0;
        bl::GameObject* go = bl::GameObject::Create("Gear", root->transform());
        // Centred on (1000, 200) with a size of 120 by 200, the control spans x 940 to 1060 and y
        // 100 to 300.
        go->AddComponent<bl::RectTransform>()->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, {120, 200},
                                                         {1000, 200});
        go->AddComponent<bl::Image>();
        button = go->AddComponent<GearButton>();
        button->onPress.push_back({go, "GearButtonTest.Count"});
        ui->LayoutNow();
        Frames(1);
    }
    GearButton* button = nullptr;
    const bl::Vec2 at{1000, 200};
};

TEST_F(GearButtonTest, OneSwitchPerTouchAtTouchDown) {
    struct Case {
        const char* what;
        int holdFrames;
        bl::Vec2 dragTo;
    };
    for (const Case& c : {Case{"tap", 0, {0, 0}}, Case{"held", 40, {0, 0}},
                          Case{"dragged away", 5, {-500, 300}}, Case{"dragged around", 20, {30, -40}}}) {
        SCOPED_TRACE(c.what);
        g_presses = 0;
        Down(at);
        Frames(1);
        // Checked before the finger lifts, so the press must have fired at touch-down; the same
        // count after the release rules out a second one.
        EXPECT_EQ(g_presses, 1);
        for (int i = 1; i <= c.holdFrames; ++i) {
            // Moves in equal steps: dragging away by (-500, 300) over 5 frames shifts (-100, 60)
            // each time and leaves the control on the first. The tap has no hold frames, so the
            // loop and its division are skipped.
            Move(at + c.dragTo * (float(i) / float(c.holdFrames)));
            Frames(1);
        }
        Up(at + c.dragTo);
        Frames(2);
        EXPECT_EQ(g_presses, 1);
    }
    // A press that starts beside the control does nothing, even when it slides onto it.
    g_presses = 0;
    // x is 800 here, left of the control's edge at 940.
    Down(at + bl::Vec2(-200, 0));
    Frames(1);
    Move(at);
    Frames(2);
    Up(at);
    Frames(1);
    EXPECT_EQ(g_presses, 0);
}

} // namespace

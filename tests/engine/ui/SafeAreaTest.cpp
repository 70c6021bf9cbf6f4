// The safe-area rect follows the device's bottom reserve (a banner strip), and a
// box with ScaleToFit shrinks into the room that leaves, its controls still taking
// presses where they are drawn.
#include "engine/ui/SafeArea.h"

#include "UiTestScene.h"
#include "engine/platform/Device.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ScaleToFit.h"

namespace bl::test {
namespace {

class SafeAreaTest : public UiScene {
protected:
    void TearDown() override {
        Device::SetBottomReserve(0);
        Device::SetScreenSize(0, 0);
        Device::SelectPreset("desktop");
        UiScene::TearDown();
    }
    // A screen-filling rect under the canvas with a SafeArea.
    SafeArea* AddSafe(const std::string& name) {
        GameObject* go = GameObject::Create(name, canvasRect);
        go->AddComponent<RectTransform>();
        return go->AddComponent<SafeArea>();
    }
    static UiRect Bounds(Component* c) { return static_cast<RectTransform*>(c->transform())->WorldBounds(); }
};

TEST_F(SafeAreaTest, LaysOutAboveTheBottomReserveWhileThereIsOne) {
    struct Case {
        const char* preset;
        int w, h;
        int reserve;
        float bottom; // pixels from the screen's bottom edge
    };
    const Case cases[] = {
        {"desktop", 1920, 1080, 0, 0},         {"desktop", 1920, 1080, 95, 95},
        {"phone-notch", 2436, 1125, 0, 63},    // the home-indicator inset
        {"phone-notch", 2436, 1125, 40, 63},   // a strip inside the inset changes nothing
        {"phone-notch", 2436, 1125, 150, 150}, // a taller one raises the edge
    };
    SafeArea* safe = AddSafe("Safe");
    SafeArea* under = AddSafe("Backdrop");
    under->ClearBottomReserve = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preset << " " << c.w << "x" << c.h << " reserve " << c.reserve);
        ASSERT_TRUE(Device::SelectPreset(c.preset));
        Device::SetScreenSize(c.w, c.h);
        ui->SetScreenSizeOverride(c.w, c.h);
        Device::SetBottomReserve(c.reserve);
        Frame();
        const PixelRect area = Device::SafeArea();
        const UiRect b = Bounds(safe);
        EXPECT_NEAR(b.Y, c.bottom, 0.5f);
        EXPECT_NEAR(b.Y + b.Height, float(c.h - area.Y), 0.5f) << "the top stays where the safe area says";
        EXPECT_NEAR(b.X, float(area.X), 0.5f);
        EXPECT_NEAR(Bounds(under).Y, float(c.h - area.Y - area.Height), 0.5f)
            << "a rect told to ignore the reserve keeps the plain safe area";
    }
}

TEST_F(SafeAreaTest, AReserveSetDuringTheFrameIsFollowedBeforeItIsDrawn) {
    // Whoever sets the reserve may update after the safe area did this frame.
    struct Setter : Behaviour {
        std::string_view TypeName() const override { return "Setter"; }
        int value = -1;
        void Update() override {
            if (value >= 0) Device::SetBottomReserve(value);
        }
    };
    Device::SetScreenSize(W, H);
    SafeArea* safe = AddSafe("Safe");
    Frame();
    Setter* setter = GameObject::Create("Setter")->AddComponent<Setter>();
    setter->value = 120;
    Frame();
    EXPECT_NEAR(Bounds(safe).Y, 120, 0.5f);
    setter->value = 0;
    Frame();
    EXPECT_NEAR(Bounds(safe).Y, 0, 0.5f) << "the space is given back";
    EXPECT_NEAR(Bounds(safe).Height, float(H), 0.5f);
}

TEST(ScaleToFitScale, ShrinksToTheTighterAxisAndNeverPastTheMaximum) {
    struct Case {
        Vec2 content, room;
        float max, scale;
    };
    const Case cases[] = {
        {{1200, 500}, {1280, 625}, 1, 1},       // room to spare
        {{1200, 500}, {960, 625}, 1, 0.8f},     // narrow: the width decides
        {{700, 660}, {1280, 594}, 1, 0.9f},     // short: the height decides
        {{700, 660}, {2560, 1320}, 1.5f, 1.5f}, // grows only up to the maximum
        {{0, 400}, {100, 200}, 1, 0.5f},        // an axis without content is free
        {{400, 400}, {-50, 300}, 1, 0.01f},     // no room at all: tiny, never zero
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ScaleToFit::ScaleFor(c.content, c.room, c.max), c.scale, 1e-5f)
            << c.content.x << "x" << c.content.y << " in " << c.room.x << "x" << c.room.y;
}

TEST_F(SafeAreaTest, ACardFitsAboveTheReserveAndItsButtonTakesPressesWhereItIsDrawn) {
    Device::SetScreenSize(W, H);
    SafeArea* safe = AddSafe("Safe");
    auto* fit = safe->gameObject()->AddComponent<ScaleToFit>();
    fit->ContentSize = {700, 1000}; // taller than the 1080 px screen less a 280 px strip
    RectTransform* card = AddRect("Card", {0, 0}, {700, 1000}, safe->transform());
    Image* button = AddImage("Button", {0, -400}, {300, 100}, card);
    Device::SetBottomReserve(280);
    Frame();
    const UiRect c = Bounds(card);
    EXPECT_NEAR(c.Height, 800, 0.5f);
    EXPECT_GE(c.Y, 280 - 0.5f) << "the card stays above the strip";
    EXPECT_LE(c.Y + c.Height, float(H) + 0.5f);
    const UiRect b = Bounds(button);
    EXPECT_NEAR(b.Width, 240, 0.5f);
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(*button->rectTransform(), b.Center()));
    UiRaycastHit hit;
    ASSERT_TRUE(EventSystem::Current().Raycast(b.Center(), hit));
    EXPECT_EQ(hit.Object, button->gameObject());

    Device::SetBottomReserve(0);
    Frame();
    EXPECT_NEAR(Bounds(card).Height, 1000, 0.5f) << "back to the designed size, never larger";
}

} // namespace
} // namespace bl::test

// The guard asks for a wider screen exactly while the screen is narrower than the
// game lays out, takes every press meanwhile, and tells listeners once per change.
#include "engine/ui/AspectGuard.h"

#include <vector>

#include "UiTestScene.h"
#include "engine/ui/Button.h"

namespace bl::test {
namespace {

class AspectGuardTest : public UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        // A button the guard must cover while it is up.
        Image* img = AddImage("Play", {W / 2.f, H / 2.f}, {300, 100});
        button = img->gameObject()->AddComponent<Button>();
        clicks = button->OnClick.Connect([this] { ++clicked; });
        GameObject* go = GameObject::Create("Guard", canvasRect);
        go->AddComponent<RectTransform>()->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        guard = go->AddComponent<AspectGuard>();
        GameObject* panel = GameObject::Create("Panel", go->transform());
        auto* rt = panel->AddComponent<RectTransform>();
        rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        panel->AddComponent<Image>(); // a full-screen raycast target
        panel->SetActive(false);
        guard->Panel = panel;
        changed = AspectGuard::ConnectChanged([this](bool blocking) { told.push_back(blocking); });
        Frame();
    }
    void Screen(int w, int h) {
        ui->SetScreenSizeOverride(w, h);
        Frame();
    }
    // A tap at the screen's centre, whatever its size.
    void TapCentre() {
        const UiRect b = button->gameObject()->GetComponent<Image>()->rectTransform()->WorldBounds();
        Tap(b.Center());
    }

    AspectGuard* guard = nullptr;
    Button* button = nullptr;
    Connection clicks, changed;
    int clicked = 0;
    std::vector<bool> told;
};

TEST_F(AspectGuardTest, CoversTheScreenExactlyWhileItIsTooNarrow) {
    struct Case {
        int w, h;
        bool narrow;
    };
    const Case cases[] = {
        {1280, 720, false},  {1024, 768, false}, {2436, 1125, false}, {2048, 1536, false},
        {1000, 800, true},   {720, 1280, true},  {1024, 780, true}, // just under 4:3
        {1920, 1080, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(AspectGuard::TooNarrow(c.w, c.h, guard->MinAspect), c.narrow);
        Screen(c.w, c.h);
        EXPECT_EQ(guard->Panel->ActiveSelf(), c.narrow);
        EXPECT_EQ(AspectGuard::IsBlocking(), c.narrow);
        const int before = clicked;
        TapCentre();
        EXPECT_EQ(clicked, before + (c.narrow ? 0 : 1)) << "the covered button must not take the tap";
    }
    // Told once per change: blocked at 1000x800, still at 720x1280 and 1024x780, free at 1920x1080.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(AspectGuardTest, AGuardThatGoesAwayGivesTheScreenBack) {
    Screen(720, 1280);
    ASSERT_TRUE(AspectGuard::IsBlocking());
    guard->gameObject()->SetActive(false);
    EXPECT_FALSE(AspectGuard::IsBlocking());
    EXPECT_FALSE(guard->Panel->ActiveSelf());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    Frame();
    TapCentre();
    EXPECT_EQ(clicked, 1);
}

} // namespace
} // namespace bl::test

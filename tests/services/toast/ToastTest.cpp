// The toast overlay: it shows its text near the top of the window, goes away by
// itself after about two seconds (also with the game paused), a new toast
// replaces the current one, and it never takes a press from the game beneath.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "services/toast/Toast.h"

namespace {

using bl::svc::Toast;

class ToastTest : public ::testing::Test {
public:
    static constexpr int W = 1280, H = 720;
    void SetUp() override {
        bl::Input::Reset();
        m_engine = std::make_unique<bl::Engine>();
        m_engine->System<bl::InputSystem>();
        m_ui = &m_engine->System<bl::UISystem>();
        m_ui->SetScreenSizeOverride(W, H);
    }
    void TearDown() override {
        bl::Time::SetTimeScale(1);
        m_engine.reset();
        bl::Input::Reset();
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            m_engine->Step(dt);
    }
    static float Alpha() { return Toast::Group() ? Toast::Group()->Alpha : -1; }

    std::unique_ptr<bl::Engine> m_engine;
    bl::UISystem* m_ui = nullptr;
};

TEST_F(ToastTest, ShowsFadesAndDisappearsAfterAboutTwoSeconds) {
    EXPECT_FALSE(Toast::IsShowing());
    Toast::Show("Saved");
    ASSERT_NE(Toast::Label(), nullptr);
    EXPECT_TRUE(Toast::IsShowing());
    EXPECT_EQ(Toast::CurrentText(), "Saved");
    EXPECT_EQ(Toast::Label()->Content, "Saved");
    EXPECT_TRUE(Toast::Pill()->ActiveInHierarchy());

    Frames(3);
    EXPECT_GT(Alpha(), 0.f);
    EXPECT_LT(Alpha(), 1.f) << "fading in";
    Frames(57); // 1 s
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    Frames(45); // 1.75 s
    EXPECT_TRUE(Toast::IsShowing());
    EXPECT_LT(Alpha(), 1.f) << "fading out";
    Frames(20); // 2.08 s
    EXPECT_FALSE(Toast::IsShowing());
    EXPECT_EQ(Toast::CurrentText(), "");
    EXPECT_FALSE(Toast::Pill()->ActiveInHierarchy());
}

TEST_F(ToastTest, RunsOnUnscaledTimeSoAPausedGameStillLosesIt) {
    bl::Time::SetTimeScale(0);
    Toast::Show("Paused");
    Frames(130);
    EXPECT_FALSE(Toast::IsShowing());
}

TEST_F(ToastTest, SecondToastReplacesTheFirstAndRestartsTheClock) {
    Toast::Show("First message");
    Frames(90); // 1.5 s
    Toast::Show("Second");
    EXPECT_EQ(Toast::CurrentText(), "Second");
    // One toast on screen: the same pill, not a second one.
    EXPECT_EQ(bl::GameObject::FindObjectsOfType<bl::Canvas>(true).size(), 1u);
    Frames(90); // 1.5 s after the second one: the first would be gone by now
    EXPECT_TRUE(Toast::IsShowing());
    EXPECT_EQ(Toast::Label()->Content, "Second");
    Frames(40);
    EXPECT_FALSE(Toast::IsShowing());
}

TEST_F(ToastTest, PillFitsItsTextSitsUnderTheTopRowAndDrawsAboveOtherCanvases) {
    // A game canvas with a high sorting order.
    bl::GameObject* game = bl::GameObject::Create("GameCanvas");
    game->AddComponent<bl::RectTransform>();
    game->AddComponent<bl::Canvas>()->SortingOrder = 5000;

    Toast::Show("Hi");
    Frames(2);
    auto* pill = dynamic_cast<bl::RectTransform*>(Toast::Pill()->transform());
    const bl::UiRect shortBox = pill->WorldBounds();
    Toast::Show("A much longer message that needs a wider pill");
    Frames(2);
    const bl::UiRect longBox = pill->WorldBounds();
    EXPECT_GT(longBox.Width, shortBox.Width + 200);
    EXPECT_GT(shortBox.Width, 0.f);
    // Centred, in the upper part of the window, under the top row of buttons (their
    // height on the 720-unit reference is about 95) and narrower than the space
    // between the top corners' controls of a 4:3 screen.
    EXPECT_NEAR(longBox.Center().x, W / 2.0f, 1.0f);
    EXPECT_LT(longBox.Y + longBox.Height, H - 95.f * H / 720.f);
    EXPECT_GT(longBox.Y, H * 0.6f);
    EXPECT_LT(longBox.Width, 0.6f * float(W));

    auto* canvas = Toast::CanvasObject()->GetComponent<bl::Canvas>();
    ASSERT_EQ(m_ui->Canvases().size(), 2u);
    for (bl::Canvas* c : m_ui->Canvases()) {
        if (c != canvas) {
            EXPECT_GT(canvas->SortingOrder, c->SortingOrder);
        }
    }
    EXPECT_EQ(Toast::Background()->Shape, bl::ImageShape::RoundedRectangle);
}

TEST_F(ToastTest, PressesGoThroughToTheGameBeneath) {
    bl::GameObject* go = bl::GameObject::Create("GameCanvas");
    go->AddComponent<bl::RectTransform>();
    go->AddComponent<bl::Canvas>();
    bl::GameObject* b = bl::GameObject::Create("Button", go->transform());
    auto* rt = b->AddComponent<bl::RectTransform>();
    rt->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); // the whole window
    b->AddComponent<bl::Image>();
    auto* button = b->AddComponent<bl::Button>();
    int clicks = 0;
    auto c = button->OnClick.Connect([&] { ++clicks; });

    Toast::Show("Tap through me");
    Frames(20);
    auto* pill = dynamic_cast<bl::RectTransform*>(Toast::Pill()->transform());
    const bl::Vec2 p = pill->WorldBounds().Center();
    bl::Input::InjectPointerDown(1, p.x, float(H) - p.y);
    Frames(1);
    bl::Input::InjectPointerUp(1, p.x, float(H) - p.y);
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ToastTest, SurvivesSceneLoadsAndIsRebuiltForANewEngine) {
    Toast::Show("One");
    bl::GameObject* root = Toast::CanvasObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->scene(), m_engine->PersistentScene());
    m_engine.reset();
    EXPECT_EQ(Toast::CanvasObject(), nullptr);
    EXPECT_FALSE(Toast::IsShowing());
    m_engine = std::make_unique<bl::Engine>();
    m_engine->System<bl::UISystem>().SetScreenSizeOverride(W, H);
    Toast::Show("Two");
    EXPECT_NE(Toast::CanvasObject(), nullptr);
    EXPECT_EQ(Toast::CurrentText(), "Two");
}

} // namespace

// A real frame through the GLES renderer (SDL offscreen driver): the pill is dark
// on a bright game screen, its text light. Kept under screenshots/.
#include <filesystem>

#include "engine/platform/Window.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderSystem.h"
#include "support/OffscreenGl.h"

namespace {

TEST_F(ToastTest, ScreenshotShowsADarkPillWithLightText) {
    bl::test::OffscreenGl gl;
    if (!gl.Open(W, H)) {
        ASSERT_TRUE(gl.window.IsOpen()) << gl.error; // a context without a renderer is a fault
        GTEST_SKIP() << gl.error;
    }
    auto& renderer = gl.renderer;
    const int w = gl.w, h = gl.h;
    m_ui->SetScreenSizeOverride(w, h);

    bl::GameObject* game = bl::GameObject::Create("GameCanvas");
    game->AddComponent<bl::RectTransform>();
    game->AddComponent<bl::Canvas>();
    bl::GameObject* sky = bl::GameObject::Create("Sky", game->transform());
    sky->AddComponent<bl::RectTransform>()->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    sky->AddComponent<bl::Image>()->Colour = bl::Color(0.55f, 0.78f, 0.95f, 1);

    Toast::Show("Video not ready yet, try again in a moment");
    Frames(30);
    const auto dir = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(bl::SaveScreenshot(*renderer, dir / "toast.png"));
    std::vector<uint8_t> rgba;
    int rw = 0, rh = 0;
    ASSERT_TRUE(renderer->ReadPixels(rgba, rw, rh));
    auto luma = [&](float x, float y) { // UI point, y up
        const size_t i = (size_t(rh - 1 - int(y)) * size_t(rw) + size_t(x)) * 4;
        return 0.3f * rgba[i] + 0.59f * rgba[i + 1] + 0.11f * rgba[i + 2];
    };
    const bl::UiRect pill = dynamic_cast<bl::RectTransform*>(Toast::Pill()->transform())->WorldBounds();
    EXPECT_LT(luma(pill.X + pill.Width * 0.5f, pill.Y + 4), 60.f) << "dark pill";
    EXPECT_GT(luma(pill.X + pill.Width * 0.5f, pill.Y + pill.Height + 20), 150.f)
        << "game above it untouched";
    // Some bright text pixels along the pill's middle line.
    float brightest = 0;
    for (float x = pill.X + 20; x < pill.X + pill.Width - 20; x += 1)
        brightest = std::max(brightest, luma(x, pill.Y + pill.Height * 0.5f));
    EXPECT_GT(brightest, 200.f);
}

} // namespace

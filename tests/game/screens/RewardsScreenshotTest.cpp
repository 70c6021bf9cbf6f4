// Renders the reward and settings screens offscreen with the GLES renderer, saves
// each frame as rewards_<name>.png in the working folder and checks what a player
// would see: the wallet counting up mid-flight, the rewarded bus, the switches.
#include <set>

#include "RewardsFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModelView.h"
#include "engine/ui/Text.h"
#include "game/core/GameConfigs.h"
#include "game/screens/CoinFly.h"
#include "game/screens/CoinReward.h"
#include "game/screens/CoinUI.h"
#include "game/screens/SkinReward.h"
#include "support/OffscreenGl.h"

namespace screens_test {
namespace {

// Adds a GL window and a camera to the rewards fixture. Each test brings a screen to the wanted
// moment, checks its state, and uses Shoot to save a picture and count colours in one region,
// where a blank area would give very few.
class RewardsScreenshot : public RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        // A machine that cannot open the GL window skips the test body instead of failing;
        // TearDown still runs after a skip.
        if (!gl.Open(W, H)) GTEST_SKIP() << gl.error;
        auto* cam = bl::GameObject::Create("Main Camera")->AddComponent<bl::Camera>();
        cam->BackgroundColor = bl::Color(0.55f, 0.72f, 0.88f, 1);
    }
    void TearDown() override {
        // The renderer goes before its window, as GL objects need a live context to be released,
        // and both go before the fixture clears up.
        gl.renderer.reset();
        gl.window.Close();
        RewardsFixture::TearDown();
    }
    // Renders a frame, saves it and returns how many distinct colours a sample of
    // the region (UI pixels, origin bottom-left) holds.
    size_t Shoot(const std::string& name, bl::UiRect region) {
        // Runs a frame of its own, so the picture is one frame later than any state the caller
        // checked before.
        Frame();
        int iw = 0, ih = 0;
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(gl.renderer->ReadPixels(img, iw, ih));
        EXPECT_TRUE(bl::SaveScreenshot(*gl.renderer, "rewards_" + name + ".png"));
        std::set<uint32_t> colours;
        // Every third pixel in both directions is enough to tell a drawn area from a flat one.
        for (int y = int(region.Y); y < int(region.Y + region.Height); y += 3)
            for (int x = int(region.X); x < int(region.X + region.Width); x += 3) {
                // Image rows start at the top while y starts at the bottom, so the row is flipped;
                // each pixel takes four bytes. In an image 100 wide and 50 high, x 2 and y 0 give
                // (49 * 100 + 2) * 4 = 19608.
                const size_t i = (size_t(ih - 1 - y) * size_t(iw) + size_t(x)) * 4;
                // Rows of the region above or below the image give an index past the buffer and
                // are skipped.
                if (i + 2 < img.size())
                    colours.insert(uint32_t(img[i]) | uint32_t(img[i + 1]) << 8 | uint32_t(img[i + 2]) << 16);
            }
        return colours.size();
    }
    // The object must have a RectTransform. The bounds are in the same bottom-left pixels that
    // Shoot expects.
    static bl::UiRect Rect(bl::GameObject* go) {
        return dynamic_cast<bl::RectTransform*>(go->transform())->WorldBounds();
    }
    bl::test::OffscreenGl gl;
    std::vector<uint8_t> img;
};

TEST_F(RewardsScreenshot, CoinRewardMidFlight) {
    StartGame();
    GGame::Game::User().Coins.SetValue(120);
    OpenScene("CoinReward");
    CoinReward* reward = CoinReward::Instance();
    ASSERT_TRUE(reward);
    reward->OnClickNoThank();
    CoinFly* fly = reward->CoinFly.Get();
    // Stops at the first frame with coins in the air and at most 150 left to credit. The 300-frame
    // cap keeps a flight that never gets there from hanging the test.
    for (int i = 0; i < 300 && !(fly->CoinsInAir() > 0 && fly->Uncredited() <= 150); ++i)
        Frame();
    ASSERT_GT(fly->CoinsInAir(), 0) << "caught mid-flight";
    EXPECT_GT(Coins(), 120);
    EXPECT_LT(Coins(), 420);
    // Compared before Shoot, whose extra frame could land more coins.
    EXPECT_EQ(reward->CoinUI->CoinNum->Content, std::to_string(Coins()))
        << "the wallet counts up as coins land";
    EXPECT_GT(Shoot("coin_reward_flight", Rect(reward->CoinUI->gameObject())), 20u);
}

TEST_F(RewardsScreenshot, SkinRewardShowsTheBus) {
    StartGame();
    game->VehicleConfig = bl::Resources::Load<VehicleConfig>("Config/VehicleConfig");
    // The config and the skin number are set before OpenScene, so the reward screen finds them
    // when it is built.
    game->LevelData.RewardCarSkin = 3;
    OpenScene("SkinReward");
    SkinReward* reward = SkinReward::Instance();
    ASSERT_TRUE(reward && reward->ModelView);
    Frames(30);
    // Only the model's own rectangle is sampled, so the panel and buttons around it cannot supply
    // the colours.
    const size_t colours = Shoot("skin_reward", Rect(reward->ModelView->gameObject()));
    EXPECT_GT(colours, 30u) << "a shaded model, not an empty stage";
}

TEST_F(RewardsScreenshot, SettingsScreen) {
    GGame::Game::User().VibratorEnable.SetValue(false);
    manager->ShowSettingScreen();
    Frames(30);
    ASSERT_EQ(top->ChildCount(), 1);
    bl::GameObject* screen = top->GetChild(0)->gameObject();
    // Signed distance from the switch's centre to the knob's: centres at 500 and 520 give 20, so
    // on is positive and off negative.
    auto knob = [&](const char* row) {
        return Rect(Child(screen, std::string("Safe/Panel/") + row + "/Switch/Knob")).Center().x -
               Rect(Child(screen, std::string("Safe/Panel/") + row + "/Switch")).Center().x;
    };
    EXPECT_GT(knob("Sound"), 0) << "on: knob to the right";
    EXPECT_LT(knob("Vibration"), 0) << "off: knob to the left";
    EXPECT_GT(Shoot("settings", Rect(top->GetChild(0)->gameObject())), 20u);
    // The header is the card's own: no wider than it, over its top edge, clear of the rows.
    const bl::UiRect card = Rect(Child(screen, "Safe/Panel/Card"));
    const bl::UiRect header = Rect(Child(screen, "Safe/Panel/Ribbon"));
    EXPECT_GE(header.X, card.X - 0.5f);
    EXPECT_LE(header.X + header.Width, card.X + card.Width + 0.5f);
    EXPECT_GT(header.Y + header.Height, card.Y + card.Height);
    // Y is the lower edge and grows upward, so the header's bottom must be at or above the top of
    // the Sound row.
    EXPECT_GE(header.Y,
              Rect(Child(screen, "Safe/Panel/Sound")).Y + Rect(Child(screen, "Safe/Panel/Sound")).Height);
}

} // namespace
} // namespace screens_test

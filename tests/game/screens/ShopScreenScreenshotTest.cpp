// Renders the skin shop offscreen: both pages mid-roll and the showroom, saved as
// shop_<name>.png in the working folder (the build folder under ctest).
#include <set>
#include <vector>

#include "ShopFixture.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "support/OffscreenGl.h"

namespace screens_test {
namespace {

class ShopScreenshot : public ShopFixture {
protected:
    // A machine without a usable GL context skips the test here. TearDown still runs then, so it
    // has to cope with a renderer and a window that were never opened.
    void SetUp() override {
        ShopFixture::SetUp();
        if (!gl.Open(W, H)) GTEST_SKIP() << gl.error;
        auto* cam = bl::GameObject::Create("Main Camera")->AddComponent<bl::Camera>();
        cam->BackgroundColor = bl::Color(0.55f, 0.72f, 0.88f, 1);
    }
    void TearDown() override {
        // The renderer goes first, since its GL objects can only be released while the window's
        // context exists.
        gl.renderer.reset();
        gl.window.Close();
        bl::Device::SelectPreset("desktop");
        ShopFixture::TearDown();
    }
    void Shoot(const std::string& name) {
        Frame();
        int iw = 0, ih = 0;
        ASSERT_TRUE(gl.renderer->ReadPixels(img, iw, ih));
        EXPECT_TRUE(bl::SaveScreenshot(*gl.renderer, "shop_" + name + ".png"));
        std::set<uint32_t> colours;
        // Samples every 37th pixel of the RGBA data and packs red, green and blue into one number,
        // leaving out alpha. A blank picture gives a single colour.
        for (size_t i = 0; i < img.size(); i += 4 * 37)
            colours.insert(uint32_t(img[i]) | uint32_t(img[i + 1]) << 8 | uint32_t(img[i + 2]) << 16);
        EXPECT_GT(colours.size(), 40u) << name << " is not blank";
    }

    bl::test::OffscreenGl gl;
    std::vector<uint8_t> img;
};

TEST_F(ShopScreenshot, BothPagesMidRollAndTheShowroom) {
    Player().Coins.SetValue(5000);
    Skins().UnlockSkin(4);
    ShopScreen* shop = OpenShop();
    ASSERT_TRUE(shop);
    Frames(10);
    Shoot("showroom");
    shop->OnClick100Buy();
    Frames(40);
    Shoot("page1_roll");
    Frames(240); // the roll and the showroom change are over
    shop->OnClickNextPage();
    Frames(30);
    shop->OnClick1000Buy();
    Frames(45);
    Shoot("page2_roll");
}

// A notched phone in landscape: the shop's controls stay inside the safe area.
TEST_F(ShopScreenshot, NotchedPhoneKeepsTheShopClearOfTheNotch) {
    // SetUp has opened a window of the default size already; it is closed, renderer first, before
    // one of the phone's size is opened.
    gl.renderer.reset();
    gl.window.Close();
    if (!gl.Open(1218, 563)) GTEST_SKIP() << gl.error;
    ASSERT_TRUE(bl::Device::SelectPreset("phone-notch"));
    ui->SetScreenSizeOverride(gl.w, gl.h);
    const bl::PixelRect safe = bl::Device::SafeArea();
    // Without an inset on the left the checks below would hold for a layout that ignores the safe
    // area.
    ASSERT_GT(safe.X, 0);
    Player().Coins.SetValue(120);
    ShopScreen* shop = OpenShop();
    Frames(10);
    Shoot("notch");
    for (const char* path : {"Safe/BtnClose", "Safe/Body/BtnBuy1", "Safe/Body/BtnNextPage", "Safe/Body/Stage",
                             "Safe/Body/Pages", "Safe/Wallet/CoinUI", "Safe/Title"}) {
        auto* rt = dynamic_cast<bl::RectTransform*>(ShopObject(shop, path)->transform());
        const bl::UiRect r = rt->WorldBounds();
        EXPECT_GE(r.X, float(safe.X) - 0.5f) << path;
        EXPECT_LE(r.X + r.Width, float(safe.X + safe.Width) + 0.5f) << path;
        // The safe area's Y runs the opposite way to the UI's, so it is flipped. In a picture 563
        // high, a safe area with Y 21 and height 542 covers UI rows 0 to 542. Half a pixel is
        // allowed for rounding.
        EXPECT_GE(r.Y, float(gl.h - (safe.Y + safe.Height)) - 0.5f) << path;
        EXPECT_LE(r.Y + r.Height, float(gl.h - safe.Y) + 0.5f) << path;
    }
}

} // namespace
} // namespace screens_test

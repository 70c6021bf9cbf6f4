// The real "Main" scene rendered offscreen with a sandbox banner at the bottom of the
// window: every screen the banner strip could cover keeps its controls above the
// strip (rects apart, the control's own colour at its centre, a press at its centre
// lands on it), a tap there acts, and with ads turned off by the remote values the
// strip's space goes back to the screens. BUSLINE_BANNER_SCREENSHOT=<dir> saves the
// frames there (default: the build folder's banner-*.png).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "App.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/minimap/MapPath.h"
#include "engine/minimap/MiniMap.h"
#include "engine/platform/Device.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/UISystem.h"
#include "game/ads/UIBanner.h"
#include "game/core/FinishPoint.h"
#include "game/core/Game.h"
#include "game/core/GamePlay.h"
#include "game/core/Level.h"
#include "game/core/User.h"
#include "game/driving/Bus.h"
#include "game/driving/GameScreen.h"
#include "game/driving/GuideScreen.h"
#include "game/screens/MainScreen.h"
#include "game/screens/ShopScreen.h"
#include "game/screens/UIManager.h"
#include "services/adsdk/UiAdPresenter.h"
#include "services/hub/Services.h"
#include "services/settings/Settings.h"
#include "services/toast/Toast.h"
#include "support/GameSession.h"
#include "support/OffscreenGl.h"

using namespace bl;

namespace {

// What a screen of the case table puts where the banner could reach.
struct Control {
    const char* Method; // the button is found by the method its tap calls
    // Where to read the control's own colour, as a fraction of its rect (0,0 lower
    // left), and that colour; a negative red skips the colour check.
    Vec2 Sample{0.5f, 0.5f};
    Color Expected{-1, 0, 0, 1};
};

Color Hex(const char* rgb) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    auto byte = [&](int i) { return float(nibble(rgb[i]) * 16 + nibble(rgb[i + 1])) / 255.f; };
    return {byte(1), byte(3), byte(5), 1};
}

class BannerLayoutScreenshot : public ::testing::Test {
protected:
    // The game at `w` x `h` with the remote values `remote` (a JSON object of
    // strings), loaded, with the first banner on screen unless ads are off.
    void Open(int w, int h, const std::string& remote = "{}", const char* preset = "desktop") {
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-bannershot-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        gametest::FreshGame(m_dir);
        std::filesystem::create_directories(m_dir / "settings");
        std::ofstream(m_dir / "settings" / "analytics.json") << R"({"remote_configs": )" << remote << "}";
        svc::Settings::SetUserDir(m_dir / "settings");
        svc::Settings::ReloadAll();
        svc::Services::Start({m_dir / "profile.db", "", ""});
        gametest::AddGameSystems(engine);
        if (!gl.Open(w, h)) GTEST_SKIP() << gl.error;
        ASSERT_TRUE(Device::SelectPreset(preset)); // after the window, which selects its own
        Device::SetScreenSize(gl.w, gl.h);
        engine.System<UISystem>().SetScreenSizeOverride(gl.w, gl.h);
        presenter = &svc::ads::InstallUiAdPresenter();
        game = gametest::StartMain(engine);
        ASSERT_NE(game, nullptr) << "the Main scene loads and its level gets ready";
    }
    bool WaitForBanner() {
        return StepUntil([&] { return BannerStrip() != nullptr; }, 10);
    }
    void TearDown() override {
        svc::ads::UninstallUiAdPresenter();
        gl.renderer.reset();
        gl.window.Close();
        Device::SetScreenSize(0, 0);
        Device::SelectPreset("desktop");
        gametest::EndGame(m_dir);
        svc::Services::Stop();
        svc::Settings::SetUserDir({});
        svc::Settings::ReloadAll();
    }
    template <class F> bool StepUntil(F done, double seconds) {
        return gametest::StepUntil(engine, done, seconds);
    }
    void Frames(int n) { gametest::StepFrames(engine, n); }
    // The banner strip the sandbox network draws, or null.
    RectTransform* BannerStrip() const {
        GameObject* root = presenter ? presenter->Root() : nullptr;
        if (!root) return nullptr;
        for (Transform* layer : root->transform()->Children())
            for (Transform* t : layer->Children())
                if (t->gameObject()->name.rfind("Banner_", 0) == 0 && t->gameObject()->ActiveInHierarchy())
                    return dynamic_cast<RectTransform*>(t);
        return nullptr;
    }
    void Shoot(const std::string& name) {
        Frames(1);
        int iw = 0, ih = 0;
        ASSERT_TRUE(gl.renderer->ReadPixels(img, iw, ih));
        const char* dir = std::getenv("BUSLINE_BANNER_SCREENSHOT");
        EXPECT_TRUE(SaveScreenshot(*gl.renderer,
                                   (dir ? std::string(dir) : std::string(".")) + "/banner-" + name + ".png"));
    }
    // Pixel of the last shot at a UI screen point (bottom-left origin).
    Color At(Vec2 p) const {
        const int x = std::clamp(int(p.x), 0, gl.w - 1), y = std::clamp(gl.h - 1 - int(p.y), 0, gl.h - 1);
        const size_t i = (size_t(y) * size_t(gl.w) + size_t(x)) * 4;
        return {img[i] / 255.f, img[i + 1] / 255.f, img[i + 2] / 255.f, 1};
    }
    // The active button whose tap calls `method`, anywhere in the loaded scenes.
    static GameObject* ButtonFor(const char* method) {
        for (Button* b : GameObject::FindObjectsOfType<Button>())
            for (const auto& a : b->OnClickActions)
                if (a.Method == method) return b->gameObject();
        return nullptr;
    }
    static UiRect Bounds(GameObject* go) {
        return static_cast<RectTransform*>(go->transform())->WorldBounds();
    }
    void Tap(Vec2 p) {
        const Vec2 px = UiScreenToPointer(p);
        Input::InjectPointerDown(3, px.x, px.y);
        engine.Step(1.0f / 60.0f);
        Input::InjectPointerUp(3, px.x, px.y);
        engine.Step(1.0f / 60.0f);
    }
    // Checks one control of the screen last shot against the banner strip `strip`.
    void ExpectClear(const std::string& screen, const Control& c, const UiRect& strip) {
        SCOPED_TRACE(screen + ": " + c.Method);
        GameObject* go = ButtonFor(c.Method);
        ASSERT_NE(go, nullptr) << "no active button calls it";
        const UiRect r = Bounds(go);
        EXPECT_GE(r.Y, strip.Y + strip.Height - 0.5f) << "the control reaches into the banner strip";
        UiRaycastHit hit;
        ASSERT_TRUE(EventSystem::Current().Raycast(r.Center(), hit)) << "a press at its centre meets nothing";
        EXPECT_EQ(FindEventHandler<IPointerClickHandler>(hit.Object), go)
            << "a press at its centre lands on " << hit.Object->name;
        if (c.Expected.r >= 0) {
            const Color px = At(r.Min() + c.Sample * r.Size());
            EXPECT_NEAR(px.r, c.Expected.r, 0.08f);
            EXPECT_NEAR(px.g, c.Expected.g, 0.08f);
            EXPECT_NEAR(px.b, c.Expected.b, 0.08f);
        }
    }

    Engine engine;
    test::OffscreenGl gl;
    svc::ads::UiAdPresenter* presenter = nullptr;
    GamePlay* game = nullptr;
    std::vector<uint8_t> img;
    std::filesystem::path m_dir;
};

TEST_F(BannerLayoutScreenshot, EveryScreenKeepsItsControlsAboveTheBannerStrip) {
    Open(1280, 720);
    ASSERT_TRUE(WaitForBanner());
    Frames(5); // the panel resized to the loaded banner
    const UiRect strip = BannerStrip()->WorldBounds();
    ASSERT_GT(strip.Height, 40);
    EXPECT_LT(strip.Y, 1);
    EXPECT_GE(float(Device::BottomReserve()), strip.Height) << "the reserve covers the whole strip";
    GGame::Game::User().Coins.SetValue(5000);

    struct Case {
        const char* Name;
        std::function<void()> Show;
        std::vector<Control> Controls;
        std::function<void()> Hide;
    };
    const std::vector<Case> cases = {
        {"hud", [] {}, {{"UIManager.ShowPausedScreen"}, {"GuideScreen.OnClickTapToStart"}}, [] {}},
        {"shop_page1",
         [] { ShopScreen::Open(); },
         {{"ShopScreen.OnClick100Buy", {0.5f, 0.85f}, Hex("#2E9E4F")}, {"ShopScreen.Close"}},
         [] {}},
        {"shop_page2",
         [] { ShopScreen::Instance()->OnClickNextPage(); },
         {{"ShopScreen.OnClick1000Buy", {0.5f, 0.85f}, Hex("#2A6FD6")}, {"ShopScreen.OnClickLastPage"}},
         [] { ShopScreen::Instance()->Close(); }},
        {"fail",
         [&] { game->GameFail(); },
         {{"FailScreen.OnClickVideoRevive"}, {"FailScreen.OnClickNoThanks", {0.02f, 0.5f}, Hex("#FFFFFF")}},
         [] {}},
        {"new_bus",
         [&] { game->ShowSkinReward(); },
         {{"SkinReward.OnClickGet"}, {"SkinReward.OnClickNoThank", {0.02f, 0.5f}, Hex("#FFFFFF")}},
         [&] { game->CloseSkinReward(); }},
        {"coin_reward",
         [&] { game->ShowCoinReward(); },
         {{"CoinReward.OnClickGet"}, {"CoinReward.OnClickNoThank", {0.02f, 0.5f}, Hex("#FFFFFF")}},
         [&] { game->CloseCoinReward(); }},
        {"success", [] { UIManager::Instance()->ShowSuccScreen(); }, {{"SuccScreen.ClickCollect"}}, [] {}},
        {"hall",
         [] { UIManager::Instance()->ShowHallUI(); },
         {{"MainScreen.OnClickPlay"}, {"MainScreen.ClickSetting"}, {"LevelItem.OnClick"}},
         [] {}},
    };
    for (const Case& c : cases) {
        c.Show();
        // Until every control is up (a "No thanks" comes late), then the entrance settles.
        StepUntil(
            [&] {
                return std::all_of(c.Controls.begin(), c.Controls.end(),
                                   [](const Control& k) { return ButtonFor(k.Method) != nullptr; });
            },
            8);
        Frames(45);
        Shoot(c.Name);
        for (const Control& control : c.Controls)
            ExpectClear(c.Name, control, strip);
        c.Hide();
        Frames(30);
    }
}

TEST_F(BannerLayoutScreenshot, TapsAtTheCentresOfBuyNextAndNoThanksAct) {
    Open(1280, 720);
    ASSERT_TRUE(WaitForBanner());
    Frames(5);
    GGame::Game::User().Coins.SetValue(300);
    ShopScreen* shop = ShopScreen::Open();
    ASSERT_NE(shop, nullptr);
    Frames(30);
    Tap(Bounds(ButtonFor("ShopScreen.OnClick100Buy")).Center());
    EXPECT_TRUE(shop->IsRolling()) << "the tap reached the buy button";
    EXPECT_EQ(GGame::Game::User().Coins.Value(), 200);
    ASSERT_TRUE(StepUntil([&] { return !shop->IsRolling() && !shop->IsChangingCar(); }, 10));
    shop->Close();
    Frames(5);

    const int level = game->CurrentLevel();
    game->GameSuccess();
    ASSERT_TRUE(StepUntil([] { return ButtonFor("SuccScreen.ClickCollect") != nullptr; }, 15));
    Frames(60);
    Tap(Bounds(ButtonFor("SuccScreen.ClickCollect")).Center());
    ASSERT_TRUE(StepUntil([] { return ButtonFor("CoinReward.OnClickNoThank") != nullptr; }, 10))
        << "NEXT opened the level's coin reward";
    Frames(30);
    Tap(Bounds(ButtonFor("CoinReward.OnClickNoThank")).Center());
    EXPECT_TRUE(StepUntil([&] { return game->CurrentLevel() == level + 1 && game->IsStageReady(); }, 20))
        << "the reward's \"No thanks\" went on to the next level";
}

TEST_F(BannerLayoutScreenshot, WithAdsOffThePanelIsHiddenAndTheScreensUseTheWholeHeight) {
    Open(1280, 720, R"({"show_ad": "0"})");
    Frames(6 * 60); // well past the moment a banner would be requested and shown
    EXPECT_EQ(BannerStrip(), nullptr);
    UIBanner* panel = UIBanner::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Banner->gameObject()->ActiveSelf());
    EXPECT_EQ(Device::BottomReserve(), 0);
    ShopScreen::Open();
    Frames(30);
    Shoot("ads_off_shop");
    const UiRect buy = Bounds(ButtonFor("ShopScreen.OnClick100Buy"));
    EXPECT_LT(buy.Y, 80) << "the buy button sits near the bottom edge with no strip to clear";
    const UiRect safe = Bounds(ShopScreen::Instance()->gameObject()->transform()->Find("Safe")->gameObject());
    EXPECT_NEAR(safe.Y, 0, 0.5f);
    EXPECT_NEAR(safe.Height, float(gl.h), 0.5f);
}

TEST_F(BannerLayoutScreenshot, TheMinimapsBadgeOpensABigMapOfTheRouteAndFinishThatFitsAboveTheBanner) {
    Open(1280, 720);
    ASSERT_TRUE(WaitForBanner());
    Frames(5);
    const UiRect strip = BannerStrip()->WorldBounds();
    GameObject* open = ButtonFor("GameScreen.OnOpenBigMap");
    ASSERT_NE(open, nullptr);
    Transform* badge = open->transform()->Find("Badge");
    ASSERT_NE(badge, nullptr);
    // The badge sits on the corner of the map's round hit area; a tap on it opens the map.
    Tap(Bounds(badge->gameObject()).Center());
    Frames(10);
    Shoot("bigmap");
    MiniMap* map = game->MiniMap.Get();
    ASSERT_TRUE(map->IsFullScreen()) << "the badge opened the big map";
    ASSERT_TRUE(map->HasFullScreenBounds());

    // The map fills its frame: under the header, above the banner strip, inside the screen.
    const UiRect m = Bounds(map->gameObject());
    EXPECT_GE(m.Y, strip.Y + strip.Height - 0.5f);
    EXPECT_GE(m.X, -0.5f);
    EXPECT_LE(m.X + m.Width, float(gl.w) + 0.5f);
    GameObject* close = ButtonFor("BigMap.OnCloseBigMap");
    for (const char* header : {"Title", "BtnClose"}) {
        Transform* t = UIManager::Instance()->GameScreen->gameObject()->transform()->Find(
            std::string("BigMap/Safe/") + header);
        ASSERT_NE(t, nullptr) << header;
        EXPECT_LE(m.Y + m.Height, Bounds(t->gameObject()).Y + 0.5f) << "the map runs into the " << header;
    }
    EXPECT_GT(m.Width * m.Height, 0.5f * float(gl.w) * (float(gl.h) - strip.Height) * 0.6f)
        << "the map takes most of the screen";

    // The route and the finish are drawn on it, inside it, where they are.
    Transform* mapT = map->transform();
    auto* route = mapT->Find("Route")->gameObject()->GetComponent<MapPath>();
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(route->gameObject()->ActiveInHierarchy());
    ASSERT_GE(route->Points().size(), 10u);
    GameObject* finish = mapT->Find("FinishMarker")->gameObject();
    EXPECT_TRUE(finish->ActiveInHierarchy());
    const Vec3 finishWorld = game->Level->EndPoints->transform()->Position();
    auto onScreen = [&](const Vec3& world) {
        const Vec2 p = map->WorldToMapPoint(world) + static_cast<RectTransform*>(mapT)->Rect().Center();
        return Vec2(mapT->LocalToWorldMatrix() * Vec4(p, 0, 1));
    };
    const Vec2 flag = Bounds(finish).Center();
    EXPECT_NEAR(glm::distance(flag, onScreen(finishWorld)), 0, 1.f);
    for (const Vec2& p : {flag, onScreen(route->Points().front()), onScreen(route->Points().back()),
                          onScreen(game->Bus->transform()->Position())})
        EXPECT_TRUE(m.Contains(p)) << p.x << "," << p.y << " is off the map";
    // The line's colour halfway along the route.
    const Color line = At(onScreen(route->Points()[route->Points().size() / 2]));
    EXPECT_GT(line.r, 0.8f);
    EXPECT_GT(line.g, 0.5f);
    EXPECT_LT(line.b, 0.45f);

    ASSERT_NE(close, nullptr);
    Frames(10);
    Tap(Bounds(UIManager::Instance()
                   ->GameScreen->gameObject()
                   ->transform()
                   ->Find("BigMap/Safe/BtnClose")
                   ->gameObject())
            .Center());
    EXPECT_FALSE(map->IsFullScreen()) << "the close button puts the corner map back";
    EXPECT_FALSE(route->gameObject()->ActiveInHierarchy());
}

struct Shape {
    const char* Name;
    int W, H;
    const char* Preset;
};

class ShapeLayout : public BannerLayoutScreenshot, public ::testing::WithParamInterface<Shape> {
protected:
    RectTransform* Rect(const char* path) const {
        Transform* t = UIManager::Instance()->GameScreen->gameObject()->transform()->Find(path);
        return t ? static_cast<RectTransform*>(t) : nullptr;
    }
    // Rects apart (touching edges allowed).
    static bool Apart(const UiRect& a, const UiRect& b) {
        return a.X + a.Width <= b.X + 0.5f || b.X + b.Width <= a.X + 0.5f || a.Y + a.Height <= b.Y + 0.5f ||
               b.Y + b.Height <= a.Y + 0.5f;
    }
    // Inside the area every full-screen interface lays out in (safe, above the strip).
    void ExpectInLayoutArea(const UiRect& r, const std::string& what) const {
        const PixelRect a = Device::LayoutArea();
        EXPECT_GE(r.X, float(a.X) - 0.5f) << what;
        EXPECT_LE(r.X + r.Width, float(a.X + a.Width) + 0.5f) << what;
        EXPECT_GE(r.Y, float(gl.h - a.Y - a.Height) - 0.5f) << what;
        EXPECT_LE(r.Y + r.Height, float(gl.h - a.Y) + 0.5f) << what;
    }
};

TEST_P(ShapeLayout, TheHudTheShopAndTheCardsHoldTheirLayout) {
    const Shape& shape = GetParam();
    Open(shape.W, shape.H, "{}", shape.Preset);
    ASSERT_TRUE(WaitForBanner());
    Frames(5);
    const std::string tag = shape.Name;

    // The HUD with every caption a new player meets.
    GuideScreen* guide = UIManager::Instance()->GameScreen->Guide.Get();
    guide->ShowGearGuide();
    Frames(30);
    Shoot(tag + "_hud");
    const char* hud[] = {
        "Safe/Controls/BtnBack",      "Safe/Controls/BtnReset",        "Safe/Controls/BtnBusView",
        "Safe/Controls/LevelPanel",   "Safe/Controls/BtnSkin",         "Safe/Controls/BtnSetting",
        "Safe/Controls/BtnPause",     "Safe/MiniMapOutline",           "Safe/Controls/SteeringWheel",
        "Safe/Controls/SpeedPanel",   "Safe/Controls/GearSlot",        "Safe/Controls/BtnMap/Badge",
        "GuideScreen/Safe/GearGuide", "GuideScreen/Safe/BtnTapToStart"};
    std::vector<UiRect> rects;
    for (const char* path : hud) {
        RectTransform* rt = Rect(path);
        ASSERT_NE(rt, nullptr) << path;
        rects.push_back(rt->WorldBounds());
        ExpectInLayoutArea(rects.back(), tag + " " + path);
    }
    // Meant to overlap: the expand badge sits on the map's rim, and TAP TO START is a
    // prompt over the whole HUD before the attempt starts.
    auto meant = [&](size_t a, size_t b) {
        const std::string x = hud[a], y = hud[b];
        return (x == "Safe/MiniMapOutline" && y == "Safe/Controls/BtnMap/Badge") ||
               y == "GuideScreen/Safe/BtnTapToStart";
    };
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b)
            if (!meant(a, b)) {
                EXPECT_TRUE(Apart(rects[a], rects[b])) << tag << ": " << hud[a] << " overlaps " << hud[b];
            }

    // The top buttons stand out from whatever is behind them (dark buildings at the
    // start): their rim differs from the picture just outside it.
    for (const char* path : {"Safe/Controls/BtnBack", "Safe/Controls/BtnPause"}) {
        const UiRect r = Rect(path)->WorldBounds();
        auto luma = [&](Vec2 p) {
            const Color c = At(p);
            return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        };
        const Vec2 mid(r.X, r.Y + r.Height * 0.5f);
        const float rim = luma(mid + Vec2(1.5f, 0)), face = luma(mid + Vec2(8, 0)),
                    outside = luma(mid - Vec2(4, 0));
        EXPECT_TRUE(std::abs(rim - outside) > 0.12f || std::abs(face - outside) > 0.35f)
            << tag << ": " << path << " blends into what is behind it (rim " << rim << ", face " << face
            << ", outside " << outside << ")";
    }

    // A long toast (the screenshot key's) stays clear of the wheel and the corners.
    svc::Toast::Show(
        "Screenshot saved: /home/player/Pictures/Busline/busline-level1-2025-01-04_12-30-05.png");
    Frames(20);
    Shoot(tag + "_toast");
    const UiRect toast = static_cast<RectTransform*>(svc::Toast::Pill()->transform())->WorldBounds();
    for (size_t i = 0; i + 1 < rects.size(); ++i) // all but TAP TO START, gone once the attempt runs
        EXPECT_TRUE(Apart(toast, rects[i])) << tag << ": the toast covers " << hud[i];
    svc::Toast::Hide();

    // The shop: every control inside the area and clear of the others.
    GGame::Game::User().Coins.SetValue(5000);
    ShopScreen* shop = ShopScreen::Open();
    ASSERT_NE(shop, nullptr);
    Frames(30);
    Shoot(tag + "_shop");
    const char* shopParts[] = {"Safe/Title",       "Safe/Wallet/CoinUI", "Safe/BtnClose",
                               "Safe/Body/Stage",  "Safe/Body/Pages",    "Safe/Body/BtnNextPage",
                               "Safe/Body/Points", "Safe/Body/BtnBuy1"};
    rects.clear();
    for (const char* path : shopParts) {
        Transform* t = shop->gameObject()->transform()->Find(path);
        ASSERT_NE(t, nullptr) << path;
        rects.push_back(static_cast<RectTransform*>(t)->WorldBounds());
        ExpectInLayoutArea(rects.back(), tag + " shop " + path);
    }
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b)
            EXPECT_TRUE(Apart(rects[a], rects[b]))
                << tag << ": " << shopParts[a] << " overlaps " << shopParts[b];
    shop->Close();
    Frames(5);

    // The hall: its card between the title row and PLAY, the page row inside the card.
    UIManager::Instance()->ShowHallUI();
    Frames(30);
    Shoot(tag + "_hall");
    Transform* hallT = UIManager::Instance()->MainScreen->gameObject()->transform();
    const char* hallParts[] = {"Safe/TopBar/BtnShop", "Safe/TopBar/BtnSetting", "Safe/Levels/Card",
                               "Safe/BtnPlay"};
    rects.clear();
    for (const char* path : hallParts) {
        Transform* t = hallT->Find(path);
        ASSERT_NE(t, nullptr) << path;
        rects.push_back(static_cast<RectTransform*>(t)->WorldBounds());
        ExpectInLayoutArea(rects.back(), tag + " hall " + path);
    }
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b)
            EXPECT_TRUE(Apart(rects[a], rects[b]))
                << tag << ": " << hallParts[a] << " overlaps " << hallParts[b];
    const UiRect levelCard = rects[2];
    for (const char* path : {"Safe/Levels/Page", "Safe/Levels/Grid", "Safe/Levels/Caption"}) {
        const UiRect r = static_cast<RectTransform*>(hallT->Find(path))->WorldBounds();
        EXPECT_TRUE(levelCard.Contains(r.Min()) && levelCard.Contains(r.Max()))
            << tag << ": " << path << " leaves the card";
    }
    game->Play(1);
    Frames(30);

    // The failure card, whole, with its buttons.
    game->GameFail();
    ASSERT_TRUE(StepUntil([] { return ButtonFor("FailScreen.OnClickNoThanks") != nullptr; }, 8));
    Frames(45);
    Shoot(tag + "_fail");
    GameObject* card = ButtonFor("FailScreen.OnClickNoThanks")->transform()->Parent()->gameObject();
    ExpectInLayoutArea(Bounds(card), tag + " failure card");
    for (const char* method : {"FailScreen.OnClickNoThanks", "FailScreen.OnClickVideoRevive"})
        ExpectInLayoutArea(Bounds(ButtonFor(method)), tag + " " + method);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeLayout,
    ::testing::Values(Shape{"4x3", 1024, 768, "desktop"}, Shape{"16x10", 1280, 800, "desktop"},
                      Shape{"16x9", 1280, 720, "desktop"}, Shape{"19_5x9", 1560, 720, "desktop"},
                      Shape{"notch", 1218, 563, "phone-notch"}, Shape{"tablet", 1024, 768, "tablet"}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.Name); });

} // namespace

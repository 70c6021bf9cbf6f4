// A level that cannot be loaded: a headless or bot run of the real executable ends
// at once with a non-zero status and the message naming the file and the field; a
// player's window goes back to the hall with an error screen that says the same.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenSpace.h"
#include "engine/ui/Text.h"
#include "game/screens/LoadErrorScreen.h"
#include "game/screens/MainScreen.h"
#include "support/BuslineRun.h"
#include "support/GameSession.h"

namespace fs = std::filesystem;

namespace {

// A copy of the built content with one thing broken.
enum class Damage { MissingLevelFile, DamagedLevelFile, UnknownWorld, EmptyLevelTable, DamagedSecondLevel };

// Changes the given copy in place, so it must never be pointed at the built assets. The first four
// kinds stop a fresh player at level 1; DamagedSecondLevel is met only after level 1 has been won.
void Break(const fs::path& assets, Damage damage) {
    const fs::path table = assets / "Table" / "LevelTable_LevelDatas_a.json";
    // Reads the whole table, lets the caller change it and writes it back over the same path,
    // which is why the input is closed first. The ordered JSON type keeps the keys in their
    // original order, so the edited value is the only change in content.
    auto editTable = [&](auto edit) {
        std::ifstream in(table);
        nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in);
        in.close();
        edit(doc);
        std::ofstream(table) << doc.dump(1);
    };
    switch (damage) {
    case Damage::MissingLevelFile:
        // The table still lists the level, so the fault is reported against its row: "row 0: Num".
        fs::remove(assets / "Level" / "Level_001.json");
        break;
    case Damage::DamagedLevelFile:
        // Opening the stream empties the file, and the text stops after a comma: the file exists
        // but cannot be parsed.
        std::ofstream(assets / "Level" / "Level_001.json") << "{ \"name\": \"Level_001\", ";
        break;
    case Damage::UnknownWorld:
        // Index 0 is the row that the expected message calls "row 0: World".
        editTable([](auto& doc) { doc["LevelDatas"][0]["World"] = "NoSuchWorld"; });
        break;
    case Damage::EmptyLevelTable:
        // The key stays, with an empty array, so the table is valid JSON that has no rows.
        editTable([](auto& doc) { doc["LevelDatas"] = nlohmann::ordered_json::array(); });
        break;
    case Damage::DamagedSecondLevel:
        std::ofstream(assets / "Level" / "Level_002.json") << "[1, 2";
        break;
    }
}

class LevelLoadFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("busline_loadfail_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Copies the assets that lie beside the built executable, then damages the copy. An older copy
    // of that name is removed first, since fs::copy reports an error for files that already exist.
    fs::path BrokenAssets(Damage damage, const std::string& name) {
        const fs::path assets = dir / name;
        fs::remove_all(assets);
        fs::copy(fs::path(BUSLINE_BUSLINE_EXE).parent_path() / "assets", assets, fs::copy_options::recursive);
        Break(assets, damage);
        return assets;
    }

    fs::path dir;
};

TEST_F(LevelLoadFailureTest, HeadlessAndBotRunsEndNonZeroWithTheMessage) {
    struct Case {
        Damage damage;
        const char* args;   // the run; --seconds only bounds a run that would never end
        const char* prefix; // environment
        std::vector<std::string> says;
    };
    // Has to outlive the cases, which keep only the pointer from c_str().
    const std::string bot = "--headless --autopilot --attempts 3 --seconds 600";
    const Case cases[] = {
        {Damage::MissingLevelFile,
         bot.c_str(),
         "",
         {"level 1 cannot be loaded", "row 0: Num", "Level/Level_001"}},
        {Damage::DamagedLevelFile,
         bot.c_str(),
         "",
         {"level 1 cannot be loaded", "Level_001.json", "malformed"}},
        {Damage::UnknownWorld, bot.c_str(), "", {"level 1 cannot be loaded", "row 0: World", "NoSuchWorld"}},
        {Damage::EmptyLevelTable,
         bot.c_str(),
         "",
         {"level 1 cannot be loaded", "LevelTable_LevelDatas_a.json", "/LevelDatas", "no rows"}},
        // A level further on: the run plays up to it, then ends there.
        {Damage::DamagedSecondLevel,
         bot.c_str(),
         "",
         {"\"level\":1,\"result\":\"success\"", "level 2 cannot be loaded", "Level_002.json"}},
        // Headless without the bot, and the bot in a window.
        {Damage::UnknownWorld, "--headless --seconds 600", "", {"level 1 cannot be loaded", "NoSuchWorld"}},
        {Damage::UnknownWorld,
         "--autopilot --attempts 3 --seconds 120 --fixed-dt 0.0166667 --window 320x180",
         "env SDL_VIDEODRIVER=offscreen",
         {"level 1 cannot be loaded", "NoSuchWorld"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " / damage " + std::to_string(static_cast<int>(c.damage)));
        const fs::path assets = BrokenAssets(c.damage, "assets" + std::to_string(n));
        // The increment comes after both uses, so a case's assets and profile share a number:
        // assets0 goes with profile0.db. A new profile makes each run start at level 1.
        const fs::path profile = dir / ("profile" + std::to_string(n++) + ".db");
        const bl::test::ShellRun r = bl::test::RunBusline(
            std::string(c.args) + " --assets " + assets.string() + " --profile " + profile.string(),
            c.prefix);
        // On a mismatch only the last 3000 characters are shown: output of 5000 is printed from
        // position 2000, shorter output in full.
        EXPECT_EQ(r.status, 1) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        for (const std::string& s : c.says)
            EXPECT_NE(r.out.find(s), std::string::npos) << "no \"" << s << "\" in:\n"
                                                        << r.out.substr(0, 4000);
        // It stops at the failure instead of running out its time limit.
        EXPECT_EQ(r.out.find("s of game time"), r.out.rfind("s of game time"));
        // These two texts are the --seconds limits used in the cases, so finding one would mean
        // the run ended by its time limit and not by the failure.
        EXPECT_EQ(r.out.find("600.00 s of game time"), std::string::npos);
        EXPECT_EQ(r.out.find("120.00 s of game time"), std::string::npos);
        // Each case copies the whole content, so the copy goes at once instead of piling up until
        // TearDown.
        fs::remove_all(assets);
    }
}

// In a player's window the game goes back to the hall and an error screen says
// what is wrong; OK closes it and the hall's PLAY tries again.
class LevelLoadFailureWindowTest : public LevelLoadFailureTest {
protected:
    // The flag is static and would carry over to later tests in this process. The base TearDown
    // comes last because it deletes the directory that holds "game".
    void TearDown() override {
        GamePlay::HallOnLoadFailure = false;
        gametest::EndGame(dir / "game");
        LevelLoadFailureTest::TearDown();
    }
    // Fixed steps of 1/60 s, so 30 frames are half a second of game time.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i)
            engine.Step(1.0f / 60.0f);
    }
    // Presses the button through injected pointer input instead of calling its action, so layout
    // and hit testing are exercised too. If several buttons carry the action, the last one found
    // is used. The ASSERT leaves only this helper, and the calling test goes on.
    void TapButton(bl::GameObject* root, const std::string& method) {
        bl::GameObject* target = nullptr;
        for (bl::Button* b : root->GetComponentsInChildren<bl::Button>())
            for (const auto& a : b->OnClickActions)
                if (a.Method == method) target = b->gameObject();
        ASSERT_NE(target, nullptr) << method;
        const bl::Vec2 px = bl::UiScreenToPointer(
            static_cast<bl::RectTransform*>(target->transform())->WorldBounds().Center());
        bl::Input::InjectPointerDown(1, px.x, px.y);
        // Press and release fall in different frames, and two more frames let the click take
        // effect.
        Step(1);
        bl::Input::InjectPointerUp(1, px.x, px.y);
        Step(2);
    }
    bl::Engine engine;
};

TEST_F(LevelLoadFailureWindowTest, TheHallComesBackWithAnErrorScreen) {
    const fs::path assets = BrokenAssets(Damage::UnknownWorld, "assets");
    gametest::FreshGame(dir / "game");
    bl::Paths::SetAssetRoot(assets);
    gametest::AddGameSystems(engine);
    // Set before the scene loads, because the level load that fails starts with it.
    GamePlay::HallOnLoadFailure = true;
    int failures = 0;
    auto onFail = GamePlay::ConnectLevelLoadFailed([&](int, const std::string&) { ++failures; });
    // The scene itself is intact, so this succeeds; the broken level is reported separately
    // through the signal.
    ASSERT_TRUE(bl::SceneManager::LoadSceneNow("Main").Ok());
    Step(30);

    GamePlay* game = GamePlay::Instance();
    UIManager* ui = UIManager::Instance();
    ASSERT_TRUE(game && ui);
    // Exactly one failure after 30 frames also shows that the load is not retried on its own.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(game->GameState, GameState::Hall);
    EXPECT_TRUE(ui->MainScreen->gameObject()->ActiveInHierarchy());
    EXPECT_FALSE(ui->GameScreen->gameObject()->ActiveInHierarchy());
    EXPECT_FALSE(ui->LoadingScreen->ActiveInHierarchy()) << "the loading screen does not cover the hall";
    LoadErrorScreen* error = LoadErrorScreen::Instance();
    ASSERT_NE(error, nullptr);
    // The search is case sensitive: the screen writes "Level 1" where the console output has
    // "level 1".
    EXPECT_NE(error->Message().find("Level 1 cannot be loaded"), std::string::npos) << error->Message();
    EXPECT_NE(error->Message().find("row 0: World"), std::string::npos) << error->Message();
    EXPECT_NE(error->Message().find("NoSuchWorld"), std::string::npos) << error->Message();
    ASSERT_TRUE(error->MessageText);
    EXPECT_EQ(error->MessageText->Content, error->Message()) << "the player reads it";

    TapButton(error->gameObject(), "LoadErrorScreen.OnClickClose");
    // The instance is null again once the tap's frames have run, so a later non-null one must be a
    // new screen.
    EXPECT_EQ(LoadErrorScreen::Instance(), nullptr);
    EXPECT_EQ(game->GameState, GameState::Hall);
    EXPECT_TRUE(ui->MainScreen->gameObject()->ActiveInHierarchy());

    // The content is still broken, so PLAY has to fail a second time and bring up a new error
    // screen.
    TapButton(ui->MainScreen->gameObject(), "MainScreen.OnClickPlay");
    Step(30);
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(game->GameState, GameState::Hall);
    EXPECT_NE(LoadErrorScreen::Instance(), nullptr) << "trying again says it again";
}

} // namespace

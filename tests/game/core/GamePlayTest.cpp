// The game controller on its own (no screens, no bus): level lookup, the attempt's
// state changes, the analytics they send, and the timing of the end sequences.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "game/core/Game.h"
#include "game/core/GameCoreComponents.h"
#include "game/core/GamePlay.h"
#include "game/core/User.h"
#include "services/analytics/RecordedEvents.h"
#include "services/hub/Services.h"

using namespace bl;

namespace {

// The expected index is (level - 1) % rows: with 3 rows, level 4 gives 3 % 3 = 0 and level 7 gives
// 6 % 3 = 0.
TEST(LevelTableTest, LevelNumbersRepeatTheTable) {
    struct Case {
        int rows;
        int level;
        int index;
    };
    for (const Case c : {Case{3, 1, 0}, Case{3, 3, 2}, Case{3, 4, 0}, Case{3, 7, 0}, Case{10, 1, 0},
                         Case{10, 10, 9}, Case{10, 11, 0}}) {
        GameTable::LevelTable_LevelDatas table;
        table.LevelDatas.resize(c.rows);
        EXPECT_EQ(table.IndexOf(c.level), c.index) << c.rows << " rows, level " << c.level;
    }
}

TEST(LevelTableTest, TemplatePathsArePaddedToThreeDigits) {
    EXPECT_EQ(GameTable::LevelTemplatePath(7), "Level/Level_007");
    EXPECT_EQ(GameTable::LevelTemplatePath(42), "Level/Level_042");
    EXPECT_EQ(GameTable::LevelTemplatePath(100), "Level/Level_100");
    // Three digits are a minimum width, so a longer number is kept whole.
    EXPECT_EQ(GameTable::LevelTemplatePath(1234), "Level/Level_1234");
}

class GamePlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's profile.
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-gp-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        // The folder must exist before the database is opened in it. The store and the services
        // share that one profile file, and Events later reads it back.
        std::filesystem::create_directories(m_dir);
        SceneManager::Reset();
        Resources::ClearCache();
        PersistentStore::SetCurrent(PersistentStore::Open(Profile()));
        GGame::Game::Reset();
        svc::Services::Start({Profile(), "", ""});
        // A static initialiser runs once per process, so the components are not registered again
        // for every test.
        static const bool registered = (RegisterGameCoreComponents(ComponentRegistry::Get()), true);
        (void)registered;
        GamePlay::SeedFromClock = false;
    }
    void TearDown() override {
        // The services stop and the store is released before the folder that holds their file is
        // removed.
        svc::Services::Stop();
        SceneManager::Reset();
        GGame::Game::Reset();
        PersistentStore::SetCurrent(nullptr);
        // One test points the asset root at its own folder. The root is put back and the cache
        // emptied, so content from there cannot reach later tests.
        Paths::SetAssetRoot(m_savedAssets);
        Resources::ClearCache();
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path Profile() const { return m_dir / "profile.db"; }

    // A controller without screens or a bus: its first frame starts an attempt
    // whose level load stops for want of a bus template.
    GamePlay* StartGame() {
        GamePlay* game = GameObject::Create("GamePlay")->AddComponent<GamePlay>();
        engine.Step(1.0f / 60.0f);
        return game;
    }
    // Counts game time, not real time. It stops at the first frame at or past the target, so it
    // can overrun by up to one frame, about 0.017 s; the timing tests leave more room than that.
    void RunSeconds(double s) {
        const double until = engine.GetClock().time + s;
        while (engine.GetClock().time < until)
            engine.Step(1.0f / 60.0f);
    }
    // Ids of the recorded events of one category ("progression", "design"), oldest first.
    std::vector<std::string> Events(const std::string& category) {
        std::ostringstream out;
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_EQ(svc::PrintRecordedEvents(Profile(), out), 0);
        std::istringstream lines(out.str());
        std::vector<std::string> ids;
        for (std::string line; std::getline(lines, line);) {
            auto row = nlohmann::json::parse(line);
            if (row["category"] == category) ids.push_back(row["event"]["event_id"].get<std::string>());
        }
        return ids;
    }
    long Count(const std::string& category, const std::string& id) {
        auto ids = Events(category);
        return std::count(ids.begin(), ids.end(), id);
    }

    Engine engine;
    std::filesystem::path m_dir;
    // Read when the fixture is constructed, before a test can change the root.
    std::filesystem::path m_savedAssets = Paths::AssetRoot();
};

TEST_F(GamePlayTest, FirstFrameOpensAnAttemptAtTheProfileLevel) {
    // Set before StartGame, because the first frame opens the attempt at the level the profile
    // holds by then.
    GGame::Game::User().SetLevelNum(3);
    GamePlay* game = StartGame();
    EXPECT_EQ(game->GameState, GameState::Gaming);
    EXPECT_EQ(game->CurrentLevel(), 3);
    EXPECT_EQ(game->Heart(), 3);
    EXPECT_FALSE(game->IsStageReady());
    EXPECT_EQ(Count("design", "homepage:enter"), 1);
}

TEST_F(GamePlayTest, FirstStartOfTheNewestLevelIsReportedOnce) {
    GGame::Game::User().SetLevelNum(2);
    GamePlay* game = StartGame();
    EXPECT_EQ(GGame::Game::User().LevelPlayNew.Value(), 2);
    // A second attempt at level 2: it adds to the "times" event, while the "people" event stays at
    // one because LevelPlayNew already holds 2.
    game->Restart();
    // An earlier level from the level list: only the per-attempt event.
    game->Play(1);
    EXPECT_EQ(game->CurrentLevel(), 1);
    EXPECT_EQ(Count("progression", "Start:game:people:2"), 1);
    EXPECT_EQ(Count("progression", "Start:game:times:2"), 2);
    EXPECT_EQ(Count("progression", "Start:game:times:1"), 1);
    EXPECT_EQ(Count("progression", "Start:game:people:1"), 0);
    EXPECT_EQ(Count("progression", "Start:game:level:1"), 1);
}

TEST_F(GamePlayTest, FailingEndsTheAttemptOnceAndReportsTheFirstFailure) {
    GamePlay* game = StartGame();
    // Hearts go 3, 2, 1, 0, and the last two passes ask for -1. The count stays at 0 and the
    // attempt does not fail a second time.
    for (int i = 0; i < 5; ++i)
        game->SetHeart(game->Heart() - 1); // a fall takes three, a debug key more
    EXPECT_EQ(game->Heart(), 0);
    EXPECT_EQ(game->GameState, GameState::Result);
    EXPECT_EQ(GGame::Game::User().LevelFailNew.Value(), 1);
    RunSeconds(2.0);
    EXPECT_EQ(Count("progression", "Fail:game:times:1"), 1);
    EXPECT_EQ(Count("progression", "Fail:game:people:1"), 1);
    EXPECT_EQ(Count("progression", "Fail:game:level:1"), 1); // when the failure screen opens
    EXPECT_EQ(GGame::Game::User().LevelNum(), 1);

    game->Restart();
    EXPECT_EQ(game->GameState, GameState::Gaming);
    EXPECT_EQ(game->Heart(), 3);
    // A new attempt, so "times" rises to 2. LevelFailNew already holds 1, so "people" does not
    // move.
    game->GameFail();
    EXPECT_EQ(Count("progression", "Fail:game:times:1"), 2);
    EXPECT_EQ(Count("progression", "Fail:game:people:1"), 1);
}

TEST_F(GamePlayTest, FailureScreenOpensOneFrameAndAHalfSecondAfterTheFall) {
    GamePlay* game = StartGame();
    game->GameFail();
    // The delay is 1.5 s plus one frame, about 1.517 s. This run ends by about 1.467 s, just
    // before it, and the next 0.1 s carries the clock past it.
    RunSeconds(1.45);
    EXPECT_EQ(Count("progression", "Fail:game:level:1"), 0);
    RunSeconds(0.1);
    EXPECT_EQ(Count("progression", "Fail:game:level:1"), 1);
}

TEST_F(GamePlayTest, SuccessRaisesTheLevelAfterTheCelebration) {
    struct Case {
        bool skipping;
        double before, after; // seconds after the win: level not yet raised / raised
    };
    // A played level is raised between 1.6 and 1.8 s after the win, a skipped one between 0.45 and
    // 0.6 s.
    for (const Case c : {Case{false, 1.6, 1.8}, Case{true, 0.45, 0.6}}) {
        SCOPED_TRACE(c.skipping ? "skipped level" : "played level");
        GGame::Game::User().SetLevelNum(4);
        // The second pass reuses the controller of the first. Restart is what makes it take up
        // level 4 again after NextLevel moved it to 5.
        GamePlay* game = GamePlay::Instance() ? GamePlay::Instance() : StartGame();
        game->Restart();
        game->IsSkipping = c.skipping;
        game->GameSuccess();
        game->GameSuccess(); // a second finish entry changes nothing
        EXPECT_EQ(game->GameState, GameState::Result);
        RunSeconds(c.before);
        EXPECT_EQ(GGame::Game::User().LevelNum(), 4);
        // Runs only the difference, so the time since the win adds up to c.after.
        RunSeconds(c.after - c.before);
        EXPECT_EQ(GGame::Game::User().LevelNum(), 5);
        EXPECT_EQ(game->CurrentLevel(), 4); // until the next reset
        game->NextLevel();
        EXPECT_EQ(game->CurrentLevel(), 5);
    }
    // Two passes with two GameSuccess calls each give two events, not four: the repeated call
    // sends nothing.
    EXPECT_EQ(Count("progression", "Complete:game:level:4"), 2);
    EXPECT_EQ(Count("progression", "Complete:continuePage2:0:4"), 2);
}

TEST_F(GamePlayTest, WinningAnEarlierLevelKeepsTheNewestOne) {
    GGame::Game::User().SetLevelNum(5);
    GamePlay* game = StartGame();
    game->Play(2);
    EXPECT_EQ(game->CurrentLevel(), 2);
    game->IsSkipping = true;
    game->GameSuccess();
    RunSeconds(1.0);
    EXPECT_EQ(GGame::Game::User().LevelNum(), 5);
    // Next counts from the level being played, 2 + 1 = 3, and not from the player's newest level,
    // 5.
    game->NextLevel();
    EXPECT_EQ(game->CurrentLevel(), 3);
    game->Play(9); // beyond the player's progress: the newest level instead
    EXPECT_EQ(game->CurrentLevel(), 5);
}

TEST_F(GamePlayTest, AnOpenSkinRewardHoldsTheSuccessSequence) {
    GamePlay* game = StartGame();
    game->ShowSkinReward();
    // A skipped level would normally be raised within 0.6 s, so 3 s without a change shows that
    // the open reward is what holds it back.
    game->IsSkipping = true;
    game->GameSuccess();
    RunSeconds(3.0);
    EXPECT_EQ(GGame::Game::User().LevelNum(), 1);
    game->CloseSkinReward();
    // A tenth of a second is enough, because the sequence's own delay ran out while the reward was
    // open.
    RunSeconds(0.1);
    EXPECT_EQ(GGame::Game::User().LevelNum(), 2);
}

TEST_F(GamePlayTest, OnlyAHigherScoreIsANewRecord) {
    GGame::Game::User().BestScore.SetValue(7);
    GamePlay* game = StartGame();
    // Equal to the stored best, which is not a record; 8 in the next attempt is. The comparison is
    // made when the attempt ends.
    game->SetScore(7);
    game->GameFail();
    EXPECT_FALSE(game->IsNewRecord);
    EXPECT_EQ(GGame::Game::User().BestScore.Value(), 7);
    game->Restart();
    game->SetScore(8);
    game->GameFail();
    EXPECT_TRUE(game->IsNewRecord);
    EXPECT_EQ(GGame::Game::User().BestScore.Value(), 8);
}

TEST_F(GamePlayTest, AMissingWorldIsReportedInsteadOfLoading) {
    // A content folder whose only level names a world that does not exist.
    const auto assets = m_dir / "assets";
    std::filesystem::create_directories(assets / "Table");
    std::ofstream(assets / "Table" / "LevelTable_LevelDatas_a.json")
        << R"({"LevelDatas": [{"LevelID": 1, "World": "NoSuchWorld", "Num": 1, "RewardCarSkin": 0}]})";
    // Must come before StartGame, whose first frame already looks up the level.
    Paths::SetAssetRoot(assets);
    GamePlay* game = StartGame();
    RunSeconds(0.5);
    EXPECT_FALSE(game->IsStageReady());
    // The message counts table rows from zero, so the row with LevelID 1 is row 0.
    EXPECT_NE(game->LoadError().find("row 0"), std::string::npos) << game->LoadError();
    EXPECT_NE(game->LoadError().find("NoSuchWorld"), std::string::npos) << game->LoadError();
}

} // namespace

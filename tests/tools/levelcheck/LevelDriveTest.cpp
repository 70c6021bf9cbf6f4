// The drive's figures for a level are the same on every drive, and the same whether
// the level is driven alone or after another one.
#include "LevelDrive.h"

#include <vector>

#include <gtest/gtest.h>

#include "App.h"
#include "engine/core/Paths.h"
#include "engine/scene/Resources.h"

namespace {

std::vector<LevelDriveResult> Drive(std::vector<int> levels) {
    bl::Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
    bl::Resources::ClearCache();
    RegisterAllComponents();
    LevelDriveOptions options;
    options.Levels = std::move(levels);
    options.MaxAttempts = 1;
    return DriveLevels(options);
}

void ExpectSameFigures(const LevelDriveResult& got, const LevelDriveResult& expected) {
    EXPECT_EQ(got.Level, expected.Level);
    EXPECT_EQ(got.Completed, expected.Completed);
    EXPECT_EQ(got.Seconds, expected.Seconds);
    EXPECT_EQ(got.Resets, expected.Resets);
    EXPECT_EQ(got.Collisions, expected.Collisions);
    EXPECT_EQ(got.Falls, expected.Falls);
    EXPECT_EQ(got.Note, expected.Note);
}

TEST(LevelDriveTest, ALevelGivesTheSameFiguresOnEveryDriveWhateverCameBefore) {
    // Level 29 is long and hits things on the way, so small differences add up there.
    const auto alone = Drive({29});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone[0].Completed) << alone[0].Note;
    EXPECT_GT(alone[0].Seconds, 0);
    {
        SCOPED_TRACE("driven again");
        const auto again = Drive({29});
        ASSERT_EQ(again.size(), 1u);
        ExpectSameFigures(again[0], alone[0]);
    }
    {
        SCOPED_TRACE("after level 28");
        const auto after = Drive({28, 29});
        ASSERT_EQ(after.size(), 2u);
        ExpectSameFigures(after[1], alone[0]);
    }
}

TEST(LevelDriveTest, TheNextLevelOfAKeptWorldStartsWithoutThePreviousLevel) {
    // Level 14 starts where level 13 ends, in the world that stays loaded between
    // them: its bus must not meet level 13's finish (a win of the wrong level) or bus.
    const auto alone = Drive({14});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone[0].Completed) << alone[0].Note;
    const auto after = Drive({13, 14});
    ASSERT_EQ(after.size(), 2u);
    EXPECT_TRUE(after[0].Completed) << after[0].Note;
    ExpectSameFigures(after[1], alone[0]);
}

} // namespace

/*
 * Checks the skin catalogue: parsing its table, merging it with what the store says the player
 * owns, and picking locked skins as rewards. A skin counts as owned if the table marks it, if the
 * stored list has its id, or if it is the starting skin with id 1. Most cases feed the table in as
 * text, and the last ones call Init, which reads the table file under the asset root. Faults in a
 * table are collected as messages that name the source and the element, and loading goes on with
 * the rows that remain.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/Resources.h"
#include "engine/store/PersistentStore.h"
#include "game/core/SkinManager.h"
#include "game/framework/RandomTools.h"

namespace fs = std::filesystem;
using bl::PersistentStore;

namespace {

// Nine skins; the third is owned from the start by the table.
const char* const kTable = R"([
  {"SkinId": 1, "Prefab": "Bus_01", "Icon": "Bus_01", "Path": "a", "Invaild": false},
  {"SkinId": 2, "Prefab": "Bus_02", "Icon": "Bus_02"},
  {"SkinId": 3, "Prefab": "Bus_03", "Icon": "Bus_03", "IsUnlock": true},
  {"SkinId": 4, "Prefab": "Bus_04", "Icon": "Bus_04"},
  {"SkinId": 5, "Prefab": "Bus_05", "Icon": "Bus_05"},
  {"SkinId": 6, "Prefab": "Bus_06", "Icon": "Bus_06"},
  {"SkinId": 7, "Prefab": "Bus_07", "Icon": "Bus_07"},
  {"SkinId": 8, "Prefab": "Bus_08", "Icon": "Bus_08"},
  {"SkinId": 9, "Prefab": "Bus_09", "Icon": "Bus_09"}
])";

class SkinManagerTest : public ::testing::Test {
protected:
    void SetUp() override { PersistentStore::SetCurrent(PersistentStore::InMemory()); }
    void TearDown() override { PersistentStore::SetCurrent(nullptr); }
    PersistentStore& Store() { return PersistentStore::Current(); }

    // Collects ids in table order, so the expected lists do not depend on the order of unlocking.
    std::vector<int> Unlocked(const SkinManager& skins) {
        std::vector<int> ids;
        for (const auto& s : skins.SkinList)
            if (s.IsUnlock) ids.push_back(s.SkinId);
        return ids;
    }
    // The last argument turns off the check for model and icon files, so the table may name files
    // that do not exist. A failed ASSERT leaves only this helper, and the calling test goes on.
    void Load(SkinManager& skins) {
        skins.InitFromText(kTable, "skin.test.json", false);
        ASSERT_TRUE(skins.TableErrors.empty());
    }
};

TEST_F(SkinManagerTest, FirstStartOwnsTheFirstSkinAndTheTableMarkedOnes) {
    SkinManager skins;
    Load(skins);
    ASSERT_EQ(skins.SkinList.size(), 9u);
    // Skin 1 is owned as the starting skin and skin 3 through its IsUnlock mark.
    EXPECT_EQ(Unlocked(skins), (std::vector<int>{1, 3}));
    EXPECT_EQ(skins.CurrentSkinId.Value(), 1);
    EXPECT_EQ(Store().GetInt("CurrentSkinId", -7), 1) << "stored at once";
    // The result points into SkinList and is no copy, so it is valid only as long as the list is
    // not rebuilt.
    EXPECT_EQ(skins.GetCurrSkinInfo(), &skins.SkinList[0]);
    EXPECT_EQ(skins.SkinList[0].PrefabPath(), "cars/Bus_01");
    EXPECT_EQ(skins.SkinList[0].IconPath(), "CarSkinIcon/Bus_01");
}

TEST_F(SkinManagerTest, StoredValuesAreMergedAndRepaired) {
    struct Case {
        int storedCurrent;
        const char* storedList;
        int current;
        std::vector<int> unlocked;
    };
    // A stored current id of 0 or -4 names no skin and becomes 1, while 6 is kept. In the last
    // list the repeated 6 counts once, and 42 matches no row and is ignored.
    const std::vector<Case> cases = {
        {0, "3|5", 1, {1, 3, 5}},
        {-4, "", 1, {1, 3}},
        {6, "6|6|42", 6, {1, 3, 6}},
    };
    for (const Case& c : cases) {
        // Each row gets a store of its own, so values written back for one row cannot reach the
        // next.
        PersistentStore::SetCurrent(PersistentStore::InMemory());
        Store().SetInt("CurrentSkinId", c.storedCurrent);
        Store().SetString("UnlockedSkin", c.storedList);
        SkinManager skins;
        Load(skins);
        EXPECT_EQ(skins.CurrentSkinId.Value(), c.current) << c.storedCurrent;
        EXPECT_EQ(Store().GetInt("CurrentSkinId", -7), c.current);
        EXPECT_EQ(Unlocked(skins), c.unlocked) << c.storedList;
    }
}

TEST_F(SkinManagerTest, UnlockPersistsAtOnceUntilNothingIsLeft) {
    SkinManager skins;
    Load(skins);
    skins.UnlockSkin(7);
    // Only skins unlocked in play are recorded; 1 and 3 are owned without being in the stored
    // list.
    EXPECT_EQ(Store().GetString("UnlockedSkin", ""), "7");
    EXPECT_TRUE(skins.GetSkinInfo(7)->IsUnlock);
    skins.UnlockSkin(42); // not in the table: recorded, changes no skin
    EXPECT_EQ(Store().GetString("UnlockedSkin", ""), "7|42");
    EXPECT_EQ(skins.GetSkinInfo(42), nullptr);
    // Of the nine skins 1, 3 and 7 are owned by now, so this loop leaves only 9 locked. The check
    // comes before each unlock because a locked skin must still be on offer then.
    for (int id : {2, 4, 5, 6, 8}) {
        EXPECT_TRUE(skins.HasVideoRewardSkin());
        skins.UnlockSkin(id);
    }
    EXPECT_TRUE(skins.HasChestRewardSkin()) << "9 is still locked";
    skins.UnlockSkin(9);
    EXPECT_FALSE(skins.HasVideoRewardSkin());
    EXPECT_FALSE(skins.HasChestRewardSkin());
    // With nothing left to pick the result is null, which a caller has to expect.
    EXPECT_EQ(skins.GetRandVideoRewardSkin(), nullptr);

    // A second manager on the same store has to rebuild the ownership from the stored list alone.
    SkinManager again; // the next start sees the same
    Load(again);
    EXPECT_FALSE(again.HasVideoRewardSkin());
}

TEST_F(SkinManagerTest, RandomPickIsUniformOverLockedSkinsOnly) {
    SkinManager skins;
    Load(skins);
    for (int id : {2, 4, 5, 6, 7})
        skins.UnlockSkin(id);
    // A fixed seed makes the counts below repeatable.
    RandomTools::Reseed(11);
    std::map<int, int> seen;
    for (int i = 0; i < 600; ++i) {
        const CarSkinInfo* a = skins.GetRandVideoRewardSkin();
        const CarSkinInfo* b = skins.GetRandChestRewardSkin();
        ASSERT_TRUE(a && b);
        ++seen[a->SkinId];
        ++seen[b->SkinId];
    }
    ASSERT_EQ(seen.size(), 2u) << "only 8 and 9 are locked";
    // There are 600 passes with two picks each, so 1200 picks fall on two skins, about 600 for
    // each. A bound of 500 leaves room for chance but catches a clear bias.
    EXPECT_GT(seen[8], 500);
    EXPECT_GT(seen[9], 500);
}

TEST_F(SkinManagerTest, BadTableElementsAreNamedAndSkipped) {
    struct Case {
        const char* text;
        std::vector<int> kept;
        std::vector<std::string> faults; // each must appear in one message
    };
    // A bad id, model name or icon name drops the element, while a wrong IsUnlock is reported and
    // the row stays. Of two equal ids the first is kept. Where faults drop every element, as in
    // the fourth row, no further message about an empty table or a missing id 1 is expected.
    const std::vector<Case> cases = {
        {R"({"SkinId": 1})", {}, {"t.json: the table is not a JSON array"}},
        {R"([1, 2)", {}, {"t.json: not valid JSON"}},
        {R"([{"SkinId": 1, "Prefab": "A", "Icon": "A"}, 7, {"Prefab": "B", "Icon": "B"}])",
         {1},
         {"t.json: element 1: not a JSON object", "t.json: element 2: member \"SkinId\": missing"}},
        {R"([{"SkinId": "1", "Prefab": "A", "Icon": "A"}, {"SkinId": 2, "Icon": "B"},
             {"SkinId": 3, "Prefab": "C"}, {"SkinId": 4, "Prefab": "", "Icon": "D"}])",
         {},
         {"element 0: member \"SkinId\": must be an integer", "element 1: member \"Prefab\": missing",
          "element 2: member \"Icon\": missing", "element 3: member \"Prefab\": must be a non-empty string"}},
        {R"([{"SkinId": 1, "Prefab": "A", "Icon": "A"}, {"SkinId": 2, "Prefab": "B", "Icon": "B"},
             {"SkinId": 1, "Prefab": "C", "Icon": "C"}])",
         {1, 2},
         {"t.json: element 2: member \"SkinId\": duplicate id 1"}},
        {R"([{"SkinId": 1, "Prefab": "A", "Icon": "A", "IsUnlock": "yes"}])",
         {1},
         {"element 0: member \"IsUnlock\": must be a boolean"}},
        {"[]", {}, {"t.json: the table has no skins"}},
        {" [ ] ", {}, {"t.json: the table has no skins"}},
        {R"([{"SkinId": 2, "Prefab": "B", "Icon": "B"}, {"SkinId": 3, "Prefab": "C", "Icon": "C"}])",
         {2, 3},
         {"t.json: member \"SkinId\": no skin has id 1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const auto rows = SkinManager::ParseTable(c.text, "t.json", errors, false);
        std::vector<int> kept;
        for (const auto& r : rows)
            kept.push_back(r.SkinId);
        EXPECT_EQ(kept, c.kept) << c.text;
        // The counts must agree, so an unexpected extra message fails as well as a missing one.
        EXPECT_EQ(errors.size(), c.faults.size()) << c.text;
        for (const auto& f : c.faults) {
            // The order of the messages is left open here; a fault may be found in any of them.
            bool found = false;
            for (const auto& e : errors)
                found |= e.find(f) != std::string::npos;
            EXPECT_TRUE(found) << "no message with \"" << f << "\" for " << c.text;
        }
    }
}

TEST_F(SkinManagerTest, MissingModelOrIconIsAFault) {
    std::vector<std::string> errors;
    // The last argument turns on the file check. The model Bus_01 has to exist under the current
    // asset root, as element 0 is expected to be faulted for its icon only.
    const auto rows = SkinManager::ParseTable(
        R"([{"SkinId": 1, "Prefab": "Bus_01", "Icon": "NoSuchIcon"}, {"SkinId": 2, "Prefab": "NoSuchBus", "Icon": "x"}])",
        "t.json", errors, true);
    EXPECT_TRUE(rows.empty());
    // Every fault of an element is named, not only the first.
    const std::vector<std::string> expected = {
        "element 0: member \"Icon\": no icon picture CarSkinIcon/NoSuchIcon",
        "element 1: member \"Prefab\": no model template cars/NoSuchBus",
        "element 1: member \"Icon\": no icon picture CarSkinIcon/x"};
    ASSERT_EQ(errors.size(), expected.size());
    // Here the order counts: element by element, and the model before the icon.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(errors[i].find(expected[i]), std::string::npos) << errors[i];
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(errors[0].rfind("t.json: ", 0), 0u) << "the file comes first";
}

// The catalogue's own load: a table file that reads but holds no skin is reported
// in the log with the file's name, and one without the starting skin names the id.
TEST_F(SkinManagerTest, ATableWithoutSkinsIsReportedWithItsFile) {
    const fs::path saved = bl::Paths::AssetRoot();
    const fs::path assets = fs::temp_directory_path() / ("busline-skins-" + std::to_string(::getpid()));
    fs::create_directories(assets / "Table");
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"[]", "Table/skin.0.json: the table has no skins"},
        {R"([{"SkinId": 4, "Prefab": "Bus_04", "Icon": "Bus_04"}])",
         "Table/skin.0.json: member \"SkinId\": no skin has id 1"},
    };
    // Only the files the table names are checked for: empty ones will do.
    fs::create_directories(assets / "cars");
    fs::create_directories(assets / "CarSkinIcon");
    std::ofstream(assets / "cars" / "Bus_04.json") << "{}";
    std::ofstream(assets / "CarSkinIcon" / "Bus_04.png") << "";
    // The destructor undoes the global changes even when an ASSERT leaves the test early. The root
    // is set back and the cache emptied before the folder is deleted.
    struct Restore {
        fs::path root, dir;
        ~Restore() {
            bl::Paths::SetAssetRoot(root);
            bl::Resources::ClearCache();
            fs::remove_all(dir);
        }
    } restore{saved, assets};
    bl::Paths::SetAssetRoot(assets);
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Init reads it.
        std::ofstream(assets / "Table" / "skin.0.json", std::ios::trunc) << c.text;
        // Both rows use the same file name, so a table cached for the first must not answer for
        // the second.
        bl::Resources::ClearCache();
        // A capture for each row, opened before Init, means that a message from the previous row
        // cannot satisfy this one.
        bl::LogCapture log;
        SkinManager skins;
        skins.Init();
        ASSERT_EQ(skins.TableErrors.size(), 1u) << c.text;
        EXPECT_NE(skins.TableErrors[0].find(c.says), std::string::npos) << skins.TableErrors[0];
        EXPECT_TRUE(log.Contains(c.says)) << c.text;
    }
}

} // namespace

namespace {

// The table the game ships: every element valid with its model and icon, at least
// the two shop pages of skins, and the skin every profile starts with.
TEST(SkinTable, ShippedTableHasNoFaults) {
    // This test has no fixture, so it sets up and drops the store itself.
    PersistentStore::SetCurrent(PersistentStore::InMemory());
    SkinManager skins;
    skins.Init();
    // The messages are joined so that one failure shows them all.
    std::string faults;
    for (const auto& e : skins.TableErrors)
        faults += e + "\n";
    EXPECT_TRUE(skins.TableErrors.empty()) << faults;
    EXPECT_GE(skins.SkinList.size(), 18u);
    EXPECT_NE(skins.GetSkinInfo(1), nullptr);
    // Only EXPECT is used above, so a failed check still reaches this reset.
    PersistentStore::SetCurrent(nullptr);
}

} // namespace

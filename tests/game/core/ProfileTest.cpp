/*
 * Checks how profile values live in the persistent store. An attribute is built from a key and a
 * default but stays blank until Init reads the store, writes the resulting value back and tells
 * the listeners. For numbers, flags and strings, SetValue writes and notifies even when the value
 * is unchanged; for lists it only notifies, and edits such as Add do the writing. User gathers
 * these attributes and loads them when it is constructed, so stored values have to be in place
 * before that.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"
#include "game/core/BoolAttrValue.h"
#include "game/core/IntAttrValue.h"
#include "game/core/IntListAttrValue.h"
#include "game/core/StringAttrValue.h"
#include "game/core/User.h"

using bl::PersistentStore;

namespace {

// A new in-memory store for each test means that a key is absent until the test or an attribute
// writes it. Setting null at the end drops the store before the next test.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { PersistentStore::SetCurrent(PersistentStore::InMemory()); }
    void TearDown() override { PersistentStore::SetCurrent(nullptr); }
    PersistentStore& Store() { return PersistentStore::Current(); }
};

TEST_F(ProfileTest, FreshInstallHoldsDefaultsAndStoresEveryKey) {
    User user;
    EXPECT_EQ(user.LevelNum(), 1);
    EXPECT_EQ(user.Coins.Value(), 0);
    EXPECT_TRUE(user.SoundEnable.Value());
    EXPECT_TRUE(user.VibratorEnable.Value());
    EXPECT_TRUE(user.IsNeedTutorials.Value());
    EXPECT_EQ(user.SkinRewardToPlayed.Value(), -1);
    EXPECT_EQ(user.ChestSkinPassed.Value(), 100);
    EXPECT_EQ(user.Name.Value(), "");
    EXPECT_EQ(user.CurrentPlayCount, 0);

    // Stored with the table's type: an int key read with an impossible default
    // gives the stored default back.
    const std::vector<std::pair<const char*, int>> ints = {{"Keys", 0},
                                                           {"Coins", 0},
                                                           {"Points", 0},
                                                           {"SkinRewardToPlayed", -1},
                                                           {"ChestSkinPassed", 100},
                                                           {"PlayCount", 0},
                                                           {"IsNeedTutorials", 1},
                                                           {"VibratorEnable", 1},
                                                           {"SoundEnable", 1},
                                                           {"Score", 0},
                                                           {"BestScore", 0},
                                                           {"LastSkinRewardLevel", 0},
                                                           {"LevelPlayNew", 0},
                                                           {"LevelFailNew", 0},
                                                           {"CarSkin", 0},
                                                           {"LevelNum", 1},
                                                           {"CoinsInFlight", 0}};
    for (auto& [key, value] : ints)
        EXPECT_EQ(Store().GetInt(key, INT_MIN), value) << key;
    // An empty name is also what a careless read of a missing key could give, so presence is
    // checked separately.
    EXPECT_TRUE(Store().Has("UserName"));
    EXPECT_EQ(Store().GetString("UserName", "absent"), "");
    EXPECT_EQ(Store().GetString("Language", "absent"), "") << "follows the system's language";
    // The 17 integer keys plus UserName and Language make 19, so a key stored beyond these fails
    // here.
    EXPECT_EQ(Store().Size(), ints.size() + 2);
}

TEST_F(ProfileTest, StoredProfileLoadsAndInitRereadsTheStore) {
    Store().SetInt("Coins", 250);
    Store().SetInt("LevelNum", 17);
    Store().SetString("UserName", "Ana");
    Store().SetInt("SoundEnable", 0);
    User user;
    EXPECT_EQ(user.Coins.Value(), 250);
    EXPECT_EQ(user.LevelNum(), 17);
    EXPECT_EQ(user.Name.Value(), "Ana");
    EXPECT_FALSE(user.SoundEnable.Value());

    // The store is changed underneath the live user. Init has to pick up both kinds of change: the
    // new number 5, and the deleted key, which goes back to the default 1.
    Store().SetInt("Coins", 5);
    Store().Delete("LevelNum");
    user.Init();
    EXPECT_EQ(user.Coins.Value(), 5);
    EXPECT_EQ(user.LevelNum(), 1);
    EXPECT_EQ(Store().GetInt("LevelNum", -1), 1); // written back

    user.SetLevelNum(18);
    EXPECT_EQ(Store().GetInt("LevelNum"), 18);
}

TEST_F(ProfileTest, ValueOfTheWrongTypeIsReplacedByTheDefault) {
    Store().SetString("Coins", "lots");
    bl::LogCapture log;
    User user;
    EXPECT_EQ(user.Coins.Value(), 0);
    // The default must also replace the text in the store, or the same fault would return at the
    // next start.
    EXPECT_EQ(Store().GetInt("Coins", -1), 0);
    EXPECT_TRUE(log.Contains("Coins"));
}

TEST_F(ProfileTest, StoredBoolIsAnyNonZeroAndWrittenBackAsOneOrZero) {
    struct Case {
        int stored;
        bool expected;
        int written;
    };
    for (const Case& c : {Case{2, true, 1}, Case{-1, true, 1}, Case{1, true, 1}, Case{0, false, 0}}) {
        Store().SetInt("Flag", c.stored);
        // The default is false, so a true result can come only from the stored number.
        BoolAttrValue flag("Flag", false);
        flag.Init();
        EXPECT_EQ(flag.Value(), c.expected) << c.stored;
        EXPECT_EQ(Store().GetInt("Flag"), c.written) << c.stored;
    }
    // Without a stored key the default true is used, and it is stored as the number 1.
    Store().Delete("Flag");
    BoolAttrValue fresh("Flag", true);
    fresh.Init();
    EXPECT_TRUE(fresh.Value());
    EXPECT_EQ(Store().GetInt("Flag", -1), 1);
}

TEST_F(ProfileTest, ConstructionDoesNotTouchTheStore) {
    Store().SetInt("N", 9);
    IntAttrValue n("N", 3);
    StringAttrValue s("S", "dflt");
    IntListAttrValue l("L", "1|2");
    // Before Init the value is the type's own zero or empty value: neither the default 3 nor the
    // stored 9.
    EXPECT_EQ(n.Value(), 0);
    EXPECT_EQ(s.Value(), "");
    EXPECT_TRUE(l.Value().empty());
    EXPECT_FALSE(Store().Has("S"));
    EXPECT_FALSE(Store().Has("L"));
    n.Init();
    s.Init();
    l.Init();
    // A stored value wins over the default, while the two absent keys take their defaults and are
    // written.
    EXPECT_EQ(n.Value(), 9);
    EXPECT_EQ(s.Value(), "dflt");
    EXPECT_EQ(Store().GetString("S"), "dflt");
    EXPECT_EQ(l.Value(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Store().GetString("L"), "1|2");
}

TEST_F(ProfileTest, InitAndEqualAssignmentWriteAndNotify) {
    IntAttrValue coins("Coins", 10);
    std::vector<int> seen;
    auto handle = coins.onChanged.Add([&](int v) { seen.push_back(v); });
    coins.Init();
    EXPECT_EQ(seen, (std::vector<int>{10}));

    // Deleting the key makes the next write visible: if an equal assignment were skipped, the read
    // below would give -1.
    Store().Delete("Coins");
    coins.SetValue(10);
    EXPECT_EQ(seen, (std::vector<int>{10, 10}));
    EXPECT_EQ(Store().GetInt("Coins", -1), 10);

    // Refresh tells listeners and writes nothing.
    Store().Delete("Coins");
    coins.Refresh();
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_FALSE(Store().Has("Coins"));

    EXPECT_TRUE(coins.onChanged.Remove(handle));
    // A handle works once; removing it again reports false.
    EXPECT_FALSE(coins.onChanged.Remove(handle));
    coins.SetValue(11);
    EXPECT_EQ(seen.size(), 3u);

    StringAttrValue name("UserName", "");
    int calls = 0;
    name.onChanged.Add([&](const std::string&) { ++calls; });
    name.SetValue("x");
    // The same trick as for the number: only a real write can bring the key back.
    Store().Delete("UserName");
    name.SetValue("x");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Store().GetString("UserName", "absent"), "x");

    BoolAttrValue sound("SoundEnable", true);
    int boolCalls = 0;
    sound.onChanged.Add([&](bool) { ++boolCalls; });
    sound.SetValue(false);
    Store().Delete("SoundEnable");
    sound.SetValue(false);
    EXPECT_EQ(boolCalls, 2);
    EXPECT_EQ(Store().GetInt("SoundEnable", -1), 0);
}

TEST_F(ProfileTest, ListerRemovedDuringNotificationIsNotCalledAgain) {
    IntAttrValue v("V", 0);
    int first = 0, second = 0;
    // The first listener needs a handle that exists only after the second one is added, so it
    // captures this variable by reference and reads it when called.
    Multicast<int>::Handle secondHandle = 0;
    v.onChanged.Add([&](int) {
        ++first;
        v.onChanged.Remove(secondHandle);
    });
    secondHandle = v.onChanged.Add([&](int) { ++second; });
    v.SetValue(1);
    v.SetValue(2);
    EXPECT_EQ(first, 2);
    // The second listener is removed while the first notification is still going through the list,
    // before its turn comes, so it is not called even once. The later removals with the spent
    // handle change nothing.
    EXPECT_EQ(second, 0);
}

TEST_F(ProfileTest, ListTextIsDecodedAndRepairedOnInit) {
    struct Case {
        const char* stored;
        std::vector<int> list;
        const char* written;
    };
    // Empty pieces between bars are dropped, while unreadable ones become 0 and keep their place:
    // "3||x| 5|" gives 3, 0 and 5. Both ends of the int range survive unchanged.
    const std::vector<Case> cases = {
        {"3||x| 5|", {3, 0, 5}, "3|0|5"},
        {"", {}, ""},
        {"7", {7}, "7"},
        {" -4 |+6|\t| 99999999999 |1 2|+-5|-", {-4, 6, 0, 0, 0, 0}, "-4|6|0|0|0|0"},
        {"2147483647|-2147483648", {INT_MAX, INT_MIN}, "2147483647|-2147483648"},
    };
    for (const auto& c : cases) {
        Store().SetString("UnlockedSkin", c.stored);
        IntListAttrValue list("UnlockedSkin", "");
        // No row holds -99, so an Init that does not notify is caught even where the list is
        // empty.
        std::vector<int> notified{-99};
        list.onChanged.Add([&](const std::vector<int>& l) { notified = l; });
        list.Init();
        EXPECT_EQ(list.Value(), c.list) << c.stored;
        EXPECT_EQ(notified, c.list) << c.stored;
        // The repaired text replaces the stored one. The fallback "absent" tells an empty stored
        // text from a missing key.
        EXPECT_EQ(Store().GetString("UnlockedSkin", "absent"), c.written) << c.stored;
    }
}

TEST_F(ProfileTest, ListEditsAreSavedDuplicatesIncluded) {
    IntListAttrValue list("UnlockedSkin", "");
    list.Init();
    EXPECT_EQ(Store().GetString("UnlockedSkin", "absent"), "");
    list.Add(4);
    list.Add(2);
    list.Add(4);
    EXPECT_EQ(Store().GetString("UnlockedSkin"), "4|2|4");
    list.Add(2);
    // The list is 4, 2, 4, 2 at this point; the first of each value stays in its place, which
    // leaves 4, 2.
    list.RemoveDuplicate();
    EXPECT_EQ(Store().GetString("UnlockedSkin"), "4|2");
    list.Add(4);
    list.Remove(4); // first occurrence only
    EXPECT_EQ(Store().GetString("UnlockedSkin"), "2|4");
    // Removing a value that is not in the list leaves the text as it was.
    list.Remove(99);
    EXPECT_EQ(Store().GetString("UnlockedSkin"), "2|4");
    list.Clear();
    // Clearing stores an empty text and does not delete the key.
    EXPECT_EQ(Store().GetString("UnlockedSkin", "absent"), "");
}

TEST_F(ProfileTest, ListAssignmentIsWrittenOnlyBySave) {
    IntListAttrValue list("UnlockedSkin", "1");
    list.Init();
    int calls = 0;
    list.onChanged.Add([&](const std::vector<int>&) { ++calls; });

    list.SetValue({8, 9});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Store().GetString("UnlockedSkin"), "1");
    // Value() gives access to the list itself, so this edit goes past both the listeners and the
    // store.
    list.Value().push_back(10);
    EXPECT_EQ(Store().GetString("UnlockedSkin"), "1");
    list.Refresh();
    EXPECT_EQ(Store().GetString("UnlockedSkin"), "1");
    list.Add(11);
    // Add writes the whole list, so the unsaved 8, 9 and 10 reach the store together with 11.
    EXPECT_EQ(Store().GetString("UnlockedSkin"), "8|9|10|11");
}

} // namespace

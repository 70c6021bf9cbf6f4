// The commit hook is where the web build makes writes durable: it must come after
// every write that reached the database, with the write already visible to others,
// and never for a write that did not.
#include "engine/store/CommitHook.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/store/PersistentStore.h"
#include "support/HeldWriteLock.h"
#include "support/TempProfileTest.h"

namespace fs = std::filesystem;
using bl::PersistentStore;

namespace {

fs::path g_path;
// What another connection read from the file at each call of the hook.
std::vector<std::string> g_seen;

void RecordWhatIsOnDisk() {
    std::string row = "unreadable";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        row = "";
        if (sqlite3_prepare_v2(db, "SELECT key || '=' || value FROM prefs ORDER BY key", -1, &st, nullptr) ==
            SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                row += (row.empty() ? "" : ",") +
                       std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    g_seen.push_back(row);
}

class CommitHookTest : public bl::test::TempProfileTest {
protected:
    CommitHookTest() : TempProfileTest("busline-commit") {}
    void SetUp() override {
        TempProfileTest::SetUp();
        if (HasFatalFailure()) return;
        g_path = profile;
        g_seen.clear();
        bl::SetCommitHook(&RecordWhatIsOnDisk);
    }
    void TearDown() override {
        bl::SetCommitHook(nullptr);
        TempProfileTest::TearDown();
    }
};

TEST_F(CommitHookTest, EachCommittedWriteIsAnnouncedAfterItLanded) {
    auto store = PersistentStore::Open(g_path);
    g_seen.clear(); // opening may write (the table); only the values matter here
    store->SetInt("a", 1);
    store->SetString("b", "x");
    store->Delete("a");
    EXPECT_EQ(g_seen, (std::vector<std::string>{"a=1", "a=1,b=x", "b=x"}));
}

TEST_F(CommitHookTest, RefusedWritesAreNotAnnouncedUntilTheyLand) {
    auto store = PersistentStore::Open(g_path);
    store->SetInt("before", 1);
    g_seen.clear();

    bl::test::HeldWriteLock other(g_path);
    ASSERT_TRUE(other.Held());
    {
        bl::LogCapture log; // the refusal is logged; not what this test is about
        store->SetInt("during", 2);
        store->SetInt("held", 3);
    }
    other.Release();
    EXPECT_TRUE(g_seen.empty()) << "nothing reached the file while it was locked";

    store->SetInt("after", 4); // writes the held values with it, in one transaction
    EXPECT_EQ(g_seen, (std::vector<std::string>{"after=4,before=1,during=2,held=3"}));
}

TEST_F(CommitHookTest, AStoreWithoutAFileAnnouncesNothing) {
    auto store = PersistentStore::InMemory();
    store->SetInt("a", 1);
    store->Delete("a");
    EXPECT_TRUE(g_seen.empty());
}

} // namespace

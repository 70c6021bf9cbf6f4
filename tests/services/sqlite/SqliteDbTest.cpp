// The services' databases (analytics queue, remote configuration cache) tell the
// engine's commit hook about each commit, as the profile store does, so the web
// build makes them durable the same way.
#include "services/sqlite/SqliteDb.h"

#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/store/CommitHook.h"

namespace fs = std::filesystem;

namespace {

int g_commits = 0;
void CountCommit() {
    ++g_commits;
}

TEST(SqliteDb, EveryCommitAndOnlyCommitsReachTheCommitHook) {
    std::string tmpl = (fs::temp_directory_path() / "busline-sqlitedb-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path file = fs::path(tmpl) / "queue.db";
    bl::svc::SqliteDb db("test");
    ASSERT_TRUE(db.Open(file));
    ASSERT_TRUE(db.Exec("CREATE TABLE events(id INTEGER PRIMARY KEY, body TEXT)"));
    g_commits = 0;
    bl::SetCommitHook(&CountCommit);

    struct Step {
        const char* sql;
        int commits; // total so far
    };
    for (const Step& s :
         {Step{"INSERT INTO events(body) VALUES('one')", 1}, // an autocommit statement
          Step{"BEGIN", 1}, Step{"INSERT INTO events(body) VALUES('two')", 1},
          Step{"INSERT INTO events(body) VALUES('three')", 1}, Step{"COMMIT", 2}, Step{"BEGIN", 2},
          Step{"DELETE FROM events", 2}, Step{"ROLLBACK", 2}, Step{"SELECT count(*) FROM events", 2}}) {
        ASSERT_TRUE(db.Exec(s.sql)) << s.sql;
        EXPECT_EQ(g_commits, s.commits) << s.sql;
    }

    bl::svc::SqliteDb reader("test");
    ASSERT_TRUE(reader.Open(file, bl::svc::SqliteDb::Mode::ReadOnly));
    EXPECT_TRUE(reader.Exec("SELECT * FROM events"));
    EXPECT_EQ(g_commits, 2);

    bl::SetCommitHook(nullptr);
    db.Close();
    reader.Close();
    fs::remove_all(tmpl);
}

} // namespace

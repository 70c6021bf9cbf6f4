/*
 * Exercises a key/value store of ints and strings kept in the `prefs` table of an SQLite file.
 * Tests write through the store, then check the outcome by opening the file again or by reading
 * raw rows over a separate connection, so a value that lives only in memory can't pass for one on
 * disk. Failures are brought about with unusable files, a write lock held by another connection,
 * and a child process killed while it writes. Captured log lines count as results too: a failure
 * has to be reported, and often exactly once. The transaction tests near the end compare what the
 * store reads back with what the file holds before and after the outermost scope ends.
 */
#include "engine/store/PersistentStore.h"

#include <climits>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "support/HeldWriteLock.h"
#include "support/KilledChild.h"
#include "support/TempProfileTest.h"

namespace fs = std::filesystem;
using bl::PersistentStore;

namespace {

// Adds two views from outside the store: the files set aside beside the profile, and the rows
// really on disk.
class StoreTest : public bl::test::TempProfileTest {
protected:
    StoreTest() : TempProfileTest("busline-store") {}

    std::vector<fs::path> CorruptCopies() const {
        std::vector<fs::path> out;
        // With a start position of 0, rfind can match only at the beginning of the name, so this
        // is a prefix test: the live profile.db is not counted. The order of the result is
        // whatever the directory iteration gives.
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("profile.db.corrupt-", 0) == 0) out.push_back(e.path());
        return out;
    }

    // Rows as the sqlite3 tool sees them: key -> "type:value".
    std::map<std::string, std::string> RawRows() const {
        std::map<std::string, std::string> rows;
        // A read-only connection of its own sees only what is committed, and can't create or alter
        // the file it inspects.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(profile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(
            sqlite3_prepare_v2(db, "SELECT key, type, typeof(value), value FROM prefs", -1, &st, nullptr),
            SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // sqlite3_column_text returns null for an SQL NULL, from which a std::string must not
            // be built. The text is copied because SQLite's buffer lasts only until the next step
            // or finalize.
            auto col = [&](int i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("NULL");
            };
            // Joins the type column, SQLite's storage class and the value: an int 3 under "name"
            // gives rows["name"] = "int/integer:3". Having both types shows up a number that was
            // stored as text.
            rows[col(0)] = col(1) + "/" + col(2) + ":" + col(3);
        }
        // The statement has to go first: sqlite3_close refuses with SQLITE_BUSY while one is still
        // open.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }
};

TEST_F(StoreTest, ValuesSurviveReopenWithHonestTypes) {
    // Both ends of the int range, plus 0 and -1, which a careless check could take for "no value".
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"neg", -1}, {"min", INT_MIN}, {"max", INT_MAX}};
    // The last key and value contain quotes, and the key an SQL statement too; pasted unescaped
    // into a query they would break it or drop the table.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""}, {"utf8", "Busfahrer ü 司机"}, {"quote'; DROP TABLE prefs;--", "it's \"quoted\""}};
    {
        // The inner scope destroys this store before the next Open, so the values below come from
        // the file.
        auto store = PersistentStore::Open(profile);
        ASSERT_TRUE(store->IsPersistent());
        for (auto& [k, v] : ints)
            store->SetInt(k, v);
        for (auto& [k, v] : strings)
            store->SetString(k, v);
    }
    auto store = PersistentStore::Open(profile);
    // A healthy file must not be mistaken for a damaged one when it is opened again.
    EXPECT_TRUE(CorruptCopies().empty());
    // The defaults, 42 here and "dflt" below, are not among the stored values, so a lost key can't
    // pass by falling back to them.
    for (auto& [k, v] : ints)
        EXPECT_EQ(store->GetInt(k, 42), v) << k;
    for (auto& [k, v] : strings)
        EXPECT_EQ(store->GetString(k, "dflt"), v) << k;

    auto rows = RawRows();
    // One row for each key, 4 + 3 = 7, and no extra bookkeeping rows in the table.
    EXPECT_EQ(rows.size(), ints.size() + strings.size());
    EXPECT_EQ(rows["min"], "int/integer:-2147483648");
    // An empty string is a text value with nothing after the colon; a NULL would read
    // "string/null:NULL".
    EXPECT_EQ(rows["empty"], "string/text:");
}

TEST_F(StoreTest, DefaultsTypeMismatchAndRetyping) {
    auto store = PersistentStore::Open(profile);
    EXPECT_EQ(store->GetInt("absent", 7), 7);
    EXPECT_EQ(store->GetString("absent", "x"), "x");
    EXPECT_FALSE(store->Has("absent"));

    store->SetString("name", "bus");
    {
        bl::LogCapture log;
        // Reading with the wrong type gives the caller's default and a log line naming the key;
        // the stored string is not converted.
        EXPECT_EQ(store->GetInt("name", 5), 5);
        EXPECT_TRUE(log.Contains("name"));
        EXPECT_EQ(log.Count("holds a string"), 1);
    }
    // Setting the other type replaces the row's type too.
    store->SetInt("name", 3);
    EXPECT_EQ(store->GetInt("name", 0), 3);
    EXPECT_EQ(RawRows()["name"], "int/integer:3");
}

TEST_F(StoreTest, HandEditedRowsThatDisagreeWithTheirTypeAreIgnored) {
    // The temporary store is gone at the end of this statement, having created the table that the
    // inserts below rely on.
    PersistentStore::Open(profile)->SetInt("good", 1);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(profile.c_str(), &db), SQLITE_OK);
    // The row claims to be an int but holds text. The column accepts it, so only the check on
    // loading can catch it.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('bad', 'int', 'five')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // A NULL key is allowed by SQLite in a TEXT PRIMARY KEY column.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES(NULL, 'int', 3)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Capturing starts before Open because the bad rows are reported while the file is loaded.
    bl::LogCapture log;
    auto store = PersistentStore::Open(profile);
    EXPECT_TRUE(log.Contains("'bad'"));
    EXPECT_TRUE(log.Contains("1 row(s) without a key or a type")) << "dropped rows are not dropped silently";
    EXPECT_FALSE(store->Has("bad"));
    EXPECT_EQ(store->GetInt("bad", 9), 9);
    EXPECT_EQ(store->GetInt("good"), 1);
    // The ignored row is still in the file under the same primary key, so this write has to
    // replace it; a plain insert would conflict.
    store->SetInt("bad", 5);
    EXPECT_EQ(RawRows()["bad"], "int/integer:5");
}

TEST_F(StoreTest, DeleteAndHasPersist) {
    {
        auto store = PersistentStore::Open(profile);
        store->SetInt("a", 1);
        store->SetString("b", "two");
        store->Delete("a");
        // Deleting a key that doesn't exist is allowed and must leave the other keys alone.
        store->Delete("never-set");
        EXPECT_FALSE(store->Has("a"));
        EXPECT_TRUE(store->Has("b"));
    }
    auto store = PersistentStore::Open(profile);
    EXPECT_FALSE(store->Has("a"));
    EXPECT_EQ(store->GetInt("a", -5), -5);
    EXPECT_EQ(store->GetString("b"), "two");
}

TEST_F(StoreTest, DefaultPathIsInTheUserDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. After that, `old`
    // serves only to tell a variable that was unset from one that was empty.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    EXPECT_EQ(PersistentStore::DefaultPath(), dir / "busline" / "profile.db");
    // Parent folders are created on open.
    EXPECT_TRUE(PersistentStore::Open(PersistentStore::DefaultPath())->IsPersistent());
    EXPECT_TRUE(fs::exists(dir / "busline" / "profile.db"));
    // The environment belongs to the whole process, so it is put back for the tests that follow.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(StoreTest, InMemoryStoreWorksWithoutDisk) {
    auto store = PersistentStore::InMemory();
    store->SetInt("a", 9);
    EXPECT_EQ(store->GetInt("a"), 9);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(store->Path().empty());
}

TEST_F(StoreTest, CurrentStoreIsReplaceable) {
    PersistentStore::SetCurrent(PersistentStore::Open(profile));
    PersistentStore::Current().SetInt("k", 11);
    EXPECT_EQ(PersistentStore::Current().Path(), profile);
    PersistentStore::SetCurrent(nullptr);
    // Without a store the game still runs, on a fresh in-memory one.
    EXPECT_EQ(PersistentStore::Current().GetInt("k", -1), -1);
    // Drops the in-memory store that Current() has just supplied, so that it doesn't carry over
    // into other tests.
    PersistentStore::SetCurrent(nullptr);
    // The value 11 was written through Current() and has to be in the file although that store has
    // been replaced.
    EXPECT_EQ(PersistentStore::Open(profile)->GetInt("k"), 11);
}

// Files that are not our profile database: each is moved aside, never overwritten.
TEST_F(StoreTest, DamagedDatabaseIsMovedAsideAndReplaced) {
    // `make` puts an unusable file at the given path; the loop below then expects the same
    // treatment for every kind.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"garbage bytes",
         [](const fs::path& p) {
             // A fixed pattern, the same on every run. It starts with byte 11, while an SQLite
             // file starts with the letter 'S', so not even the header matches. The stream is
             // flushed when the lambda returns, before the size is taken.
             std::ofstream f(p, std::ios::binary);
             for (int i = 0; i < 4096; ++i)
                 f.put(static_cast<char>((i * 37 + 11) & 0xff));
         }},
        {"foreign prefs table",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // A valid SQLite file whose table has the right name but none of the columns key,
             // type and value.
             sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"prefs is a view",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // The view has the expected columns and can be queried, but SQLite refuses inserts
             // into a view, so a check that only reads would accept it.
             sqlite3_exec(db, "CREATE VIEW prefs AS SELECT 'k' AS key, 'int' AS type, 1 AS value", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         }},
        {"damaged pages",
         [](const fs::path& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value NOT NULL)",
                          nullptr, nullptr, nullptr);
             // The index spreads the data over more pages, and its content has to agree with the
             // table.
             sqlite3_exec(db, "CREATE INDEX by_value ON prefs(value)", nullptr, nullptr, nullptr);
             // One transaction around the 500 inserts saves a commit to disk for each of them.
             sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
             for (int i = 0; i < 500; ++i) {
                 const std::string sql = "INSERT INTO prefs VALUES('key" + std::to_string(i) + "', 'int', " +
                                         std::to_string(i) + ")";
                 sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
             }
             sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             // Scribble over the middle of the file, leaving the header intact.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Opened for both reading and writing, the file is not truncated, so the bytes before
             // the middle stay as SQLite wrote them.
             f.seekp(static_cast<std::streamoff>(fs::file_size(p) / 2));
             for (int i = 0; i < 3000; ++i)
                 f.put(static_cast<char>(0xA5 ^ i));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder; otherwise copies from the case before would spoil
        // the count of exactly one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(profile);
        // Taken before Open, to show below that the copy set aside has kept its full length.
        const auto original = fs::file_size(profile);

        bl::LogCapture log;
        auto store = PersistentStore::Open(profile);
        auto copies = CorruptCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(fs::file_size(copies[0]), original);
        EXPECT_TRUE(log.Contains(profile.string()));
        EXPECT_TRUE(log.Contains(copies[0].string()));
        EXPECT_TRUE(store->IsPersistent());

        store->SetInt("fresh", 1);
        // Closes the replacement so that the next Open reads it from disk. The count then stays at
        // 1 because the new file is accepted and not moved aside in turn.
        store.reset();
        EXPECT_EQ(PersistentStore::Open(profile)->GetInt("fresh"), 1);
        EXPECT_EQ(CorruptCopies().size(), 1u);
    }
}

TEST_F(StoreTest, UnopenableLocationKeepsValuesInMemory) {
    // The parent "folder" is a file: nothing can be created there (even as root).
    std::ofstream(dir / "blocker") << "x";
    bl::LogCapture log;
    auto store = PersistentStore::Open(dir / "blocker" / "profile.db");
    // Twenty writes, none of which can reach a disk: the last value, 19, must be readable, and the
    // log must hold a single error, not one for each write.
    for (int i = 0; i < 20; ++i)
        store->SetInt("k", i);
    store->SetString("s", "kept");
    EXPECT_EQ(store->GetInt("k"), 19);
    EXPECT_EQ(store->GetString("s"), "kept");
    EXPECT_FALSE(store->IsPersistent());
    int errors = 0;
    for (auto& l : log.lines)
        errors += l.level == bl::LogLevel::Error;
    EXPECT_EQ(errors, 1);
}

TEST_F(StoreTest, RefusedWritesAreLoggedOnceKeptAndWrittenLater) {
    auto store = PersistentStore::Open(profile);
    store->SetInt("before", 1);

    // Another connection holding the write lock makes every write of ours fail.
    bl::test::HeldWriteLock other(profile);
    ASSERT_TRUE(other.Held());
    {
        // Three changes are refused but only one line is logged. All three still take effect for
        // readers, including the delete, whose row is still in the file.
        bl::LogCapture log;
        store->SetInt("during", 2);
        store->SetString("name", "held");
        store->Delete("before");
        EXPECT_EQ(log.Count("cannot write"), 1);
        EXPECT_EQ(store->GetInt("during"), 2);
        EXPECT_EQ(store->GetString("name"), "held");
        EXPECT_FALSE(store->Has("before"));
        // IsPersistent follows the current state: false while changes are held back, true again
        // once a later write has taken them along.
        EXPECT_FALSE(store->IsPersistent());
    }
    other.Release();

    store->SetInt("after", 3);
    EXPECT_TRUE(store->IsPersistent());
    // Closing first makes the checks below read the file and not this store's memory.
    store.reset();
    auto reopened = PersistentStore::Open(profile);
    EXPECT_EQ(reopened->GetInt("during"), 2);
    EXPECT_EQ(reopened->GetString("name"), "held");
    EXPECT_FALSE(reopened->Has("before"));
    EXPECT_EQ(reopened->GetInt("after"), 3);
}

TEST_F(StoreTest, EveryReturnedWriteSurvivesSigkill) {
    std::vector<int> reported;
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(bl::test::RunKilledChild(
        [&](const std::function<void(int)>& report) {
            auto store = PersistentStore::Open(profile);
            // _exit ends the child at once without running exit handlers; the code 3 then appears
            // in the parent's assertion message.
            if (!store->IsPersistent()) _exit(3);
            for (int i = 0;; ++i) {
                // The value differs for each key (k0 is 1, k1 is 8, k299 is 2094) and is never the
                // default -1, so missing and mixed-up values both show.
                store->SetInt("k" + std::to_string(i), i * 7 + 1);
                // Reported only after SetInt has returned, so every number the parent receives
                // stands for a write that must survive.
                report(i);
            }
        },
        [&](int v) {
            reported.push_back(v);
            return reported.size() == 300;
        },
        status));
    // Makes sure that the child was ended by a signal; a child that exited by itself would prove
    // nothing about being killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_GE(reported.size(), 300u);

    auto store = PersistentStore::Open(profile);
    EXPECT_TRUE(CorruptCopies().empty());
    for (int i : reported)
        ASSERT_EQ(store->GetInt("k" + std::to_string(i), -1), i * 7 + 1) << "key k" << i;
}

// A transaction's changes are read back at once inside it but reach the file only
// when the outermost scope commits, all in one go; scopes inside it only join.
TEST_F(StoreTest, ATransactionIsWrittenWholeAtItsOutermostCommit) {
    auto store = PersistentStore::Open(profile);
    store->SetInt("coins", 250);
    store->SetString("gone", "x");
    {
        PersistentStore::Transaction tx(*store);
        EXPECT_TRUE(store->InTransaction());
        store->SetInt("coins", 150);
        store->SetString("skins", "1|7");
        store->Delete("gone");
        {
            // Joins the open transaction: its Commit returns true, yet "count" must still be
            // missing from the file below.
            PersistentStore::Transaction inner(*store);
            store->SetInt("count", 1);
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_EQ(store->GetInt("coins"), 150) << "reads see the pending values";
        EXPECT_EQ(store->GetString("skins"), "1|7");
        EXPECT_EQ(store->GetInt("count"), 1);
        EXPECT_FALSE(store->Has("gone"));
        // Read over another connection while the transaction is open, so it shows the file as any
        // other reader would find it.
        const auto before = RawRows();
        EXPECT_EQ(before.at("coins"), "int/integer:250") << "nothing is on disk before the commit";
        EXPECT_EQ(before.count("skins"), 0u);
        EXPECT_EQ(before.count("count"), 0u) << "an inner commit writes nothing";
        EXPECT_EQ(before.count("gone"), 1u);
        EXPECT_TRUE(tx.Commit());
    }
    EXPECT_FALSE(store->InTransaction());
    const auto after = RawRows();
    EXPECT_EQ(after.at("coins"), "int/integer:150");
    EXPECT_EQ(after.at("skins"), "string/text:1|7");
    EXPECT_EQ(after.at("count"), "int/integer:1");
    EXPECT_EQ(after.count("gone"), 0u);
}

// However a transaction ends without being kept (an explicit rollback, a scope left
// without Commit, a scope inside it rolled back), every key it touched reads as
// before, nothing reaches the file, and the log says so.
TEST_F(StoreTest, ARolledBackTransactionRestoresEveryKeyAndIsLogged) {
    enum class End { Rollback, LeftOpen, InnerRollback, InnerLeftOpen };
    for (End end : {End::Rollback, End::LeftOpen, End::InnerRollback, End::InnerLeftOpen}) {
        SCOPED_TRACE(static_cast<int>(end));
        // Starts each round without a file. The store of the previous round was destroyed at the
        // end of the loop body, so nothing holds it open.
        fs::remove(profile);
        auto store = PersistentStore::Open(profile);
        store->SetInt("coins", 250);
        store->SetString("name", "Ann");
        const auto rowsBefore = RawRows();
        bl::LogCapture log;
        {
            PersistentStore::Transaction tx(*store);
            store->SetInt("coins", 150);
            store->SetInt("coins", 50); // a key changed twice goes back to its first value
            store->SetInt("fresh", 1);
            store->Delete("name");
            // After an explicit rollback the scope still runs its destructor, which must not undo
            // or log a second time.
            if (end == End::Rollback) tx.Rollback();
            if (end == End::InnerRollback || end == End::InnerLeftOpen) {
                {
                    PersistentStore::Transaction inner(*store);
                    store->SetInt("inner", 2);
                    if (end == End::InnerRollback) inner.Rollback();
                }
                // An inner rollback doesn't undo anything at once. It dooms the whole transaction:
                // values stay readable until the outermost scope ends, and that scope's Commit
                // returns false.
                EXPECT_EQ(store->GetInt("inner"), 2) << "restored when the outermost scope ends";
                EXPECT_FALSE(tx.Commit()) << "a scope inside rolled back";
            }
        }
        EXPECT_FALSE(store->InTransaction());
        EXPECT_EQ(store->GetInt("coins"), 250);
        EXPECT_EQ(store->GetString("name"), "Ann");
        EXPECT_FALSE(store->Has("fresh"));
        EXPECT_FALSE(store->Has("inner"));
        EXPECT_EQ(RawRows(), rowsBefore);
        // One line for each transaction, even where both the inner and the outer scope end without
        // being kept.
        EXPECT_EQ(log.Count("transaction rolled back"), 1);
        // The store goes on as before.
        store->SetInt("after", 3);
        EXPECT_EQ(RawRows().at("after"), "int/integer:3");
    }
}

// A commit the disk refuses is rolled back in the database and logged; its values
// stay readable and reach the file together with the next write that succeeds. A
// rollback after such a failure gives the held values back, not the file's.
TEST_F(StoreTest, ARefusedCommitIsKeptWholeAndWrittenLater) {
    auto store = PersistentStore::Open(profile);
    store->SetInt("coins", 250);
    bl::test::HeldWriteLock other(profile);
    ASSERT_TRUE(other.Held());
    {
        bl::LogCapture log;
        store->SetInt("held", 9); // refused: held in memory
        PersistentStore::Transaction tx(*store);
        store->SetInt("coins", 150);
        store->SetString("skins", "7");
        EXPECT_FALSE(tx.Commit());
        // The refused single write and the refused commit together give one line, not two.
        EXPECT_EQ(log.Count("cannot write"), 1);
        EXPECT_EQ(store->GetInt("coins"), 150);
        EXPECT_FALSE(store->IsPersistent());

        // `tx` is still in scope, but its failed Commit has ended it, so this is an outermost
        // scope again and its rollback takes effect at once: "held" goes from 10 back to 9, a
        // value the file doesn't have yet.
        PersistentStore::Transaction undone(*store);
        store->SetInt("held", 10);
        undone.Rollback();
        EXPECT_EQ(store->GetInt("held"), 9);
    }
    other.Release();
    // Releasing the lock writes nothing by itself; the held values wait for the next write,
    // "later" below.
    const auto stillOld = RawRows();
    EXPECT_EQ(stillOld.at("coins"), "int/integer:250");
    EXPECT_EQ(stillOld.count("skins"), 0u) << "no half of the refused transaction";
    store->SetInt("later", 1);
    EXPECT_TRUE(store->IsPersistent());
    const auto rows = RawRows();
    EXPECT_EQ(rows.at("coins"), "int/integer:150");
    EXPECT_EQ(rows.at("skins"), "string/text:7");
    EXPECT_EQ(rows.at("held"), "int/integer:9");
}

// A process killed at any moment leaves every transaction it ran whole or absent;
// every one whose commit had returned is there.
TEST_F(StoreTest, TransactionsSurviveSigkillWholeOrNotAtAll) {
    int last = -1;
    int status = 0;
    ASSERT_NO_FATAL_FAILURE(bl::test::RunKilledChild(
        [&](const std::function<void(int)>& report) {
            auto store = PersistentStore::Open(profile);
            if (!store->IsPersistent()) _exit(3);
            for (int i = 0;; ++i) {
                PersistentStore::Transaction tx(*store);
                // `total` counts the transactions: round i sets it to i + 1 along with its own
                // pair a<i> and b<i>, so after a kill it tells which pairs must exist.
                store->SetInt("total", i + 1);
                store->SetInt("a" + std::to_string(i), i);
                store->SetInt("b" + std::to_string(i), i);
                if (!tx.Commit()) _exit(5);
                report(i);
            }
        },
        [&](int v) {
            last = v;
            return last == 250;
        },
        status));
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_GE(last, 250);

    auto store = PersistentStore::Open(profile);
    const int total = store->GetInt("total", 0);
    // With last = 250, the transactions 0 to 250 had returned, so total is at least 251. It may be
    // higher, as a commit can land just before the kill without being reported.
    EXPECT_GE(total, last + 1) << "every returned commit is on disk";
    // Runs two past the end: with total = 251, pairs 0 to 250 must be there, and 251 and 252 must
    // be absent. Half a pair, or a pair without its total, fails here.
    for (int i = 0; i < total + 2; ++i) {
        const bool a = store->Has("a" + std::to_string(i)), b = store->Has("b" + std::to_string(i));
        ASSERT_EQ(a, i < total) << "transaction " << i;
        ASSERT_EQ(b, i < total) << "transaction " << i;
    }
}

} // namespace

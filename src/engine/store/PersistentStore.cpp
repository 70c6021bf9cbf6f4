/*
 * Keeps int and string values by key in memory and mirrors them to the prefs table of a SQLite
 * database. Reads are answered from m_values alone. Changes go through Assign, which updates
 * m_values, queues the key in m_pending and, outside a transaction, calls Flush at once. Nested
 * transactions share one undo record, and the outermost scope either flushes or restores. Open
 * hands back a store even when the file cannot be used: m_db then stays null and new values live
 * in memory only.
 */
#include "engine/store/PersistentStore.h"

#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/store/CommitHook.h"
#include "engine/store/JournalMode.h"

namespace bl {
namespace {

std::unique_ptr<PersistentStore> g_current;

// The value column has no declared type, so SQLite stores what is bound without converting it: the
// string "12" stays text. LoadRows relies on this when it compares the stored type with the type
// column.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, "
                                     "type TEXT NOT NULL CHECK (type IN ('int','string')), value NOT NULL)";
// The type is replaced along with the value, so a key may change from int to string. The key is ?1
// here and in kDelete, which lets WriteOne bind it the same way for both.
constexpr const char* kUpsert = "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// A writer of the same profile (a second game instance) could hold the lock
// briefly; longer than this and the write is treated as failed and retried later.
constexpr int kBusyTimeoutMs = 250;

bool IsCorruptionCode(int rc) {
    // Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff = 11, which is SQLITE_CORRUPT.
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Owns one prepared statement for a scope. The prepare result goes to the caller's rc, to be
// checked before stepping; after a failure s is null, which sqlite3_finalize accepts.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql, int& rc) { rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
};

// Runs a constant statement to completion; the first column of the first row (if
// any) goes to `firstValue`.
int RunConst(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    int rc = 0;
    Stmt st(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    // Steps through all rows even though only the first is kept, so the statement really completes
    // and an error on a later row still reaches the caller.
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        if (first && firstValue) {
            const unsigned char* t = sqlite3_column_text(st.s, 0);
            *firstValue = t ? reinterpret_cast<const char*>(t) : "";
        }
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::filesystem::path AsidePath(const std::filesystem::path& path) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::filesystem::path base = path;
    base += std::string(".corrupt-") + stamp;
    std::filesystem::path candidate = base;
    std::error_code ec;
    // A second damaged file within the same second would get the same stamp, so -2, -3 and so on
    // are tried until a name is free. An error from exists counts as free and ends the loop.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
}

// "file:" URI for a path; only the characters with a meaning in URIs are escaped.
std::string FileUri(const std::filesystem::path& path, const char* query) {
    std::string uri = "file:";
    for (char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            // Writes the byte as two hex digits: '#' is 0x23 and becomes %23. Left as it is, it
            // would end the path part of the URI.
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    uri += query;
    return uri;
}

} // namespace

std::unique_ptr<PersistentStore> PersistentStore::InMemory() {
    // No database is attached, so Flush returns true without writing and Assign queues nothing.
    return std::unique_ptr<PersistentStore>(new PersistentStore());
}

std::filesystem::path PersistentStore::DefaultPath() {
    return Paths::UserDataDir() / "profile.db";
}

PersistentStore& PersistentStore::Current() {
    if (!g_current) {
        Log::Warn("Profile store: none opened; values are kept in memory for this run");
        g_current = InMemory();
    }
    return *g_current;
}

// The previous store is destroyed here, which closes its database and invalidates references
// obtained from Current. After a null store, the next Current call creates one in memory.
void PersistentStore::SetCurrent(std::unique_ptr<PersistentStore> store) {
    g_current = std::move(store);
}

std::unique_ptr<PersistentStore> PersistentStore::Open(const std::filesystem::path& path) {
    std::unique_ptr<PersistentStore> store(new PersistentStore());
    store->m_path = path;

    std::error_code ec;
    // A bare file name has no folder to create. A folder that already exists is not an error and
    // leaves ec clear.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        Log::Errorf(
            "Profile store: cannot create the folder {} ({}); values of this run are kept in memory only",
            path.parent_path().string(), ec.message());
        return store;
    }

    std::string why;
    bool corrupt = false;
    if (store->OpenDatabase(path, why, corrupt)) return store;

    // Not damaged means, for example, write-protected or locked: the file stays where it is, and
    // only a damaged one goes on to be moved aside below.
    if (!corrupt) {
        Log::Errorf(
            "Profile store: cannot open {} for writing ({}); values of this run are kept in memory only",
            path.string(), why);
        // Keep what the player has even if we cannot write it: read it once.
        store->LoadReadOnly(path);
        return store;
    }

    // Never overwrite a damaged profile: it may still be recoverable by hand.
    const std::filesystem::path aside = AsidePath(path);
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Log::Errorf("Profile store: {} is damaged ({}) and could not be moved aside to {} ({}); it is left "
                    "untouched and values of this run are kept in memory only",
                    path.string(), why, aside.string(), ec.message());
        return store;
    }
    // A stale write-ahead log next to a fresh database would be replayed into it.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = path;
        side += suffix;
        if (!std::filesystem::exists(side, ec)) continue;
        // The side files take the new database name plus their usual suffix, because SQLite finds
        // a log by that name. The moved copy therefore keeps its own log beside it.
        std::filesystem::path sideAside = aside;
        sideAside += suffix;
        std::filesystem::rename(side, sideAside, ec);
        if (ec) {
            Log::Errorf("Profile store: could not move {} aside to {} ({}); values of this run are kept in "
                        "memory only",
                        side.string(), sideAside.string(), ec.message());
            // Stops before a fresh database is created, since the old log is still lying at the
            // path where SQLite would look for one.
            return store;
        }
    }
    Log::Errorf("Profile store: {} is damaged ({}); moved it aside to {} and started a fresh profile",
                path.string(), why, aside.string());

    // The path is free now, so this second call creates the file. If it fails, the store is still
    // returned, without a database.
    if (!store->OpenDatabase(path, why, corrupt))
        Log::Errorf(
            "Profile store: cannot create a fresh database at {} ({}); values of this run are kept in memory "
            "only",
            path.string(), why);
    return store;
}

PersistentStore::~PersistentStore() {
    // Changes inside an open scope have only been queued, as Flush waits for the outermost scope
    // to end.
    if (m_txDepth > 0)
        Log::Errorf("Profile store {}: closed inside a transaction; its changes are not written",
                    m_path.string());
    CloseDatabase();
}

// Opens and checks the file, and only then changes it. On failure it returns false with the reason
// in why and leaves m_db null; corrupt tells Open whether to move the file aside or to leave it
// and read what it can.
bool PersistentStore::OpenDatabase(const std::filesystem::path& path, std::string& why, bool& corrupt) {
    corrupt = false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The message is taken as a std::string because sqlite3_errmsg points into the connection,
    // which is closed here. SQLite can hand out a handle even when opening fails, so that handle
    // has to be closed as well.
    auto fail = [&](int code, std::string text) {
        why = std::move(text);
        corrupt = IsCorruptionCode(code);
        sqlite3_close_v2(db);
        return false;
    };
    // The handle is null when SQLite could not allocate it; the text then has to come from the
    // code alone.
    if (rc != SQLITE_OK) return fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check;
    rc = RunConst(db, "PRAGMA integrity_check", &check);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    // Damage found by the check arrives as result rows, not as an error code, so the text is
    // tested too. A sound database, a new empty one included, gives the single row "ok".
    if (check != "ok") {
        why = "integrity check: " + check;
        corrupt = true;
        sqlite3_close_v2(db);
        return false;
    }

    // Someone else's database that happens to have a prefs table: not ours to write,
    // so this is checked before anything (even the journal mode) is changed.
    {
        // A view (or trigger, index) named prefs passes the column check but takes
        // no writes: every run would silently keep values in memory only.
        Stmt kind(db, "SELECT type FROM sqlite_master WHERE name = 'prefs' AND type <> 'table'", rc);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        if (sqlite3_step(kind.s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(kind.s, 0);
            why = std::string("prefs is a ") + (t ? reinterpret_cast<const char*>(t) : "?") + ", not a table";
            // Here corrupt means unusable as a profile, not damaged: it makes Open move the file
            // aside and start a fresh one.
            corrupt = true;
            // The statement is still alive at this point. sqlite3_close_v2 allows that and
            // finishes closing once the statement is finalized at the end of the scope; plain
            // sqlite3_close would refuse.
            sqlite3_close_v2(db);
            return false;
        }
    }
    {
        Stmt info(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", rc);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        std::vector<std::string> cols;
        while (sqlite3_step(info.s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(info.s, 0);
            cols.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        // A missing table yields no columns and is fine: kCreateTable makes it below. Otherwise
        // names and order must both match.
        if (!cols.empty() && cols != std::vector<std::string>{"key", "type", "value"}) {
            why = "table prefs has unexpected columns";
            corrupt = true;
            sqlite3_close_v2(db);
            return false;
        }
    }

    // SQLite quietly opens a write-protected file read-only; we need to know now.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");

    std::string mode;
    // When SQLite cannot switch the journal it may report no error and just return the mode still
    // in force, so the returned text is compared with the requested one.
    rc = RunConst(db, ("PRAGMA journal_mode=" + std::string(kSqliteJournalMode)).c_str(), &mode);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if (mode != kSqliteJournalMode)
        return fail(SQLITE_CANTOPEN, "the " + std::string(kSqliteJournalMode) +
                                         " journal is not available (journal mode " + mode + ")");
    if ((rc = RunConst(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if ((rc = RunConst(db, kCreateTable)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));

    // The member is set only after all checks have passed, so the failures above had just the
    // local handle to close. Prepare and LoadAll work on m_db and need it from here on.
    m_db = db;
    if (!Prepare()) {
        // The message must be copied before CloseDatabase, which ends the connection that owns it.
        why = sqlite3_errmsg(db);
        CloseDatabase();
        return false;
    }
    LoadAll();
    return true;
}

bool PersistentStore::Prepare() {
    // Stops at the first failure; CloseDatabase then finalizes what was prepared. BEGIN IMMEDIATE
    // takes the write lock at once, so a busy database fails there, before any row is written.
    return sqlite3_prepare_v2(m_db, kUpsert, -1, &m_upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db, kDelete, -1, &m_delete, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db, "BEGIN IMMEDIATE", -1, &m_begin, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db, "COMMIT", -1, &m_commit, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(m_db, "ROLLBACK", -1, &m_rollback, nullptr) == SQLITE_OK;
}

// Takes the handle as a parameter because LoadReadOnly passes a temporary one while m_db stays
// null. A row that does not fit is skipped with a warning and does not stop the load.
void PersistentStore::LoadRows(sqlite3* db) {
    int rc = 0;
    Stmt sel(db, kSelectAll, rc);
    if (rc != SQLITE_OK) {
        Log::Errorf("Profile store {}: cannot read values ({})", m_path.string(), sqlite3_errmsg(db));
        return;
    }
    int unnamed = 0;
    while (sqlite3_step(sel.s) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(sel.s, 0);
        const unsigned char* t = sqlite3_column_text(sel.s, 1);
        // SQLite allows NULL in a TEXT primary key, so a row can lack a key even in a table made
        // by kCreateTable.
        if (!k || !t) {
            ++unnamed;
            continue;
        }
        // The byte count is passed along so that a key containing a zero byte is not cut short.
        std::string key(reinterpret_cast<const char*>(k), sqlite3_column_bytes(sel.s, 0));
        std::string_view type(reinterpret_cast<const char*>(t));
        // Asked before the value is read, because SQLite leaves the column type undefined after a
        // conversion.
        const int colType = sqlite3_column_type(sel.s, 2);
        if (type == "int" && colType == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(sel.s, 2);
            // SQLite integers have 64 bits. A stored 3000000000 does not fit a 32-bit int, so it
            // falls through to the warning and is not truncated.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                m_values[key] = static_cast<int>(v);
                continue;
            }
        } else if (type == "string" && colType == SQLITE_TEXT) {
            const unsigned char* v = sqlite3_column_text(sel.s, 2);
            m_values[key] = std::string(reinterpret_cast<const char*>(v), sqlite3_column_bytes(sel.s, 2));
            continue;
        }
        // Hand-edited rows can disagree with their type; the next Set replaces them.
        Log::Warnf("Profile store {}: ignoring key '{}': its value does not fit its type '{}'",
                   m_path.string(), key, type);
    }
    if (unnamed > 0)
        Log::Warnf("Profile store {}: ignoring {} row(s) without a key or a type", m_path.string(), unnamed);
}

void PersistentStore::LoadAll() {
    LoadRows(m_db);
}

void PersistentStore::LoadReadOnly(const std::filesystem::path& path) {
    std::error_code ec;
    // With no file there is nothing to recover, and the store simply starts empty.
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // Read-only first; a WAL database in a read-only folder needs "immutable".
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int rc = attempt == 0 ? sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
                              : sqlite3_open_v2(FileUri(path, "?immutable=1").c_str(), &db,
                                                SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            // SQLite opens files lazily, so a successful open proves little. Preparing a statement
            // makes it read the schema, and a failure there leads to the second attempt.
            Stmt probe(db, kSelectAll, rc);
            if (rc == SQLITE_OK) {
                LoadRows(db);
                sqlite3_close_v2(db);
                return;
            }
        }
        sqlite3_close_v2(db);
    }
}

void PersistentStore::CloseDatabase() {
    // Also runs after a partly failed Prepare: finalizing a null statement does nothing. Clearing
    // the pointers afterwards makes a second call harmless.
    for (sqlite3_stmt* s : {m_upsert, m_delete, m_begin, m_commit, m_rollback})
        sqlite3_finalize(s);
    m_upsert = m_delete = m_begin = m_commit = m_rollback = nullptr;
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int PersistentStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    // Nothing is converted: a string "5" read as int logs an error and gives the default, and the
    // stored value stays.
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    Log::Errorf("Profile store: key '{}' holds a string, read as int; using the default {}", key,
                defaultValue);
    return defaultValue;
}

std::string PersistentStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::string(defaultValue);
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    Log::Errorf("Profile store: key '{}' holds an int, read as string; using the default \"{}\"", key,
                defaultValue);
    return std::string(defaultValue);
}

bool PersistentStore::Has(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

void PersistentStore::SetInt(std::string_view key, int value) {
    Assign(key, Value(value));
}

void PersistentStore::SetString(std::string_view key, std::string_view value) {
    Assign(key, Value(std::string(value)));
}

void PersistentStore::Delete(std::string_view key) {
    // Always written: the file may hold a row for the key that was ignored at load.
    Assign(key, std::nullopt);
}

void PersistentStore::Assign(std::string_view key, std::optional<Value> value) {
    auto it = m_values.find(key);
    // Must run before the change below. Only the first change of a key in a transaction is
    // recorded: going from 5 to 6 to 7 keeps 5, the value to return to.
    if (m_txDepth > 0 && m_undo.find(key) == m_undo.end()) {
        Undo undo;
        if (it != m_values.end()) undo.value = it->second;
        // A write left over from an earlier failed Flush may be queued for this key; it is saved
        // too, so that a rollback does not lose it.
        if (auto p = m_pending.find(key); p != m_pending.end()) undo.pending = p->second;
        m_undo.emplace(std::string(key), std::move(undo));
    }
    if (value) {
        if (it != m_values.end())
            it->second = *value;
        else
            m_values.emplace(std::string(key), *value);
    } else if (it != m_values.end()) {
        m_values.erase(it);
    }
    // One entry per key, so the last change wins and is written once; an empty value means delete
    // the row. The value is moved from here, which is why m_values took its copy first.
    if (m_db) m_pending[std::string(key)] = std::move(value);
    if (m_txDepth == 0) Flush();
}

// Keeps a plain pointer, so the store must outlive the transaction.
PersistentStore::Transaction::Transaction(PersistentStore& store) : m_store(&store) {
    m_store->BeginScope();
}

PersistentStore::Transaction::~Transaction() {
    // Leaving the scope by an early return or an exception counts as a rollback.
    if (!m_ended) m_store->EndScope(false, "a scope ended without Commit");
}

// In a nested scope, true means only that nothing has failed so far; the outermost Commit does the
// writing. A second call returns false.
bool PersistentStore::Transaction::Commit() {
    if (m_ended) return false;
    m_ended = true;
    return m_store->EndScope(true, nullptr);
}

void PersistentStore::Transaction::Rollback() {
    if (m_ended) return;
    m_ended = true;
    m_store->EndScope(false, "rolled back by its owner");
}

void PersistentStore::BeginScope() {
    // Only the step from depth 0 to 1 starts with a clean undo record; clearing it in a nested
    // scope would lose what the outer one has to restore.
    if (m_txDepth++ > 0) return; // joins the open transaction
    m_txDoomed = false;
    m_txWhy.clear();
    m_undo.clear();
}

bool PersistentStore::EndScope(bool keep, const char* why) {
    if (m_txDepth == 0) return false;
    // The first failure supplies the logged reason; later ones do not replace it.
    if (!keep && !m_txDoomed) {
        m_txDoomed = true;
        m_txWhy = why;
    }
    // If an inner scope rolls back, depth goes from 2 to 1 and the changes stay visible for now.
    // The outer Commit then reaches 0, finds the transaction doomed, restores everything, its own
    // changes included, and returns false.
    if (--m_txDepth > 0) return !m_txDoomed; // the outermost scope decides
    if (m_txDoomed) {
        const std::size_t restored = m_undo.size();
        RestoreUndo();
        Log::Warnf("Profile store {}: transaction rolled back ({}); {} changed key(s) restored",
                   m_path.string(), m_txWhy, restored);
        m_txDoomed = false;
        return false;
    }
    // Dropped before the write: if Flush fails, the new values are kept and retried, not undone. A
    // false result from here therefore differs from a rollback.
    m_undo.clear();
    return Flush();
}

void PersistentStore::RestoreUndo() {
    // Values and queue go back together, otherwise a later Flush would write a change that was
    // rolled back. The database needs no undo, because nothing is flushed while a scope is open.
    for (auto& [key, undo] : m_undo) {
        if (undo.value)
            m_values[key] = *undo.value;
        else
            m_values.erase(key);
        if (undo.pending)
            m_pending[key] = *undo.pending;
        else
            m_pending.erase(key);
    }
    m_undo.clear();
}

bool PersistentStore::WriteOne(const std::string& key, const std::optional<Value>& value) {
    sqlite3_stmt* st = value ? m_upsert : m_delete;
    // SQLITE_STATIC makes SQLite use the caller's bytes without copying, so key and value must
    // stay unchanged until the step is done.
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
        if (const int* i = std::get_if<int>(&*value)) {
            sqlite3_bind_text(st, 2, "int", 3, SQLITE_STATIC);
            sqlite3_bind_int64(st, 3, *i);
        } else {
            const std::string& s = std::get<std::string>(*value);
            sqlite3_bind_text(st, 2, "string", 6, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    // sqlite3_reset keeps the bindings, so they are cleared separately; the reused statement then
    // holds no pointers to strings that may be gone.
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

bool PersistentStore::Flush() {
    // A store without a database reports success, so Commit returns true there as well.
    if (!m_db || m_pending.empty()) return true;
    bool ok = true;
    if (m_pending.size() == 1) {
        // The common case: one autocommit statement is one committed write.
        ok = WriteOne(m_pending.begin()->first, m_pending.begin()->second);
    } else {
        auto step = [](sqlite3_stmt* s) {
            const int rc = sqlite3_step(s);
            sqlite3_reset(s);
            return rc == SQLITE_DONE;
        };
        // Several entries are written all or none. If BEGIN fails, ok skips both the loop and the
        // commit.
        ok = step(m_begin);
        for (auto it = m_pending.begin(); ok && it != m_pending.end(); ++it)
            ok = WriteOne(it->first, it->second);
        if (ok) ok = step(m_commit);
        // Autocommit is off only while a transaction is open. It is already on when BEGIN failed
        // or when SQLite rolled back by itself after an error, and there is then nothing to roll
        // back.
        if (!ok && !sqlite3_get_autocommit(m_db)) step(m_rollback);
    }
    if (ok) {
        // The flag limits the log to one error per run of failures and one message when writing
        // works again. The count has to be read before m_pending is cleared.
        if (m_failureLogged) {
            Log::Infof("Profile store {}: writes succeed again; {} held value(s) written", m_path.string(),
                       m_pending.size());
            m_failureLogged = false;
        }
        m_pending.clear();
        // Every committed write, single or a whole transaction, ends here: the web build
        // makes it durable from this notification.
        NotifyCommitted();
        return true;
    }
    if (!m_failureLogged) {
        Log::Errorf(
            "Profile store {}: cannot write ({}); values are kept in memory and written when the disk "
            "accepts them again",
            m_path.string(), sqlite3_errmsg(m_db));
        m_failureLogged = true;
    }
    // m_pending is left as it is, so the next Flush, set off by a later change or commit, tries
    // these entries again.
    return false;
}

} // namespace bl

/*
 * Wraps the SQLite C API in a connection and the prepared statements made from it. Open sets up
 * the connection, Prepare hands out a statement on it, and callers then bind, step and read
 * columns, calling Reset before another run. Failures come back as false or a neutral value, with
 * opening, preparing and Exec errors also logged. Statements must be destroyed before their
 * connection closes, since sqlite3_close refuses while one is unfinalized.
 */
#include "services/sqlite/SqliteDb.h"

#include <utility>

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/store/CommitHook.h"
#include "engine/store/JournalMode.h"

namespace bl::svc {

// A null db, as from Prepare on a closed connection, leaves the statement empty without a log
// line.
SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, const char* tag) {
    if (!db) return;
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        Log::Errorf("{}: cannot prepare statement: {}", tag, sqlite3_errmsg(db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

// Emptying the source leaves its destructor a null to finalize, which SQLite ignores, so the
// handle is finalized once.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_done(other.m_done) {}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

bool SqliteStatement::Step(int want) {
    // An empty statement reports misuse, so both StepRow and StepDone return false.
    const int rc = m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE;
    // Over two rows StepRow gives true, true, false and then m_done is true; after an error it is
    // false with m_done false.
    m_done = rc == SQLITE_DONE;
    return rc == want;
}

bool SqliteStatement::StepRow() { return Step(SQLITE_ROW); }

bool SqliteStatement::StepDone() { return Step(SQLITE_DONE); }

// Bound values survive a reset, so a parameter not bound again keeps its last value.
void SqliteStatement::Reset() { sqlite3_reset(m_stmt); }

std::int64_t SqliteStatement::Int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

std::string SqliteStatement::Text(int column) const {
    const unsigned char* p = sqlite3_column_text(m_stmt, column);
    // A NULL column gives a null pointer and zero bytes, hence an empty string; the byte count
    // keeps embedded zeros.
    return std::string(p ? reinterpret_cast<const char*>(p) : "", sqlite3_column_bytes(m_stmt, column));
}

SqliteDb::~SqliteDb() { Close(); }

void SqliteDb::Close() {
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

bool SqliteDb::Open(const std::filesystem::path& file, Mode mode) {
    Close();
    m_file = file.string();
    // NOMUTEX drops SQLite's own locking, so two threads must not use this connection at once.
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(m_file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        Log::Errorf("{}: cannot open {}: {}", m_tag, m_file, m_db ? sqlite3_errmsg(m_db) : "out of memory");
        // SQLite usually hands back a handle even when opening fails, and it still has to be
        // closed.
        Close();
        return false;
    }
    // Several connections share the profile (the game's services, the analytics
    // uploader thread); waiting briefly for another's short transaction beats
    // failing a write.
    sqlite3_busy_timeout(m_db, 2000);
    if (mode == Mode::ReadOnly) return true;
    const std::string journal = "PRAGMA journal_mode=" + std::string(kSqliteJournalMode) + ";";
    if (!Exec(journal.c_str()) || !Exec("PRAGMA synchronous=NORMAL;")) {
        Close();
        return false;
    }
    // SQLite calls this as a commit begins; the engine's hook only asks for the
    // write to be made durable after the current frame, by when it has completed.
    sqlite3_commit_hook(
        m_db,
        [](void*) {
            NotifyCommitted();
            return 0; // 0: let the commit go ahead
        },
        nullptr);
    return true;
}

bool SqliteDb::Exec(const char* sql) const {
    if (!m_db) return false;
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Errorf("{}: {}: {}", m_tag, m_file, err ? err : "unknown error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

std::int64_t SqliteDb::LastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

int SqliteDb::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

const char* SqliteDb::ErrorMessage() const { return m_db ? sqlite3_errmsg(m_db) : "not open"; }

} // namespace bl::svc

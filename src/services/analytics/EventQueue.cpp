#include "services/analytics/EventQueue.h"

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace bl::svc {

namespace {

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            Log::Errorf("analytics: cannot prepare statement: {}", sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
    void Text(int i, std::string_view v) {
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    std::string Column(int i) const {
        const unsigned char* p = sqlite3_column_text(s, i);
        return std::string(p ? reinterpret_cast<const char*>(p) : "", sqlite3_column_bytes(s, i));
    }
};

} // namespace

const char* ToString(EventQueue::State state) {
    switch (state) {
    case EventQueue::State::Pending:
        return "pending";
    case EventQueue::State::Sent:
        return "sent";
    case EventQueue::State::Rejected:
        return "rejected";
    case EventQueue::State::Recorded:
        return "recorded";
    }
    return "pending";
}

EventQueue::~EventQueue() {
    if (m_db) sqlite3_close(m_db);
}

bool EventQueue::Exec(const char* sql) const {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Errorf("analytics: {}: {}", m_file, err ? err : "unknown error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool EventQueue::Open(const std::filesystem::path& file, std::size_t capacity) {
    m_file = file.string();
    m_capacity = capacity > 0 ? capacity : DefaultCapacity;
    if (sqlite3_open_v2(m_file.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Log::Errorf("analytics: cannot open {}: {}", m_file, m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // The uploader thread and the game each have a connection; waiting briefly
    // for the other's short transactions beats failing an insert.
    sqlite3_busy_timeout(m_db, 2000);
    bool ok =
        Exec("PRAGMA journal_mode=WAL;") && Exec("PRAGMA synchronous=NORMAL;") &&
        Exec("CREATE TABLE IF NOT EXISTS analytics_events ("
             " id INTEGER PRIMARY KEY AUTOINCREMENT, created_ms INTEGER NOT NULL,"
             " channel TEXT NOT NULL, category TEXT NOT NULL, body TEXT NOT NULL,"
             " state INTEGER NOT NULL DEFAULT 0);"
             "CREATE INDEX IF NOT EXISTS analytics_events_state ON analytics_events (state, channel, id);"
             "CREATE TABLE IF NOT EXISTS analytics_meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL);");
    if (!ok) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    return ok;
}

bool EventQueue::OpenReadOnly(const std::filesystem::path& file) {
    m_file = file.string();
    if (sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        Log::Errorf("analytics: cannot open {}: {}", m_file, m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    return true;
}

std::int64_t EventQueue::Append(std::string_view channel, std::string_view category, std::string_view body,
                                State state, std::int64_t createdMs) {
    if (!m_db || !Exec("BEGIN IMMEDIATE;")) return 0;
    std::int64_t id = 0;
    {
        Stmt ins(m_db, "INSERT INTO analytics_events (created_ms, channel, category, body, state)"
                       " VALUES (?1, ?2, ?3, ?4, ?5);");
        if (ins) {
            sqlite3_bind_int64(ins.s, 1, createdMs);
            ins.Text(2, channel);
            ins.Text(3, category);
            ins.Text(4, body);
            sqlite3_bind_int(ins.s, 5, static_cast<int>(state));
            if (sqlite3_step(ins.s) == SQLITE_DONE) id = sqlite3_last_insert_rowid(m_db);
        }
    }
    if (id == 0 || !Trim()) {
        Log::Errorf("analytics: {}: storing an event failed: {}", m_file, sqlite3_errmsg(m_db));
        Exec("ROLLBACK;");
        return 0;
    }
    return Exec("COMMIT;") ? id : 0;
}

bool EventQueue::Trim() {
    Stmt count(m_db, "SELECT COUNT(*) FROM analytics_events;");
    if (!count || sqlite3_step(count.s) != SQLITE_ROW) return false;
    auto total = static_cast<std::size_t>(sqlite3_column_int64(count.s, 0));
    if (total <= m_capacity) return true;
    std::int64_t excess = static_cast<std::int64_t>(total - m_capacity);
    {
        Stmt del(m_db, "DELETE FROM analytics_events WHERE id IN"
                       " (SELECT id FROM analytics_events WHERE state != 0 ORDER BY id LIMIT ?1);");
        if (!del) return false;
        sqlite3_bind_int64(del.s, 1, excess);
        if (sqlite3_step(del.s) != SQLITE_DONE) return false;
        excess -= sqlite3_changes(m_db);
    }
    if (excess <= 0) return true;
    Stmt del(m_db, "DELETE FROM analytics_events WHERE id IN"
                   " (SELECT id FROM analytics_events WHERE state = 0 ORDER BY id LIMIT ?1);");
    if (!del) return false;
    sqlite3_bind_int64(del.s, 1, excess);
    if (sqlite3_step(del.s) != SQLITE_DONE) return false;
    int dropped = sqlite3_changes(m_db);
    Stmt bump(m_db, "INSERT INTO analytics_meta (name, value) VALUES ('dropped', ?1)"
                    " ON CONFLICT(name) DO UPDATE SET value = value + excluded.value;");
    if (!bump) return false;
    sqlite3_bind_int64(bump.s, 1, dropped);
    return sqlite3_step(bump.s) == SQLITE_DONE;
}

std::vector<EventQueue::Row> EventQueue::PendingBatch(std::string_view channel, std::size_t maxRows) {
    std::vector<Row> rows;
    if (!m_db) return rows;
    Stmt q(m_db, "SELECT id, created_ms, category, body FROM analytics_events"
                 " WHERE state = 0 AND channel = ?1 ORDER BY id LIMIT ?2;");
    if (!q) return rows;
    q.Text(1, channel);
    sqlite3_bind_int64(q.s, 2, static_cast<std::int64_t>(maxRows));
    while (sqlite3_step(q.s) == SQLITE_ROW) {
        Row r;
        r.Id = sqlite3_column_int64(q.s, 0);
        r.CreatedMs = sqlite3_column_int64(q.s, 1);
        r.Channel = std::string(channel);
        r.Category = q.Column(2);
        r.Body = q.Column(3);
        rows.push_back(std::move(r));
    }
    return rows;
}

bool EventQueue::SetState(const std::vector<std::int64_t>& ids, State state) {
    if (!m_db || !Exec("BEGIN IMMEDIATE;")) return false;
    bool ok = true;
    {
        Stmt up(m_db, "UPDATE analytics_events SET state = ?1 WHERE id = ?2;");
        ok = static_cast<bool>(up);
        for (std::size_t i = 0; ok && i < ids.size(); ++i) {
            sqlite3_reset(up.s);
            sqlite3_bind_int(up.s, 1, static_cast<int>(state));
            sqlite3_bind_int64(up.s, 2, ids[i]);
            ok = sqlite3_step(up.s) == SQLITE_DONE;
        }
    }
    if (!ok) {
        Exec("ROLLBACK;");
        return false;
    }
    return Exec("COMMIT;");
}

bool EventQueue::ForEach(const std::function<void(const Row&)>& visit) const {
    if (!m_db) return false;
    Stmt exists(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'analytics_events';");
    if (!exists) return false;
    if (sqlite3_step(exists.s) != SQLITE_ROW) return true; // nothing was ever recorded
    Stmt q(m_db, "SELECT id, created_ms, channel, category, body, state FROM analytics_events ORDER BY id;");
    if (!q) return false;
    int rc;
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
        Row r;
        r.Id = sqlite3_column_int64(q.s, 0);
        r.CreatedMs = sqlite3_column_int64(q.s, 1);
        r.Channel = q.Column(2);
        r.Category = q.Column(3);
        r.Body = q.Column(4);
        r.RowState = static_cast<State>(sqlite3_column_int(q.s, 5));
        visit(r);
    }
    return rc == SQLITE_DONE;
}

std::int64_t EventQueue::DroppedCount() const {
    return Meta("dropped", 0);
}

std::size_t EventQueue::Count(State state) const {
    if (!m_db) return 0;
    Stmt q(m_db, "SELECT COUNT(*) FROM analytics_events WHERE state = ?1;");
    if (!q) return 0;
    sqlite3_bind_int(q.s, 1, static_cast<int>(state));
    return sqlite3_step(q.s) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(q.s, 0)) : 0;
}

std::int64_t EventQueue::Meta(const char* name, std::int64_t fallback) const {
    if (!m_db) return fallback;
    Stmt q(m_db, "SELECT value FROM analytics_meta WHERE name = ?1;");
    if (!q) return fallback;
    sqlite3_bind_text(q.s, 1, name, -1, SQLITE_STATIC);
    return sqlite3_step(q.s) == SQLITE_ROW ? sqlite3_column_int64(q.s, 0) : fallback;
}

bool EventQueue::SetMeta(const char* name, std::int64_t value) {
    if (!m_db) return false;
    Stmt q(m_db, "INSERT INTO analytics_meta (name, value) VALUES (?1, ?2)"
                 " ON CONFLICT(name) DO UPDATE SET value = excluded.value;");
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(q.s, 2, value);
    return sqlite3_step(q.s) == SQLITE_DONE;
}

} // namespace bl::svc

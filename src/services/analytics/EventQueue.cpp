/*
 * Stores analytics events in SQLite and moves them from state to state. Open creates the tables,
 * Append inserts a row and trims the table in one transaction, PendingBatch reads what waits for
 * upload and SetState records how it ended. The queries contain state numbers as literals (0 is
 * Pending) and existing databases hold them too, so the enum's values must not be renumbered.
 */
#include "services/analytics/EventQueue.h"

#include "engine/core/Log.h"

namespace bl::svc {

// ForEach casts whatever number a row holds, so an unknown state can arrive here; it is shown as
// "pending".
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

// A capacity of 0 means DefaultCapacity. If the tables cannot be created, the connection is closed
// again and false returned.
bool EventQueue::Open(const std::filesystem::path& file, std::size_t capacity) {
    m_capacity = capacity > 0 ? capacity : DefaultCapacity;
    if (!m_db.Open(file)) return false;
    // AUTOINCREMENT keeps SQLite from reusing the id of a deleted row, which EventUuid needs to
    // tell events apart. The index matches PendingBatch: filter by state and channel, order by id.
    if (!m_db.Exec("CREATE TABLE IF NOT EXISTS analytics_events ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT, created_ms INTEGER NOT NULL,"
                   " channel TEXT NOT NULL, category TEXT NOT NULL, body TEXT NOT NULL,"
                   " state INTEGER NOT NULL DEFAULT 0);"
                   "CREATE INDEX IF NOT EXISTS analytics_events_state ON analytics_events (state, channel, id);"
                   "CREATE TABLE IF NOT EXISTS analytics_meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL);")) {
        m_db.Close();
        return false;
    }
    return true;
}

bool EventQueue::OpenReadOnly(const std::filesystem::path& file) {
    return m_db.Open(file, SqliteDb::Mode::ReadOnly);
}

std::int64_t EventQueue::Append(std::string_view channel, std::string_view category, std::string_view body,
                                State state, std::int64_t createdMs) {
    // IMMEDIATE takes the write lock at the start, so the insert and the trim take effect together
    // or not at all.
    if (!m_db.IsOpen() || !m_db.Exec("BEGIN IMMEDIATE;")) return 0;
    std::int64_t id = 0;
    {
        SqliteStatement ins = m_db.Prepare("INSERT INTO analytics_events (created_ms, channel, category, body, state)"
                                           " VALUES (?1, ?2, ?3, ?4, ?5);");
        if (ins && ins.Bind(1, createdMs)
                       .Bind(2, channel)
                       .Bind(3, category)
                       .Bind(4, body)
                       .Bind(5, static_cast<std::int64_t>(state))
                       .StepDone())
            id = m_db.LastInsertId();
    }
    if (id == 0 || !Trim()) {
        Log::Errorf("analytics: {}: storing an event failed: {}", m_db.File(), m_db.ErrorMessage());
        m_db.Exec("ROLLBACK;");
        return 0;
    }
    return m_db.Exec("COMMIT;") ? id : 0;
}

// Runs inside Append's transaction; false makes Append roll back the new row too. With a capacity
// of 10 and 15 rows the excess is 5: if 3 rows are finished they go first, then the 2 oldest
// pending rows go and 'dropped' grows by 2.
bool EventQueue::Trim() {
    SqliteStatement count = m_db.Prepare("SELECT COUNT(*) FROM analytics_events;");
    if (!count || !count.StepRow()) return false;
    auto total = static_cast<std::size_t>(count.Int64(0));
    if (total <= m_capacity) return true;
    std::int64_t excess = static_cast<std::int64_t>(total - m_capacity);
    {
        SqliteStatement del = m_db.Prepare("DELETE FROM analytics_events WHERE id IN"
                                           " (SELECT id FROM analytics_events WHERE state != 0 ORDER BY id LIMIT ?1);");
        if (!del || !del.Bind(1, excess).StepDone()) return false;
        excess -= m_db.Changes();
    }
    if (excess <= 0) return true;
    SqliteStatement del = m_db.Prepare("DELETE FROM analytics_events WHERE id IN"
                                       " (SELECT id FROM analytics_events WHERE state = 0 ORDER BY id LIMIT ?1);");
    if (!del || !del.Bind(1, excess).StepDone()) return false;
    const std::int64_t dropped = m_db.Changes();
    SqliteStatement bump = m_db.Prepare("INSERT INTO analytics_meta (name, value) VALUES ('dropped', ?1)"
                                        " ON CONFLICT(name) DO UPDATE SET value = value + excluded.value;");
    return bump && bump.Bind(1, dropped).StepDone();
}

// Leaves the rows Pending, so a batch that is not settled with SetState comes back in the next
// call. A failed prepare gives an empty list, just like an empty queue.
std::vector<EventQueue::Row> EventQueue::PendingBatch(std::string_view channel, std::size_t maxRows) {
    std::vector<Row> rows;
    SqliteStatement q = m_db.Prepare("SELECT id, created_ms, category, body FROM analytics_events"
                                     " WHERE state = 0 AND channel = ?1 ORDER BY id LIMIT ?2;");
    if (!q) return rows;
    q.Bind(1, channel).Bind(2, static_cast<std::int64_t>(maxRows));
    while (q.StepRow()) {
        Row r;
        r.Id = q.Int64(0);
        r.CreatedMs = q.Int64(1);
        r.Channel = std::string(channel);
        r.Category = q.Text(2);
        r.Body = q.Text(3);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Changes all the rows in one transaction or none of them. An empty list succeeds, and an id whose
// row has been trimmed meanwhile matches nothing without being an error.
bool EventQueue::SetState(const std::vector<std::int64_t>& ids, State state) {
    if (!m_db.IsOpen() || !m_db.Exec("BEGIN IMMEDIATE;")) return false;
    bool ok = true;
    {
        SqliteStatement up = m_db.Prepare("UPDATE analytics_events SET state = ?1 WHERE id = ?2;");
        ok = static_cast<bool>(up);
        for (std::size_t i = 0; ok && i < ids.size(); ++i) {
            // SQLite takes new bindings only after a stepped statement has been reset.
            up.Reset();
            ok = up.Bind(1, static_cast<std::int64_t>(state)).Bind(2, ids[i]).StepDone();
        }
    }
    if (!ok) {
        m_db.Exec("ROLLBACK;");
        return false;
    }
    return m_db.Exec("COMMIT;");
}

bool EventQueue::ForEach(const std::function<void(const Row&)>& visit) const {
    SqliteStatement exists =
        m_db.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'analytics_events';");
    if (!exists) return false;
    if (!exists.StepRow()) return true; // nothing was ever recorded
    SqliteStatement q =
        m_db.Prepare("SELECT id, created_ms, channel, category, body, state FROM analytics_events ORDER BY id;");
    if (!q) return false;
    while (q.StepRow()) {
        Row r;
        r.Id = q.Int64(0);
        r.CreatedMs = q.Int64(1);
        r.Channel = q.Text(2);
        r.Category = q.Text(3);
        r.Body = q.Text(4);
        r.RowState = static_cast<State>(q.Int64(5));
        visit(r);
    }
    // The loop also ends on an error, so Done decides whether the listing reached the last row.
    return q.Done();
}

std::int64_t EventQueue::DroppedCount() const {
    return Meta("dropped", 0);
}

std::size_t EventQueue::Count(State state) const {
    SqliteStatement q = m_db.Prepare("SELECT COUNT(*) FROM analytics_events WHERE state = ?1;");
    return q && q.Bind(1, static_cast<std::int64_t>(state)).StepRow() ? static_cast<std::size_t>(q.Int64(0)) : 0;
}

// The fallback covers a missing name as well as a missing table, since Prepare fails then.
std::int64_t EventQueue::Meta(const char* name, std::int64_t fallback) const {
    SqliteStatement q = m_db.Prepare("SELECT value FROM analytics_meta WHERE name = ?1;");
    return q && q.Bind(1, name).StepRow() ? q.Int64(0) : fallback;
}

// Overwrites an existing value, unlike the upsert in Trim, which adds to it.
bool EventQueue::SetMeta(const char* name, std::int64_t value) {
    SqliteStatement q = m_db.Prepare("INSERT INTO analytics_meta (name, value) VALUES (?1, ?2)"
                                     " ON CONFLICT(name) DO UPDATE SET value = excluded.value;");
    return q && q.Bind(1, name).Bind(2, value).StepDone();
}

} // namespace bl::svc

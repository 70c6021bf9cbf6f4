/*
 * Keeps named layers of configuration strings and a few integer values in two SQLite tables of the
 * profile database. Open must succeed before values can be saved. SaveLayer replaces a layer as a
 * unit, while SaveMeta writes a single value.
 */
#include "services/remoteconfig/ConfigStore.h"

#include "engine/core/Log.h"

namespace bl::svc {

bool ConfigStore::Open(const std::filesystem::path& file) {
    if (!m_db.Open(file)) return false;
    if (!m_db.Exec(
            "CREATE TABLE IF NOT EXISTS remote_config_values ("
            " layer TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (layer, key));"
            "CREATE TABLE IF NOT EXISTS remote_config_meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL);")) {
        // Closing makes IsOpen false again, so SaveLayer refuses to work on a database without its
        // tables.
        m_db.Close();
        return false;
    }
    return true;
}

// Deletes the old rows and inserts the new ones in one transaction, so a failure midway keeps the
// previous layer. An empty map clears the layer. BEGIN IMMEDIATE claims the write lock up front,
// so a busy database is noticed before anything changes.
bool ConfigStore::SaveLayer(const char* layer, const Values& values) {
    if (!m_db.IsOpen() || !m_db.Exec("BEGIN IMMEDIATE;")) return false;
    bool ok = true;
    {
        // The enclosing block ends the life of both statements before COMMIT or ROLLBACK runs.
        SqliteStatement del = m_db.Prepare("DELETE FROM remote_config_values WHERE layer = ?1;");
        SqliteStatement ins =
            m_db.Prepare("INSERT INTO remote_config_values (layer, key, value) VALUES (?1, ?2, ?3);");
        ok = del && ins && del.Bind(1, layer).StepDone();
        for (auto it = values.begin(); ok && it != values.end(); ++it) {
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            ins.Reset();
            ok = ins.Bind(1, layer).Bind(2, it->first).Bind(3, it->second).StepDone();
        }
    }
    if (!ok) {
        // The message is read before ROLLBACK, whose own result would replace it.
        Log::Errorf("remoteconfig: {}: saving {} values failed: {}", m_db.File(), layer, m_db.ErrorMessage());
        m_db.Exec("ROLLBACK;");
        return false;
    }
    return m_db.Exec("COMMIT;");
}

// An unknown layer and a failed query both give an empty map, so callers cannot tell them apart.
ConfigStore::Values ConfigStore::LoadLayer(const char* layer) const {
    Values out;
    SqliteStatement q = m_db.Prepare("SELECT key, value FROM remote_config_values WHERE layer = ?1;");
    if (!q) return out;
    q.Bind(1, layer);
    while (q.StepRow()) out.emplace(q.Text(0), q.Text(1));
    return out;
}

bool ConfigStore::SaveMeta(const char* name, std::int64_t value) {
    // Inserts the name or, if it exists, overwrites its value in a single statement, so no
    // explicit transaction is needed.
    SqliteStatement q = m_db.Prepare("INSERT INTO remote_config_meta (name, value) VALUES (?1, ?2)"
                                     " ON CONFLICT(name) DO UPDATE SET value = excluded.value;");
    return q && q.Bind(1, name).Bind(2, value).StepDone();
}

std::int64_t ConfigStore::LoadMeta(const char* name, std::int64_t fallback) const {
    SqliteStatement q = m_db.Prepare("SELECT value FROM remote_config_meta WHERE name = ?1;");
    // The fallback covers a missing row as well as a failed query; a stored 0 is returned as 0.
    return q && q.Bind(1, name).StepRow() ? q.Int64(0) : fallback;
}

} // namespace bl::svc

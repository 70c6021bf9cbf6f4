#include "services/remoteconfig/ConfigStore.h"

#include <sqlite3.h>

#include "engine/core/Log.h"

namespace bl::svc {

namespace {
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};
} // namespace

ConfigStore::~ConfigStore() {
    if (m_db) sqlite3_close(m_db);
}

bool ConfigStore::Exec(const char* sql) const {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Errorf("remoteconfig: {}: {}", m_file, err ? err : "unknown error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool ConfigStore::Open(const std::filesystem::path& file) {
    m_file = file.string();
    if (sqlite3_open_v2(m_file.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Log::Errorf("remoteconfig: cannot open {}: {}", m_file,
                    m_db ? sqlite3_errmsg(m_db) : "out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, 2000);
    bool ok =
        Exec("PRAGMA journal_mode=WAL;") && Exec("PRAGMA synchronous=NORMAL;") &&
        Exec(
            "CREATE TABLE IF NOT EXISTS remote_config_values ("
            " layer TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (layer, key));"
            "CREATE TABLE IF NOT EXISTS remote_config_meta (name TEXT PRIMARY KEY, value INTEGER NOT NULL);");
    if (!ok) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    return ok;
}

bool ConfigStore::SaveLayer(const char* layer, const Values& values) {
    if (!m_db || !Exec("BEGIN IMMEDIATE;")) return false;
    bool ok = true;
    {
        Stmt del(m_db, "DELETE FROM remote_config_values WHERE layer = ?1;");
        Stmt ins(m_db, "INSERT INTO remote_config_values (layer, key, value) VALUES (?1, ?2, ?3);");
        ok = del && ins;
        if (ok) {
            sqlite3_bind_text(del.s, 1, layer, -1, SQLITE_STATIC);
            ok = sqlite3_step(del.s) == SQLITE_DONE;
        }
        for (auto it = values.begin(); ok && it != values.end(); ++it) {
            sqlite3_reset(ins.s);
            sqlite3_bind_text(ins.s, 1, layer, -1, SQLITE_STATIC);
            sqlite3_bind_text(ins.s, 2, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins.s, 3, it->second.data(), static_cast<int>(it->second.size()),
                              SQLITE_STATIC);
            ok = sqlite3_step(ins.s) == SQLITE_DONE;
        }
    }
    if (!ok) {
        Log::Errorf("remoteconfig: {}: saving {} values failed: {}", m_file, layer, sqlite3_errmsg(m_db));
        Exec("ROLLBACK;");
        return false;
    }
    return Exec("COMMIT;");
}

ConfigStore::Values ConfigStore::LoadLayer(const char* layer) const {
    Values out;
    if (!m_db) return out;
    Stmt q(m_db, "SELECT key, value FROM remote_config_values WHERE layer = ?1;");
    if (!q) return out;
    sqlite3_bind_text(q.s, 1, layer, -1, SQLITE_STATIC);
    while (sqlite3_step(q.s) == SQLITE_ROW) {
        auto text = [&](int col) {
            const unsigned char* p = sqlite3_column_text(q.s, col);
            return std::string(p ? reinterpret_cast<const char*>(p) : "", sqlite3_column_bytes(q.s, col));
        };
        out.emplace(text(0), text(1));
    }
    return out;
}

bool ConfigStore::SaveMeta(const char* name, std::int64_t value) {
    if (!m_db) return false;
    Stmt q(m_db, "INSERT INTO remote_config_meta (name, value) VALUES (?1, ?2)"
                 " ON CONFLICT(name) DO UPDATE SET value = excluded.value;");
    if (!q) return false;
    sqlite3_bind_text(q.s, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(q.s, 2, value);
    return sqlite3_step(q.s) == SQLITE_DONE;
}

std::int64_t ConfigStore::LoadMeta(const char* name, std::int64_t fallback) const {
    if (!m_db) return fallback;
    Stmt q(m_db, "SELECT value FROM remote_config_meta WHERE name = ?1;");
    if (!q) return fallback;
    sqlite3_bind_text(q.s, 1, name, -1, SQLITE_STATIC);
    return sqlite3_step(q.s) == SQLITE_ROW ? sqlite3_column_int64(q.s, 0) : fallback;
}

} // namespace bl::svc

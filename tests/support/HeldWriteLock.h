#pragma once
// Another connection holding a database's write lock, as a second process would:
// every write of a store on that file is refused until Release (or the end of scope).
#include <filesystem>

#include <sqlite3.h>

namespace bl::test {

class HeldWriteLock {
public:
    explicit HeldWriteLock(const std::filesystem::path& db) {
        m_held = sqlite3_open(db.c_str(), &m_db) == SQLITE_OK &&
                 sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldWriteLock() { Release(); }
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    // Whether the lock was taken: a test checks this before relying on it.
    bool Held() const { return m_held; }

    void Release() {
        if (!m_db) return;
        if (m_held) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
        m_held = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

} // namespace bl::test

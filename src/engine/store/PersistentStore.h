#pragma once
// The persistent key-value store behind the player profile: int and string values
// by key, kept in one SQLite database (table `prefs`, inspectable with the sqlite3
// tool). Every Set is one committed write. The database runs in WAL mode with
// synchronous=NORMAL: a write that has returned survives a crash or kill of the
// process; a power cut may lose the last writes but never corrupts the file.
//
// All values are also held in memory, so reads never touch the disk. When the disk
// refuses a write (read-only directory, disk full, locked file) the failure is
// logged once, the value stays in memory (reads see it) and the store keeps trying:
// the next write that succeeds also writes everything that failed before.
//
// Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace bl {

class PersistentStore {
public:
    // Opens (creating parent folders and the file as needed) the database at `path`.
    // A file that is not a SQLite database, fails its integrity check or holds a
    // `prefs` table of another shape is renamed "<name>.corrupt-YYYYMMDD-HHMMSS"
    // (with its -wal/-shm files) and a fresh database is created; both paths are
    // logged. When no database can be opened at all the store works in memory only.
    // Never returns null.
    static std::unique_ptr<PersistentStore> Open(const std::filesystem::path& path);
    // A store that never touches the disk (tests, tools).
    static std::unique_ptr<PersistentStore> InMemory();
    // $XDG_DATA_HOME/busline/profile.db (~/.local/share/busline/profile.db).
    static std::filesystem::path DefaultPath();

    // The process-wide store the profile classes use. Without one set, an in-memory
    // store is created on first use (and a warning logged), so nothing crashes.
    static PersistentStore& Current();
    // Replaces (and destroys) the current store; null drops it.
    static void SetCurrent(std::unique_ptr<PersistentStore> store);

    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    // Reads return `defaultValue` when the key is absent. A key that holds the other
    // type also yields the default, with an error logged.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    bool Has(std::string_view key) const;
    void Delete(std::string_view key);

    // The database file ("" for an in-memory store).
    const std::filesystem::path& Path() const { return m_path; }
    // True while a database is open and every write so far reached it.
    bool IsPersistent() const { return m_db != nullptr && m_pending.empty(); }
    // Number of keys (in memory, which is the truth for reads).
    std::size_t Size() const { return m_values.size(); }

private:
    using Value = std::variant<int, std::string>;
    PersistentStore() = default;

    bool OpenDatabase(const std::filesystem::path& path, std::string& whyCorrupt, bool& corrupt);
    bool Prepare();
    void LoadAll();
    void LoadRows(sqlite3* db);
    // Fills memory from a file that cannot be opened for writing.
    void LoadReadOnly(const std::filesystem::path& path);
    void CloseDatabase();
    // Writes every pending change (normally just the one just made) in one
    // transaction; logs the first failure of a run of failures.
    void Flush();
    bool WriteOne(const std::string& key, const std::optional<Value>& value);

    std::filesystem::path m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;

    std::map<std::string, Value, std::less<>> m_values;
    // Changes not yet on disk: a value to write, or none for a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> m_pending;
    bool m_failureLogged = false;
};

} // namespace bl

#pragma once
// The persistent key-value store behind the player profile: int and string values
// by key, kept in one SQLite database (table `prefs`, inspectable with the sqlite3
// tool). Every Set outside a Transaction is one committed write. The database runs
// in WAL mode with synchronous=NORMAL: a write that has returned survives a crash
// or kill of the process; a power cut may lose the last writes but never corrupts
// the file.
//
// All values are also held in memory, so reads never touch the disk. When the disk
// refuses a write (read-only directory, disk full, locked file) the failure is
// logged once, the value stays in memory (reads see it) and the store keeps trying:
// the next write that succeeds also writes everything that failed before.
//
// Changes that belong together (a purchase: the skin, the price, the count) go in
// one Transaction: they reach the disk in one SQLite transaction or not at all, so
// a crash or kill between them can never leave half of them written.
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

    // A scope whose changes are written together. Sets, Deletes and reads inside it
    // work on the pending values at once (a read sees what the scope wrote); nothing
    // is written to the database until the outermost scope commits, then all of it
    // in one SQLite transaction. A scope opened while another is open on the same
    // store joins it: its Commit only ends the scope, and its rollback (or leaving it
    // without Commit) rolls the whole outer transaction back when that one ends.
    //
    // A rolled back transaction restores the store's values and is logged; values
    // cached outside the store (in bound profile values) are not told, so callers
    // check what they need before their first write. A commit the disk refuses is
    // logged, rolled back in the database and kept in memory like any refused write
    // (see above): the next successful write takes all of it, still as one
    // transaction. The store must outlive its scopes.
    class Transaction {
    public:
        explicit Transaction(PersistentStore& store = Current());
        // Leaving a scope without Commit or Rollback rolls it back (logged).
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // Ends the scope keeping its changes. The outermost scope writes them: true
        // when they are on disk now (or the store is memory only), false when the
        // disk refused them (kept, written later) or a scope inside rolled back. A
        // scope inside another: true unless the transaction is to be rolled back.
        bool Commit();
        // Ends the scope undoing its changes (the whole transaction's, see above).
        void Rollback();

    private:
        PersistentStore* m_store;
        bool m_ended = false;
    };

    // True while a Transaction scope is open.
    bool InTransaction() const { return m_txDepth > 0; }

    // The database file ("" for an in-memory store).
    const std::filesystem::path& Path() const { return m_path; }
    // True while a database is open and every write so far reached it.
    bool IsPersistent() const { return m_db != nullptr && m_pending.empty(); }
    // Number of keys (in memory, which is the truth for reads).
    std::size_t Size() const { return m_values.size(); }

private:
    using Value = std::variant<int, std::string>;
    PersistentStore() = default;

    // What a key held before the open transaction first changed it.
    struct Undo {
        std::optional<Value> value;                  // none: absent
        std::optional<std::optional<Value>> pending; // none: no pending change
    };
    void Assign(std::string_view key, std::optional<Value> value);
    void BeginScope();
    // Ends one scope; the outermost writes (keep) or restores (!keep) everything.
    bool EndScope(bool keep, const char* why);
    void RestoreUndo();

    bool OpenDatabase(const std::filesystem::path& path, std::string& whyCorrupt, bool& corrupt);
    bool Prepare();
    void LoadAll();
    void LoadRows(sqlite3* db);
    // Fills memory from a file that cannot be opened for writing.
    void LoadReadOnly(const std::filesystem::path& path);
    void CloseDatabase();
    // Writes every pending change (normally just the one just made, or the changes
    // of a transaction) in one SQLite transaction; logs the first failure of a run
    // of failures. The only place a write reaches the disk: true when it did.
    bool Flush();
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

    int m_txDepth = 0;
    bool m_txDoomed = false; // a scope rolled back: the whole transaction will
    std::string m_txWhy;     // why, for the log
    std::map<std::string, Undo, std::less<>> m_undo;
};

} // namespace bl

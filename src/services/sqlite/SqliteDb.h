#pragma once
// One connection to the profile database, and its prepared statements, for the
// services that keep tables there (remote config, the analytics queue). Each
// service opens its own connection; errors are logged with the service's tag and
// the file. Values only ever reach SQL through bound parameters.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace bl::svc {

// A prepared statement, finalized when it goes. Text bound with Bind must outlive
// the statement's next Step (it is not copied).
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql, const char* tag);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when the statement could not be prepared (logged).
    explicit operator bool() const { return m_stmt != nullptr; }

    // Parameters are numbered from 1, as in "?1".
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, std::int64_t value);

    // One step: true while it yields a row / when it has run to the end.
    bool StepRow();
    bool StepDone();
    // Whether the last step ran to the end (rather than failing), for row loops.
    bool Done() const { return m_done; }
    // Rewinds the statement so it can run again (bind the new values after).
    void Reset();

    std::int64_t Int64(int column) const;
    std::string Text(int column) const;

private:
    bool Step(int want);
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
};

class SqliteDb {
public:
    enum class Mode { ReadWrite, ReadOnly };

    // `tag` starts every log line ("analytics", "remoteconfig").
    explicit SqliteDb(const char* tag) : m_tag(tag) {}
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // ReadWrite creates the file if needed and switches it to the build's journal
    // (JournalMode.h) with commits told to the engine's hook; ReadOnly never
    // creates or changes anything. False, logged, when the file cannot be used.
    bool Open(const std::filesystem::path& file, Mode mode = Mode::ReadWrite);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }

    // Runs fixed SQL (schema, pragmas, BEGIN/COMMIT); never for values.
    bool Exec(const char* sql) const;
    SqliteStatement Prepare(const char* sql) const { return SqliteStatement(m_db, sql, m_tag); }

    std::int64_t LastInsertId() const;
    int Changes() const;
    const char* ErrorMessage() const;
    const std::string& File() const { return m_file; }
    const char* Tag() const { return m_tag; }

private:
    const char* m_tag;
    sqlite3* m_db = nullptr;
    std::string m_file;
};

} // namespace bl::svc

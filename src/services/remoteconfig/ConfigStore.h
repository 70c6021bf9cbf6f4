#pragma once
// Keeps fetched and activated remote values, and the fetch bookkeeping, in tables
// of the profile database so a later start that cannot reach the source still has
// the last activated values. Own connection; prepared statements only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "services/sqlite/SqliteDb.h"

namespace bl::svc {

class ConfigStore {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    ConfigStore() = default;
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // Opens (creating if needed) the tables; false, logged, when the file cannot
    // be used. The client then runs from memory only.
    bool Open(const std::filesystem::path& file);
    bool IsOpen() const { return m_db.IsOpen(); }

    // Replaces one layer ("fetched" or "active") in one transaction.
    bool SaveLayer(const char* layer, const Values& values);
    Values LoadLayer(const char* layer) const;

    bool SaveMeta(const char* name, std::int64_t value);
    std::int64_t LoadMeta(const char* name, std::int64_t fallback) const;

private:
    SqliteDb m_db{"remoteconfig"};
};

} // namespace bl::svc

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTargets.h"
#include "game/core/SkinManager.h"

namespace fuzz {

int SkinTable(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    // Files are not looked up: the fuzzer explores the document, not the disk.
    const std::vector<CarSkinInfo> rows = SkinManager::ParseTable(text, "Table/skin.0.json", errors, false);
    // Kept rows are the valid ones: their ids are unique, and every fault was named.
    std::set<int> ids;
    for (const CarSkinInfo& row : rows)
        if (!ids.insert(row.SkinId).second) std::abort();
    for (const std::string& e : errors)
        if (e.find("Table/skin.0.json") == std::string::npos) std::abort();
    return 0;
}

} // namespace fuzz

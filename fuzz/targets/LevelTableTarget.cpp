/*
 * Writes the input to a table file in the scratch folder and lets the engine's readers and the
 * game's own table load it by resource path. A table the game accepts is then queried with
 * ordinary and extreme level numbers.
 */
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FuzzTargets.h"
#include "engine/content/LevelValidator.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/Resources.h"
#include "game/core/LevelData.h"

namespace fuzz {

int LevelTable(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path assets = [] {
        fs::path a = fs::path(ScratchDir()) / "table-assets";
        fs::create_directories(a / "Table");
        bl::Log::SetMinLevel(bl::LogLevel::Error);
        return a;
    }();
    bl::Paths::SetAssetRoot(assets);
    // The resource path is the same for each input, so a cached table must not answer for the new
    // file.
    bl::Resources::ClearCache();
    std::ofstream(assets / "Table" / "Fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    std::vector<bl::LevelTableRow> rows;
    (void)bl::ReadLevelTable("Table/Fuzz", rows);
    (void)bl::ValidateLevelTable("Table/Fuzz");

    GameTable::LevelTable_LevelDatas table;
    if (GameTable::LevelTable_LevelDatas::Load("Table/Fuzz", table).Ok()) {
        if (table.LevelDatas.empty()) std::abort(); // a loaded table always has a row
        // `IndexOf` has to give a valid row for levels the table lacks too, as `RowOf` is called
        // with the same numbers.
        for (int level : {INT_MIN, -1, 0, 1, 2, 7, 1000, INT_MAX}) {
            const int i = table.IndexOf(level);
            if (i < 0 || i >= static_cast<int>(table.LevelDatas.size())) std::abort();
            (void)table.RowOf(level);
            (void)GameTable::LevelTemplatePath(table.RowOf(level).Num);
        }
    }
    return 0;
}

} // namespace fuzz

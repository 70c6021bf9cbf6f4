#include "game/core/LevelData.h"

#include "engine/content/LevelValidator.h"

namespace GameTable {

int LevelTable_LevelDatas::IndexOf(int level) const {
    const int count = static_cast<int>(LevelDatas.size());
    // Level numbers start at 1; a remainder that comes out negative (level 0 or
    // below, never produced by the game) still lands inside the table.
    // Wide arithmetic: level - 1 overflows an int at the lowest level number.
    const long long index = (static_cast<long long>(level) - 1) % count;
    return static_cast<int>(index < 0 ? index + count : index);
}

bl::LoadResult LevelTable_LevelDatas::Load(const std::string& resourcePath, LevelTable_LevelDatas& out) {
    std::vector<bl::LevelTableRow> rows;
    bl::LoadResult result = bl::ReadLevelTable(resourcePath, rows);
    out.LevelDatas.clear();
    if (!result.Ok()) return result;
    out.LevelDatas.reserve(rows.size());
    for (const auto& r : rows)
        out.LevelDatas.push_back({r.LevelID, r.World, r.Num, r.RewardCarSkin});
    return result;
}

std::string LevelTemplatePath(int num) {
    return bl::LevelTemplatePath(num);
}

} // namespace GameTable

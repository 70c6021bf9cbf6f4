#pragma once
// The level table: level numbers map to a world scene, a level object template and
// the skin offered after the level. The row of level n is row (n - 1) mod count.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/LoadContext.h"

namespace GameTable {

struct LevelData {
    int LevelID = 0;
    std::string World;
    int Num = 0;
    int RewardCarSkin = 0;
};

struct LevelTable_LevelDatas {
    std::vector<LevelData> LevelDatas;

    // Row index of level number `level` (counted from 1); the table repeats.
    int IndexOf(int level) const;
    const LevelData& RowOf(int level) const { return LevelDatas[IndexOf(level)]; }

    // Reads "Table/LevelTable_LevelDatas_a"-style documents: {"LevelDatas": [rows]}.
    // An empty table is an error naming the file.
    static bl::LoadResult Load(const std::string& resourcePath, LevelTable_LevelDatas& out);
};

inline constexpr const char* kLevelTablePath = "Table/LevelTable_LevelDatas_a";

// "Level/Level_{0:D3}": template number 7 gives "Level/Level_007", 1234 "Level/Level_1234".
std::string LevelTemplatePath(int num);

} // namespace GameTable

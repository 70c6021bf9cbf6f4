#pragma once
// Checks level content before it ships: the world scenes, the level templates and
// the level table. Errors name the file, the JSON path and the element at fault.
// The checks read the files themselves (no objects are built), so they run in a
// tool or a test without an engine.
//
// A level template needs: a "StartPos" object, a finish object "EndPoint" with a
// trigger collider, splines with at least two points, mesh colliders with triangles.
// A world scene needs: a fall zone (a FallZone object with a trigger collider),
// splines with at least two points and mesh colliders with triangles.
#include <string>
#include <vector>

#include "engine/scene/LoadContext.h"

namespace bl {

// `templatePath` as for Resources::Load<Template>, e.g. "Level/Level_001".
LoadResult ValidateLevel(const std::string& templatePath);
// `sceneName` as for SceneManager, e.g. "World_01" (assets/scenes/World_01.json).
LoadResult ValidateWorld(const std::string& sceneName);

// One row of the level table (the game's LevelData).
struct LevelTableRow {
    int LevelID = 0;
    std::string World;
    int Num = 0;
    int RewardCarSkin = 0;
};

// Reads a level table ("Table/LevelTable_LevelDatas_a"): {"LevelDatas": [rows]}.
// An empty table is an error: the game divides by its row count.
LoadResult ReadLevelTable(const std::string& tablePath, std::vector<LevelTableRow>& rows);
// "Level/Level_{0:D3}" for a template number.
std::string LevelTemplatePath(int num);
// Every row's world and level template, each checked once.
LoadResult ValidateLevelTable(const std::string& tablePath);

} // namespace bl

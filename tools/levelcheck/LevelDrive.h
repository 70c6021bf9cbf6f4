#pragma once
// Drives levels of the table with the autopilot, in process, on the game's real
// "Main" scene and a throwaway profile, and reports each level: completed or not,
// game time, resets, collisions and falls.
#include <functional>
#include <string>
#include <vector>

#include "LevelMap.h"

struct LevelDriveResult {
    int Level = 0;
    bool Completed = false;
    int Attempts = 0;   // attempts used (a failed attempt is retried up to the limit)
    double Seconds = 0; // game time of the last attempt, from the stage being ready to its end
    int Resets = 0;     // the player's resets in the last attempt
    int Collisions = 0; // hits the bus took (as the bus counts them) over all attempts
    int Falls = 0;      // attempts lost to a fall
    std::string Note;   // why a level could not be played ("" when it could)
    LevelMap Map;       // with LevelDriveOptions::Maps: the level as it stood and what was driven
};

struct LevelDriveOptions {
    std::vector<int> Levels;     // level numbers to drive, in order
    int MaxAttempts = 2;         // per level
    double AttemptSeconds = 240; // game time before an attempt is given up
    bool Maps = false;           // capture each level's map (LevelDriveResult::Map)
    // Called as each level is done (index from 0), before the next one is loaded.
    std::function<void(const LevelDriveResult&, size_t index, size_t count)> OnLevel;
};

// Needs the components registered; creates and destroys its own engine.
std::vector<LevelDriveResult> DriveLevels(const LevelDriveOptions& options);

// One line for a level as it is done: "[3/30] level 3: ok, 28.4 s, 1 attempt, 2 collisions, 0 falls".
std::string FormatDriveProgress(const LevelDriveResult& result, size_t index, size_t count);
// The caption of a level's map: "completed in 28.4 s, 1 attempt, 2 collisions, 0 falls".
std::string FormatDriveOutcome(const LevelDriveResult& result);

// The results as a fixed-width table, one row per level.
std::string FormatDriveTable(const std::vector<LevelDriveResult>& results);

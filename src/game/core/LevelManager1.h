#pragma once
// The level service of the registry. It holds no data: levels come from the level
// table that the game controller reads.
class LevelManager1 {
public:
    LevelManager1() = default;
    void Init() {}
};

#pragma once
// The game controller's small enums, shared by the driving and screen code.

enum class GameState { Hall = 0, Gaming = 1, Result = 2 };

enum class BusView { Default = 0, Cab = 1 };

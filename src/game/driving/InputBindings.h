#pragma once
// Which keys and game-controller inputs work the on-screen controls, read from the
// "input" settings group (assets/settings/input.json, overridable by the user's
// file of the same name). A bad entry is reported with the file and the field and
// left out; an action whose every entry is bad keeps its built-in binding.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Gamepad.h"

struct InputBindings {
    // SteerGently is held together with a turn (key, d-pad or stick): the wheel then
    // turns only GentleTurnLock of the way, and holds there while the keys are held.
    enum Action { Drive, SteerLeft, SteerRight, Gear, Pause, Confirm, SteerGently, ActionCount };
    // Field names in the file, by Action.
    static constexpr std::array<std::string_view, ActionCount> ActionNames{
        "drive", "steer_left", "steer_right", "gear", "pause", "confirm", "steer_gently"};

    std::array<std::vector<std::int32_t>, ActionCount> Keys;
    std::array<std::vector<bl::PadButton>, ActionCount> PadButtons;
    // Pad axes that work an action when pushed past TriggerThreshold (triggers on drive).
    std::array<std::vector<bl::PadAxis>, ActionCount> PadAxes;
    // The stick axis that steers, in proportion to how far it is pushed.
    bl::PadAxis SteerAxis = bl::PadAxis::LeftX;
    bool HasSteerAxis = true;
    float PadDeadZone = 0.2f;
    float TriggerThreshold = 0.3f;
    // How fast the keys (and a fully pushed stick) turn the wheel, in wheel degrees
    // per second of game time: one turn of the hand around the hub per second, an
    // unhurried finger on a phone. Full lock (270 degrees) is 0.75 s away.
    float TurnRateDegreesPerSecond = 360;
    // How far a turn asks the wheel to go while SteerGently is held, as a share of
    // full lock: a steady bend of the road, without tapping the keys.
    float GentleTurnLock = 0.35f;

    // The bindings of the shipped input.json.
    static InputBindings Defaults();
    // Reads a settings document; each problem is appended to errors as
    // "<file>: <field>: <what is wrong>", and that field keeps its default.
    static InputBindings FromJson(const nlohmann::json& doc, std::string_view file,
                                  std::vector<std::string>& errors);
    // The "input" settings group; problems are logged as errors.
    static InputBindings Load();

    bool KeyBound(Action action, std::int32_t keycode) const;
};

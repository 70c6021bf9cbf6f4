#pragma once
// Game-controller buttons and axes by SDL's game-controller values (the standard
// layout: A at the bottom of the face buttons, Start on the right of the centre),
// and the names bindings files use for them and for keys.
#include <cstdint>
#include <string_view>

#include <SDL_gamecontroller.h>

namespace bl {

enum class PadButton : int {
    A = SDL_CONTROLLER_BUTTON_A,
    B = SDL_CONTROLLER_BUTTON_B,
    X = SDL_CONTROLLER_BUTTON_X,
    Y = SDL_CONTROLLER_BUTTON_Y,
    Back = SDL_CONTROLLER_BUTTON_BACK,
    Guide = SDL_CONTROLLER_BUTTON_GUIDE,
    Start = SDL_CONTROLLER_BUTTON_START,
    LeftStick = SDL_CONTROLLER_BUTTON_LEFTSTICK,
    RightStick = SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    LeftShoulder = SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    RightShoulder = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    DpadUp = SDL_CONTROLLER_BUTTON_DPAD_UP,
    DpadDown = SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    DpadLeft = SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    DpadRight = SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
    Count = SDL_CONTROLLER_BUTTON_MAX
};

// Sticks are -1..1 (x right, y down, as SDL reports them); triggers 0..1.
enum class PadAxis : int {
    LeftX = SDL_CONTROLLER_AXIS_LEFTX,
    LeftY = SDL_CONTROLLER_AXIS_LEFTY,
    RightX = SDL_CONTROLLER_AXIS_RIGHTX,
    RightY = SDL_CONTROLLER_AXIS_RIGHTY,
    TriggerLeft = SDL_CONTROLLER_AXIS_TRIGGERLEFT,
    TriggerRight = SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
    Count = SDL_CONTROLLER_AXIS_MAX
};

// Names as SDL spells them ("Up", "W", "Return", "Escape", "Keypad Enter"; pad
// "a", "start", "dpleft"; axes "leftx", "righttrigger"), case-insensitive.
// False when the name means nothing (the out value is untouched). They read
// SDL's tables only, so they work before (and without) SDL_Init.
bool KeyFromName(std::string_view name, std::int32_t& keycode);
bool PadButtonFromName(std::string_view name, PadButton& button);
bool PadAxisFromName(std::string_view name, PadAxis& axis);

} // namespace bl

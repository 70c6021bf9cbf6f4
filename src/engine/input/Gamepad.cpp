/*
 * Turns key, pad button and pad axis names into SDL values. Each lookup copies the name into a
 * terminated stack buffer, asks SDL, and writes the out value only when SDL knows the name.
 */
#include "engine/input/Gamepad.h"

#include <array>

#include <SDL_keyboard.h>

namespace bl {
namespace {

// SDL wants a terminated string; binding names are short, longer ones are no name.
bool Terminated(std::string_view name, std::array<char, 64>& out) {
    // The terminator takes one of the 64 bytes, so names of up to 63 characters pass.
    if (name.empty() || name.size() >= out.size()) return false;
    name.copy(out.data(), name.size());
    out[name.size()] = '\0';
    return true;
}

} // namespace

bool KeyFromName(std::string_view name, std::int32_t& keycode) {
    std::array<char, 64> buf{};
    if (!Terminated(name, buf)) return false;
    const SDL_Keycode k = SDL_GetKeyFromName(buf.data());
    if (k == SDLK_UNKNOWN) return false;
    keycode = k;
    return true;
}

bool PadButtonFromName(std::string_view name, PadButton& button) {
    std::array<char, 64> buf{};
    if (!Terminated(name, buf)) return false;
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(buf.data());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    // The plain cast works because PadButton takes its values from SDL's own enum, as PadAxis does
    // below.
    button = static_cast<PadButton>(b);
    return true;
}

bool PadAxisFromName(std::string_view name, PadAxis& axis) {
    std::array<char, 64> buf{};
    if (!Terminated(name, buf)) return false;
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(buf.data());
    if (a == SDL_CONTROLLER_AXIS_INVALID) return false;
    axis = static_cast<PadAxis>(a);
    return true;
}

} // namespace bl

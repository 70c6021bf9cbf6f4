/*
 * Answers questions about the machine from one process-wide state: the chosen preset, the size the
 * window reported, measured insets and the bottom reserve. Reported sizes and insets take
 * precedence over the preset's, and the layout area is built in steps, from screen size to safe
 * area to the cut for the reserve. The rest goes to SDL or the environment: links are filtered
 * before they are opened, rumble goes to a game controller, and the country comes from locale
 * settings.
 */
#include "engine/platform/Device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace bl {
namespace {

struct DeviceState {
    size_t preset = 0;
    int screenW = 0; // 0 = no window yet, use the preset
    int screenH = 0;
    int bottomReserve = 0;
    std::string lastUrl;
    int vibrations = 0;
    bool reported = false; // insets measured by the platform replace the preset's
    int insetL = 0, insetT = 0, insetR = 0, insetB = 0;
};

DeviceState& State() {
    static DeviceState s;
    return s;
}

} // namespace

const std::vector<DevicePreset>& Device::Presets() {
    // The notch preset is a landscape phone with the sensor housing on one side; the
    // rounded corners take the same inset on the other, so both sides are inset.
    static const std::vector<DevicePreset> presets = {
        {"desktop", "Desktop", 1280, 720, 0, 0, 0, 0},
        {"phone", "Phone", 1920, 1080, 0, 0, 0, 0},
        {"phone-notch", "iPhone10,3", 2436, 1125, 132, 132, 0, 63},
        {"tablet", "iPad7,5", 2048, 1536, 0, 0, 0, 0},
    };
    return presets;
}

const DevicePreset* Device::FindPreset(std::string_view name) {
    for (const auto& p : Presets())
        if (p.Name == name) return &p;
    return nullptr;
}

bool Device::SelectPreset(std::string_view name) {
    const auto& presets = Presets();
    for (size_t i = 0; i < presets.size(); ++i) {
        if (presets[i].Name == name) {
            // Only the index is kept, and it comes from this loop, so CurrentPreset can index the
            // list without a bounds check.
            State().preset = i;
            return true;
        }
    }
    return false;
}

const DevicePreset& Device::CurrentPreset() {
    return Presets()[State().preset];
}

std::string Device::Platform() {
    const char* p = SDL_GetPlatform();
    return p ? p : "Linux";
}

std::string Device::Model() {
    return CurrentPreset().Model;
}

int Device::ScreenWidth() {
    return State().screenW > 0 ? State().screenW : CurrentPreset().ScreenWidth;
}
int Device::ScreenHeight() {
    return State().screenH > 0 ? State().screenH : CurrentPreset().ScreenHeight;
}

void Device::SetScreenSize(int widthPx, int heightPx) {
    State().screenW = widthPx;
    State().screenH = heightPx;
}

void Device::SetReportedInsets(int leftPx, int topPx, int rightPx, int bottomPx) {
    DeviceState& s = State();
    s.reported = true;
    s.insetL = std::max(0, leftPx);
    s.insetT = std::max(0, topPx);
    s.insetR = std::max(0, rightPx);
    s.insetB = std::max(0, bottomPx);
}

void Device::ClearReportedInsets() {
    State().reported = false;
}

PixelRect Device::SafeArea() {
    const DevicePreset& p = CurrentPreset();
    const int w = ScreenWidth();
    const int h = ScreenHeight();
    if (const DeviceState& s = State(); s.reported) {
        // Left and top are capped at the screen size so the origin stays within it, and the sizes
        // stop at 0 when the insets overlap.
        const int l = std::min(s.insetL, w), t = std::min(s.insetT, h);
        return PixelRect{l, t, std::max(0, w - l - s.insetR), std::max(0, h - t - s.insetB)};
    }
    // Insets are authored at the preset's size; keep them proportional when the
    // window is smaller (a phone preset in a small desktop window).
    const double sx = p.ScreenWidth > 0 ? double(w) / p.ScreenWidth : 1.0;
    // A phone-notch preset in a 1218x562 window gives sx = 0.5, so the 132-pixel sides become 66;
    // sy is about 0.4996, so the bottom 63 becomes 31, and the area is 1086x531 at (66, 0).
    const double sy = p.ScreenHeight > 0 ? double(h) / p.ScreenHeight : 1.0;
    const int l = int(std::lround(p.InsetLeft * sx));
    const int r = int(std::lround(p.InsetRight * sx));
    const int t = int(std::lround(p.InsetTop * sy));
    const int b = int(std::lround(p.InsetBottom * sy));
    return PixelRect{l, t, std::max(0, w - l - r), std::max(0, h - t - b)};
}

void Device::SetBottomReserve(int heightPx) {
    State().bottomReserve = std::max(0, heightPx);
}

int Device::BottomReserve() {
    return State().bottomReserve;
}

PixelRect Device::LayoutArea() {
    PixelRect area = SafeArea();
    const int screenH = ScreenHeight();
    const int reservedTop = std::min(screenH, screenH - State().bottomReserve);
    // The safe area's bottom edge, y-down; a reserve that reaches higher cuts it.
    const int bottom = area.Y + area.Height;
    // At 2436x1125 the notch preset's safe area ends at y = 1062. A reserve of 50 starts at 1075
    // and changes nothing; one of 100 starts at 1025 and cuts the height to 1025.
    if (reservedTop < bottom) area.Height = std::max(0, reservedTop - area.Y);
    return area;
}

bool Device::OpenURL(std::string_view url) {
    // Recorded before the checks, so refused links show up too; the copy also supplies the
    // null-terminated text SDL_OpenURL needs.
    State().lastUrl = std::string(url);
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    // Only web and mail links: a file:// or custom-scheme URL from remote content
    // must not start local programs.
    if (!(startsWith("https://") || startsWith("http://") || startsWith("mailto:"))) {
        Log::Warnf("OpenURL refused (scheme not allowed): {}", url);
        return false;
    }
    for (char c : url) {
        // Compared as unsigned, so UTF-8 bytes from 0x80 up are not mistaken for control
        // characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            Log::Warn("OpenURL refused (control character in URL)");
            return false;
        }
    }
    const char* noOpen = std::getenv("BUSLINE_NO_OPEN_URL");
    // Tested after the checks, so a refused link still returns false in this mode.
    if (noOpen && noOpen[0] == '1') return true;
    if (SDL_OpenURL(State().lastUrl.c_str()) != 0) {
        Log::Warnf("OpenURL failed: {}", SDL_GetError());
        return false;
    }
    return true;
}

const std::string& Device::LastOpenedURL() {
    return State().lastUrl;
}

bool Device::Vibrate(int ms) {
    // Counted before the early returns, so calls that rumble nothing are included.
    ++State().vibrations;
    if (ms <= 0) return false;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return false;
    // Kept open between calls: closing right away would cancel the rumble on some
    // drivers. Reopened when the pad was unplugged.
    static SDL_GameController* pad = nullptr;
    // SDL counts opens of the same controller, so closing this handle leaves one held by the event
    // pump usable.
    if (pad && !SDL_GameControllerGetAttached(pad)) {
        SDL_GameControllerClose(pad);
        pad = nullptr;
    }
    for (int i = 0; !pad && i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
    if (!pad) return false;
    return SDL_GameControllerRumble(pad, 0xC000, 0xC000, Uint32(ms)) == 0;
}

int Device::VibrationCount() {
    return State().vibrations;
}

std::string Device::CountryFromLocaleString(std::string_view locale) {
    // language[_TERRITORY][.codeset][@modifier]
    const size_t us = locale.find_first_of("_-");
    // C.UTF-8 also matches, at the dash, but leaves only 8 and fails the length check below.
    if (us == std::string_view::npos) return "";
    std::string_view rest = locale.substr(us + 1);
    const size_t end = rest.find_first_of(".@");
    rest = rest.substr(0, end);
    if (rest.size() != 2) return "";
    std::string out;
    for (char c : rest) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return "";
        out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Device::CountryCode() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string found;
        // SDL lists locales in order of preference and ends the list with a null language, so the
        // first usable country wins.
        for (SDL_Locale* l = locales; l->language; ++l) {
            if (l->country && std::strlen(l->country) == 2) {
                // The made-up language prefix lets the same parser check the letters and raise
                // their case.
                found = CountryFromLocaleString(std::string("xx_") + l->country);
                if (!found.empty()) break;
            }
        }
        SDL_free(locales);
        if (!found.empty()) return found;
    }
    // LC_ALL overrides the other two, as in POSIX; a value without a country, such as C, falls
    // through to the next variable.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string c = CountryFromLocaleString(v);
            if (!c.empty()) return c;
        }
    }
    return "";
}

} // namespace bl

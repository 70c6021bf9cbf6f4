#pragma once
// What the game may ask about the machine it runs on: platform, model, screen size,
// safe area, URL opening, vibration and the user's country. On desktop the screen
// is the window's drawable; a device preset (--device NAME) pretends to be a phone
// or tablet so safe areas and aspect ratios can be exercised without one.
#include <string>
#include <string_view>
#include <vector>

namespace bl {

// Integer rectangle in pixels; origin top-left, y down (SDL's window convention).
struct PixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct DevicePreset {
    std::string Name;
    std::string Model;
    int ScreenWidth = 0;  // pixels, landscape
    int ScreenHeight = 0; // pixels, landscape
    // Safe-area insets in pixels at the preset's native size; scaled when the
    // window's drawable differs from it.
    int InsetLeft = 0;
    int InsetRight = 0;
    int InsetTop = 0;
    int InsetBottom = 0;
};

class Device {
public:
    // Known presets: "desktop" (default), "phone", "phone-notch", "tablet".
    static const std::vector<DevicePreset>& Presets();
    static const DevicePreset* FindPreset(std::string_view name);
    // Selects a preset; false (and nothing changes) for an unknown name.
    static bool SelectPreset(std::string_view name);
    static const DevicePreset& CurrentPreset();

    // "Linux" on this build; the game's iOS/Android branches compare against it.
    static std::string Platform();
    // Device-model text ("iPad7,5" for the tablet preset, "Desktop" otherwise).
    static std::string Model();
    // Screen size in pixels: the window's drawable size once a window is open,
    // else the preset's size.
    static int ScreenWidth();
    static int ScreenHeight();
    // The part of the screen not covered by notches/rounded corners, in pixels,
    // origin top-left.
    static PixelRect SafeArea();
    // The window reports its drawable size here (on open and on every resize).
    static void SetScreenSize(int widthPx, int heightPx);
    // Safe-area insets the platform measured on the real screen (a notched phone's
    // browser), in drawable pixels; while set they replace the preset's, unscaled.
    // Negative values count as 0.
    static void SetReportedInsets(int leftPx, int topPx, int rightPx, int bottomPx);
    static void ClearReportedInsets();

    // A strip along the bottom edge of the screen, in pixels, that something drawn
    // over the game covers (a banner ad). Interfaces lay out above it as they do
    // inside the safe area; 0 gives the space back.
    static void SetBottomReserve(int heightPx);
    static int BottomReserve();
    // Where full-screen interfaces lay out: the safe area with its bottom edge raised
    // to clear the bottom reserve (a reserve inside the bottom inset changes nothing).
    // Origin top-left, pixels.
    static PixelRect LayoutArea();

    // Opens a URL with the desktop's handler (SDL_OpenURL; never through a shell).
    // Only http, https and mailto URLs are accepted. False when refused or failed.
    static bool OpenURL(std::string_view url);
    // The last URL handed to OpenURL (accepted or not); tests and the headless
    // harness read it. Setting BUSLINE_NO_OPEN_URL=1 records without opening.
    static const std::string& LastOpenedURL();

    // Rumbles the first connected game controller for ms milliseconds; a no-op
    // without one. Returns true when a controller accepted the rumble.
    static bool Vibrate(int ms);
    static int VibrationCount(); // number of Vibrate calls, for tests

    // Two-letter country code of the user's locale, upper case ("US"); "" when unknown.
    static std::string CountryCode();
    // The LANG-style parsing behind the fallback: "en_US.UTF-8" -> "US", "C" -> "".
    static std::string CountryFromLocaleString(std::string_view locale);
};

} // namespace bl

#pragma once
// A short message near the top of the window, under the row of buttons there
// ("Saved", "No video available"), clear of the thumbs' controls at the bottom,
// in the style of a phone's toast: a rounded dark pill with white text that fades
// in, stays for about two seconds and fades out. A new toast replaces the one on
// screen. It never takes a press: taps go through to whatever lies beneath.
//
// The toast draws on a screen-space canvas of its own, above every other canvas,
// created on first use in the scene that survives loads and kept inside the
// device's safe area. Timing runs on unscaled time, so a paused game (time scale 0,
// as the settings screen does) still sees its toast go away. Headless runs lay it
// out and time it the same; only the drawing is skipped.
//
// Main thread only; needs a current engine (without one, Show logs and does nothing).
#include <string_view>

namespace bl {
class CanvasGroup;
class GameObject;
class Image;
class Text;
} // namespace bl

namespace bl::svc {

class Toast {
public:
    // Above every game canvas and above the ad overlay.
    static constexpr int SortingOrder = 32000;
    // Seconds from the start of the fade-in to the end of the fade-out.
    static constexpr float Duration = 2.0f;
    static constexpr float FadeIn = 0.2f;
    static constexpr float FadeOut = 0.3f;

    static void Show(std::string_view text);
    // Takes the current toast off screen at once.
    static void Hide();

    static bool IsShowing();
    // The text of the toast on screen (empty when none).
    static std::string_view CurrentText();

    // The parts, for tests and screenshots; null before the first Show (or after the
    // engine that held them went away).
    static GameObject* CanvasObject();
    static GameObject* Pill();
    static Image* Background();
    static Text* Label();
    static CanvasGroup* Group();
};

} // namespace bl::svc

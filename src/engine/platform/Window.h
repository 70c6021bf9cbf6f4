#pragma once
// The game's one window with its OpenGL ES 3.0 context (SDL2). Works with SDL's
// "offscreen" video driver (EGL + Mesa), so screenshots need no X server.
#include <string>
#include <string_view>

#include "engine/platform/WindowMemory.h"

struct SDL_Window;

namespace bl {

// Exit status of the app when no window/GL context can be had; the message tells
// the user to run headless instead.
inline constexpr int kExitNoDisplay = 2;

struct WindowConfig {
    std::string Title = "Busline";
    // Window size in screen coordinates; 0 = the device preset's size (1280x720 on
    // desktop).
    int Width = 0;
    int Height = 0;
    // Where the window's top-left corner goes (screen coordinates); centred when
    // there is no position. A position no display shows is moved onto one.
    bool HasPosition = false;
    int X = 0;
    int Y = 0;
    bool Resizable = true;
    bool Fullscreen = false;
    bool HighDpi = true;
    bool VSync = true;
    // Samples for the multisampled scene buffer the renderer may create (0 = off).
    int Msaa = 4;
    std::string DevicePreset = "desktop";
};

// "1280x720" -> 1280, 720. False (outputs untouched) unless both are in 1..16384.
bool ParseWindowSize(std::string_view text, int& width, int& height);

// Shrinks `width` x `height` to the largest size of the same shape that fits in
// `maxWidth` x `maxHeight` (a device preset bigger than the monitor keeps its
// aspect ratio, so its layout is the device's); never enlarges, never below 1.
void FitSizeWithin(int& width, int& height, int maxWidth, int maxHeight);

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window and a GLES 3.0 context and makes it current. On failure
    // returns false and Error() says why (the context is torn down again).
    bool Open(const WindowConfig& config);
    void Close();
    bool IsOpen() const { return m_window != nullptr; }
    const std::string& Error() const { return m_error; }

    // Prints the open failure with the "--headless" hint to stderr and returns
    // kExitNoDisplay for the app to exit with.
    int ReportOpenFailure() const;

    void SwapBuffers();
    void ToggleFullscreen();
    bool IsFullscreen() const { return m_fullscreen; }

    // Size in screen coordinates (what the window manager calls its size).
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Size in pixels of the GL drawable (larger than Width/Height on high-DPI).
    int DrawableWidth() const { return m_drawableW; }
    int DrawableHeight() const { return m_drawableH; }
    // Drawable pixels per screen coordinate (1 unless high-DPI).
    float PixelScaleX() const { return m_width > 0 ? float(m_drawableW) / float(m_width) : 1.f; }
    float PixelScaleY() const { return m_height > 0 ? float(m_drawableH) / float(m_height) : 1.f; }
    int MsaaSamples() const { return m_msaa; }

    // Set by the event pump when the user closes the window; the main loop reads it.
    bool QuitRequested() const { return m_quit; }
    void RequestQuit() { m_quit = true; }

    // Re-reads sizes from SDL (the event pump calls it on resize) and tells Device.
    void RefreshSize();

    // The placement to remember: the windowed size and position (kept from before
    // while fullscreen, maximised or minimised) and whether it is fullscreen now.
    WindowState Placement();

    SDL_Window* Native() const { return m_window; }
    unsigned WindowId() const { return m_windowId; }

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    unsigned m_windowId = 0;
    std::string m_error;
    int m_width = 0;
    int m_height = 0;
    int m_drawableW = 0;
    int m_drawableH = 0;
    int m_msaa = 0;
    bool m_fullscreen = false;
    WindowState m_windowed;
    bool m_quit = false;
    bool m_ownsVideo = false;
};

} // namespace bl

/*
 * Opens and closes an SDL window with an OpenGL ES 3.0 context and keeps its size and placement.
 * Open picks the device preset, starts SDL video if needed, settles size and position, then
 * creates the window and the context, in that order because the later steps rely on the earlier
 * ones. RefreshSize caches the window and drawable sizes and hands the drawable size to Device, so
 * it has to run after opening, toggling or resizing. Two helpers parse a size and scale it to fit.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"

namespace bl {

// Writes width and height only on success, so a caller's defaults survive bad text. 1280x720 gives
// 1280 and 720; 1280x gives false, with nothing after the separator.
bool ParseWindowSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    auto parse = [](std::string_view s, int& out) {
        if (s.empty()) return false;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole part must be consumed, so trailing text as in 720px is rejected, as is a
        // number too large for int.
        return ec == std::errc() && p == s.data() + s.size();
    };
    if (!parse(text.substr(0, x), w) || !parse(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

void FitSizeWithin(int& width, int& height, int maxWidth, int maxHeight) {
    if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) return;
    // The smaller ratio keeps the shape, and the 1.0 means sizes are never enlarged: 2048x1536
    // within 1024x1000 uses 0.5 and becomes 1024x768.
    const double f = std::min({1.0, double(maxWidth) / width, double(maxHeight) / height});
    if (f >= 1.0) return;
    width = std::max(1, int(width * f));
    height = std::max(1, int(height * f));
}

Window::~Window() {
    Close();
}

bool Window::Open(const WindowConfig& config) {
    // A second Open starts from nothing; the error is cleared too, so a message belongs to the
    // latest attempt.
    Close();
    m_error.clear();
    m_quit = false;
    // Comes before the sizes are read, since those default to the selected preset; an unknown name
    // fails before SDL video is started.
    if (!Device::SelectPreset(config.DevicePreset)) {
        m_error = "unknown device preset '" + config.DevicePreset +
                  "' (known: desktop, phone, phone-notch, tablet)";
        return false;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            m_error = std::string("cannot start SDL video: ") + SDL_GetError();
            return false;
        }
        // Close shuts the subsystem down only when it was started here, so video begun by other
        // code keeps running.
        m_ownsVideo = true;
    }
    // Controllers are optional (rumble for vibration); failure is not fatal.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    const DevicePreset& preset = Device::CurrentPreset();
    int w = config.Width > 0 ? config.Width : preset.ScreenWidth;
    int h = config.Height > 0 ? config.Height : preset.ScreenHeight;
    // A preset's size is a phone's or tablet's pixels, often more than the monitor
    // shows: the window takes the device's shape at the largest size that fits.
    // An offscreen run (screenshots) has no monitor and keeps the device's pixels.
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((config.Width <= 0 || config.Height <= 0) && !(driver && std::string_view(driver) == "offscreen")) {
        SDL_Rect usable;
        // A usable area of 1920x1040 leaves at most 1824x936 for the window.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            const int before = w;
            // Room for the title bar and borders the window manager adds.
            FitSizeWithin(w, h, usable.w * 95 / 100, usable.h * 90 / 100);
            if (w != before)
                Log::Infof("Window: the {} preset's {}x{} is larger than the display; opening {}x{}",
                           preset.Name, preset.ScreenWidth, preset.ScreenHeight, w, h);
        }
    }

    // SDL uses these attributes when it creates the window and context, so they must be set first;
    // the reset drops values left from an earlier use.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The offscreen driver's window then matches the renderer's RGBA8 scene buffer,
    // so a multisampled scene resolves straight into it (one full-screen pass). Not
    // for desktop windows: a compositor may show an alpha channel as see-through.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "offscreen")
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (config.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.HighDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    WindowState place{w, h, config.HasPosition, config.X, config.Y, config.Fullscreen};
    if (place.HasPosition) {
        // Display bounds share one desktop coordinate space, so a monitor left of the main one can
        // have negative x; that is a valid position.
        std::vector<DisplayRect> displays;
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
        }
        const WindowState clamped = WindowMemory::ClampToDisplays(place, displays);
        if (!(clamped == place))
            Log::Infof("Window: {}x{} at ({}, {}) is off every display; opening {}x{} at ({}, {})",
                       place.Width, place.Height, place.X, place.Y, clamped.Width, clamped.Height, clamped.X,
                       clamped.Y);
        place = clamped;
    }
    const int x = place.HasPosition ? place.X : int(SDL_WINDOWPOS_CENTERED);
    const int y = place.HasPosition ? place.Y : int(SDL_WINDOWPOS_CENTERED);
    m_window = SDL_CreateWindow(config.Title.c_str(), x, y, place.Width, place.Height, flags);
    if (!m_window) {
        // The message is built first, because the SDL calls in Close could replace the error text;
        // Close leaves m_error alone.
        m_error = std::string("cannot create a window: ") + SDL_GetError();
        Close();
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        m_error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
    // Vsync is a wish; offscreen/EGL pbuffers may refuse it.
    SDL_GL_SetSwapInterval(config.VSync ? 1 : 0);
    m_windowId = SDL_GetWindowID(m_window);
    m_fullscreen = config.Fullscreen;
    m_msaa = config.Msaa;
    // A starting value for Placement, which has nothing better to report if the window never
    // leaves fullscreen.
    m_windowed = place;
    RefreshSize();
    Log::Infof("Window {}x{} (drawable {}x{}), video driver {}", m_width, m_height, m_drawableW, m_drawableH,
               SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
    return true;
}

// Undoes Open in reverse: the context needs its window, and the window needs the video subsystem.
// The null checks let it run on a half-opened or already closed window, as Open and the destructor
// rely on.
void Window::Close() {
    if (m_context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        m_context = nullptr;
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (m_ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_ownsVideo = false;
    }
    m_windowId = 0;
}

int Window::ReportOpenFailure() const {
    std::fprintf(stderr, "busline: %s\nhint: run with --headless to play without a display\n",
                 m_error.empty() ? "no display" : m_error.c_str());
    return kExitNoDisplay;
}

void Window::SwapBuffers() {
    if (m_window) SDL_GL_SwapWindow(m_window);
}

void Window::ToggleFullscreen() {
    if (!m_window) return;
    const bool to = !m_fullscreen;
    // The flag follows only a successful switch, so a refused one leaves it matching the mode
    // still shown.
    if (SDL_SetWindowFullscreen(m_window, to ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        m_fullscreen = to;
    } else {
        Log::Warnf("Fullscreen toggle failed: {}", SDL_GetError());
    }
    RefreshSize();
}

void Window::RefreshSize() {
    if (!m_window) return;
    SDL_GetWindowSize(m_window, &m_width, &m_height);
#ifdef __EMSCRIPTEN__
    // SDL's browser backend reports CSS pixels here; the canvas it sized to CSS size
    // times the device pixel ratio is the drawable.
    emscripten_get_canvas_element_size("#canvas", &m_drawableW, &m_drawableH);
#else
    SDL_GL_GetDrawableSize(m_window, &m_drawableW, &m_drawableH);
#endif
    // If no drawable size is available, window units stand in for pixels.
    if (m_drawableW <= 0 || m_drawableH <= 0) {
        m_drawableW = m_width;
        m_drawableH = m_height;
    }
    Device::SetScreenSize(m_drawableW, m_drawableH);
}

WindowState Window::Placement() {
    // After Close the last known placement is still available.
    if (!m_window) return m_windowed;
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    // Size and position are read only in the normal state. Fullscreen, maximised or minimised
    // values would overwrite the placement the window should return to, so the earlier one is
    // kept.
    const bool windowed = !m_fullscreen && (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP |
                                                     SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0;
    if (windowed) {
        SDL_GetWindowSize(m_window, &m_windowed.Width, &m_windowed.Height);
        SDL_GetWindowPosition(m_window, &m_windowed.X, &m_windowed.Y);
        m_windowed.HasPosition = true;
    }
    m_windowed.Fullscreen = m_fullscreen;
    return m_windowed;
}

} // namespace bl

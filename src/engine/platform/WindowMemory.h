#pragma once
// The window comes back as the player left it: its windowed size, position and
// whether it was fullscreen live in <user config>/window.json, written when they
// change (once they have settled) and at exit, read at the next start. The command
// line still wins: `--window WxH` opens a window of that size, `--fullscreen`
// opens fullscreen. A damaged or out-of-range file is ignored with a log line; a
// position that no display shows any more is moved onto one.
#include <filesystem>
#include <vector>

namespace bl {

struct WindowConfig;

struct WindowState {
    // Windowed size in screen coordinates (also what leaving fullscreen returns to).
    int Width = 0;
    int Height = 0;
    bool HasPosition = false;
    int X = 0;
    int Y = 0;
    bool Fullscreen = false;

    bool operator==(const WindowState&) const = default;
};

struct DisplayRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};

class WindowMemory {
public:
    static constexpr int MinSide = 64;
    static constexpr int MaxSide = 16384;
    // Positions beyond this are not a desktop's; the file is treated as damaged.
    static constexpr int MaxCoordinate = 1 << 20;
    // A changed placement is written once it has stayed the same this long, so
    // dragging a window's edge does not write a file per frame.
    static constexpr double SettleSeconds = 0.5;

    // $XDG_CONFIG_HOME/busline/window.json (else ~/.config/busline/window.json).
    static std::filesystem::path DefaultPath();

    // False when there is nothing usable: no file (silently), or a damaged or
    // out-of-range one (with a log line naming the file and the fault).
    static bool Load(const std::filesystem::path& path, WindowState& out);
    // Writes through a temporary file, so a crash mid-write leaves the old file.
    static bool Save(const std::filesystem::path& path, const WindowState& state);

    // What the window opens with: `saved` unless the command line chose. A given
    // size opens a window of that size (not fullscreen unless asked); a given
    // fullscreen opens fullscreen and keeps the saved size for leaving it.
    static void Apply(const WindowState& saved, bool sizeGiven, bool fullscreenGiven, WindowConfig& config);

    // `state` moved (and shrunk if need be) onto a display when too little of it
    // would show on any of `displays`; unchanged otherwise, or with no displays.
    static WindowState ClampToDisplays(const WindowState& state, const std::vector<DisplayRect>& displays);

    explicit WindowMemory(std::filesystem::path path) : m_path(std::move(path)) {}

    const std::filesystem::path& Path() const { return m_path; }
    // Reads the file into `config` under the command line's choices; remembers what
    // was read so an unchanged placement is not written again.
    void Restore(WindowConfig& config, bool sizeGiven, bool fullscreenGiven);
    // Once per frame with the window's placement and a clock in seconds.
    void Update(const WindowState& current, double now);
    // At exit: writes the placement if it differs from the file.
    void Flush(const WindowState& current);

    const WindowState& Saved() const { return m_saved; }

private:
    std::filesystem::path m_path;
    WindowState m_saved;
    bool m_hasSaved = false;
    WindowState m_pending;
    double m_pendingSince = 0;
    bool m_hasPending = false;
};

} // namespace bl

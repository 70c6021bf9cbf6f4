/*
 * Carries a window placement from one run to the next through a small JSON file. Restore loads and
 * checks the file, then Apply merges it into the config under the command line's choices;
 * ClampToDisplays is a separate step that brings a stale position back into view. Update compares
 * the current placement with the last saved one and waits for a change to settle before Flush
 * hands it to Save. Restore and Flush both set m_saved, which decides whether anything needs
 * writing.
 */
#include "engine/platform/WindowMemory.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/platform/Window.h"

namespace bl {

namespace {

// At least this much of the window (a grip of its title bar) must show on a
// display for the player to reach it.
constexpr int kGripWidth = 64;
constexpr int kGripHeight = 32;

// Length shared by two spans, 0 when they only touch or miss. A window at -100 that is 800 wide
// shares 700 with a display spanning 0 to 1920.
int Overlap(int a0, int aLen, int b0, int bLen) {
    const long lo = std::max<long>(a0, b0);
    const long hi = std::min<long>(long(a0) + aLen, long(b0) + bLen);
    return hi > lo ? int(hi - lo) : 0;
}

// Measured from the window's centre to the closest point of the display, so it is 0 when the
// centre lies inside. The results are only compared, so no square root is needed.
long DistanceSquared(const WindowState& s, const DisplayRect& d) {
    const long cx = long(s.X) + s.Width / 2, cy = long(s.Y) + s.Height / 2;
    const long dx = cx - std::clamp<long>(cx, d.X, long(d.X) + d.Width);
    const long dy = cy - std::clamp<long>(cy, d.Y, long(d.Y) + d.Height);
    return dx * dx + dy * dy;
}

} // namespace

std::filesystem::path WindowMemory::DefaultPath() {
    return Paths::UserConfigDir() / "window.json";
}

bool WindowMemory::Load(const std::filesystem::path& path, WindowState& out) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    // A window file is a few dozen bytes; anything large is not ours.
    std::string text;
    text.resize(4096);
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    // A short file leaves the stream no longer good, so this is true only when the buffer filled
    // and another byte follows. A file of exactly 4096 bytes passes.
    const bool truncated = in.good() && in.peek() != std::char_traits<char>::eof();
    auto ignore = [&](const std::string& why) {
        Log::Warnf("{}: {}; the window opens at its default size", path.string(), why);
        return false;
    };
    if (truncated) return ignore("too large to be a window state");
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return ignore("not valid JSON");
    if (!j.is_object()) return ignore("not a JSON object");
    // An absent key passes only if it is optional. The range is checked on the wide value before
    // narrowing, so 3000000000 is refused rather than wrapped into an int.
    auto intField = [&](const char* key, int& value, int lo, int hi, bool required) {
        if (!j.contains(key)) return !required;
        const auto& v = j[key];
        if (!v.is_number_integer()) return false;
        const long long n = v.get<long long>();
        if (n < lo || n > hi) return false;
        value = int(n);
        return true;
    };
    WindowState s;
    if (!intField("width", s.Width, MinSide, MaxSide, true) ||
        !intField("height", s.Height, MinSide, MaxSide, true))
        return ignore("\"width\" and \"height\" must be whole numbers from " + std::to_string(MinSide) +
                      " to " + std::to_string(MaxSide));
    // One coordinate without the other counts as damage; with neither, the state loads without a
    // position.
    const bool hasX = j.contains("x"), hasY = j.contains("y");
    if (hasX != hasY || !intField("x", s.X, -MaxCoordinate, MaxCoordinate, false) ||
        !intField("y", s.Y, -MaxCoordinate, MaxCoordinate, false))
        return ignore("\"x\" and \"y\" must both be whole numbers within +-" + std::to_string(MaxCoordinate));
    s.HasPosition = hasX;
    if (j.contains("fullscreen")) {
        if (!j["fullscreen"].is_boolean()) return ignore("\"fullscreen\" must be true or false");
        s.Fullscreen = j["fullscreen"].get<bool>();
    }
    // Assigned only after every check, so a rejected file leaves the caller's state as it was.
    out = s;
    return true;
}

bool WindowMemory::Save(const std::filesystem::path& path, const WindowState& state) {
    nlohmann::ordered_json j;
    j["width"] = state.Width;
    j["height"] = state.Height;
    if (state.HasPosition) {
        j["x"] = state.X;
        j["y"] = state.Y;
    }
    j["fullscreen"] = state.Fullscreen;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one directory.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << "\n";
        // The stream keeps its error state, so a failed open or write shows up here, including one
        // caused by a directory that could not be created above.
        if (!out.flush()) {
            Log::Warnf("{}: cannot write the window state", path.string());
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Log::Warnf("{}: cannot write the window state: {}", path.string(), ec.message());
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

// The position is taken over whatever the command line gave. Saved fullscreen applies only when
// neither option was given, so a requested size is not lost to a fullscreen window.
void WindowMemory::Apply(const WindowState& saved, bool sizeGiven, bool fullscreenGiven,
                         WindowConfig& config) {
    if (!sizeGiven) {
        config.Width = saved.Width;
        config.Height = saved.Height;
    }
    config.HasPosition = saved.HasPosition;
    config.X = saved.X;
    config.Y = saved.Y;
    if (!sizeGiven && !fullscreenGiven) config.Fullscreen = saved.Fullscreen;
}

WindowState WindowMemory::ClampToDisplays(const WindowState& state,
                                          const std::vector<DisplayRect>& displays) {
    if (!state.HasPosition || displays.empty()) return state;
    // A window smaller than the grip must show its whole side: one 40 wide needs an overlap of 40,
    // not 64.
    const int gripW = std::min(kGripWidth, state.Width), gripH = std::min(kGripHeight, state.Height);
    for (const DisplayRect& d : displays)
        if (Overlap(state.X, state.Width, d.X, d.Width) >= gripW &&
            Overlap(state.Y, state.Height, d.Y, d.Height) >= gripH)
            return state;
    const DisplayRect* nearest = &displays.front();
    for (const DisplayRect& d : displays)
        if (DistanceSquared(state, d) < DistanceSquared(state, *nearest)) nearest = &d;
    WindowState s = state;
    const DisplayRect& d = *nearest;
    // Size comes before position, because the position range needs a window no larger than the
    // display. An 800 wide window at X 3000 lands at 1120 on a display spanning 0 to 1920. The
    // lower limit shrinks for displays under MinSide to keep the clamp's limits in order.
    s.Width = std::clamp(s.Width, std::min(MinSide, d.Width), std::max(d.Width, 1));
    s.Height = std::clamp(s.Height, std::min(MinSide, d.Height), std::max(d.Height, 1));
    s.X = std::clamp(s.X, d.X, d.X + d.Width - s.Width);
    s.Y = std::clamp(s.Y, d.Y, d.Y + d.Height - s.Height);
    return s;
}

void WindowMemory::Restore(WindowConfig& config, bool sizeGiven, bool fullscreenGiven) {
    WindowState saved;
    if (!Load(m_path, saved)) return;
    m_saved = saved;
    m_hasSaved = true;
    Apply(saved, sizeGiven, fullscreenGiven, config);
}

// Returning to the saved placement cancels a pending write, and each different placement restarts
// the wait. A change first seen at 10.0 s is written by the first call from 10.5 s on, if it has
// held until then.
void WindowMemory::Update(const WindowState& current, double now) {
    if (m_hasSaved && current == m_saved) {
        m_hasPending = false;
        return;
    }
    if (!m_hasPending || !(current == m_pending)) {
        m_pending = current;
        m_pendingSince = now;
        m_hasPending = true;
        return;
    }
    if (now - m_pendingSince < SettleSeconds) return;
    Flush(current);
}

void WindowMemory::Flush(const WindowState& current) {
    m_hasPending = false;
    if (m_hasSaved && current == m_saved) return;
    if (current.Width < MinSide || current.Height < MinSide) return; // not a placement worth keeping
    // Remembered even when the write fails, so a read-only config is not retried every frame.
    m_saved = current;
    m_hasSaved = true;
    Save(m_path, current);
}

} // namespace bl

#pragma once
// F12 in a window run: the last finished frame as a PNG in the player's pictures
// folder, named after the level and the local time, and a toast that says where
// it went (or why it did not). Headless runs have no picture and no shortcut.
#include <ctime>
#include <filesystem>
#include <string>

namespace bl {
class IRenderer;
}

class ScreenshotShortcut {
public:
    explicit ScreenshotShortcut(bl::IRenderer& renderer) : m_renderer(renderer) {}

    // $XDG_PICTURES_DIR/Busline, else the pictures folder named in the user's
    // user-dirs.dirs, else ~/Pictures/Busline.
    static std::filesystem::path Folder();
    // "Busline_Level-003_2026-12-23_21-04-05.png"; level 0 (no game running) leaves
    // the level out, a `copy` above 1 is appended ("..._21-04-05_2.png").
    static std::string FileName(int level, const std::tm& local, int copy = 1);

    // After each frame: F12 pressed in it saves that frame.
    void Update();
    // Saves the last frame into `folder` under the first free name for `level` and
    // `local`; toasts and logs the outcome. The written path, or empty on failure.
    std::filesystem::path Take(const std::filesystem::path& folder, int level, const std::tm& local);

private:
    bl::IRenderer& m_renderer;
};

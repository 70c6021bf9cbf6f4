/*
 * Saves the last frame as a PNG when F12 goes down. Update reads the key, the local time and the
 * level, and passes them to Take with the target folder. Take makes the folder, looks for an
 * unused name, writes the picture and reports the outcome in a toast. The folder comes from the
 * environment, then the desktop's settings file, then a default under the home folder.
 */
#include "ScreenshotShortcut.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/input/Input.h"
#include "engine/render/IRenderer.h"
#include "game/core/GamePlay.h"
#include "game/screens/ToastMessage.h"

namespace {

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the current directory.
    return home && *home ? home : ".";
}

// The pictures folder the desktop's user-dirs.dirs names (XDG_PICTURES_DIR="$HOME/Pictures").
std::filesystem::path UserDirsPictures() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path file =
        (config && *config ? std::filesystem::path(config) : Home() / ".config") / "user-dirs.dirs";
    // A missing file simply yields no lines, so the result is an empty path and Folder moves on to
    // its default.
    std::ifstream in(file);
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        // The length check keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Pictures" leaves "/Pictures". relative_path drops the leading slash, since
        // joining an absolute path would replace the home folder.
        if (value.rfind("$HOME", 0) == 0)
            return Home() / std::filesystem::path(value.substr(5)).relative_path();
        if (!value.empty() && value.front() == '/') return value;
        return {};
    }
    return {};
}

} // namespace

std::filesystem::path ScreenshotShortcut::Folder() {
    if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) return std::filesystem::path(x) / "Busline";
    if (std::filesystem::path p = UserDirsPictures(); !p.empty()) return p / "Busline";
    return Home() / "Pictures" / "Busline";
}

std::string ScreenshotShortcut::FileName(int level, const std::tm& local, int copy) {
    char name[96];
    char levelPart[24] = "";
    if (level > 0) std::snprintf(levelPart, sizeof levelPart, "_Level-%03d", level);
    char copyPart[16] = "";
    if (copy > 1) std::snprintf(copyPart, sizeof copyPart, "_%d", copy);
    // tm counts years from 1900 and months from 0: 126 and 11 become 2026-12.
    std::snprintf(name, sizeof name, "Busline%s_%04d-%02d-%02d_%02d-%02d-%02d%s.png", levelPart,
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, copyPart);
    return name;
}

void ScreenshotShortcut::Update() {
    if (!bl::Input::GetKeyDown(bl::Key::F12)) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    GamePlay* game = GamePlay::Instance();
    Take(Folder(), game ? game->CurrentLevel() : 0, local);
}

std::filesystem::path ScreenshotShortcut::Take(const std::filesystem::path& folder, int level,
                                               const std::tm& local) {
    // Returns an empty path so that each failure can report and leave in one statement.
    auto fail = [](const std::string& why) {
        bl::Log::Warnf("Screenshot not saved: {}", why);
        ToastMessage::Instance().showToastOnUiThread(
            bl::Localization::Format("Screenshot not saved: {0}", why));
        return std::filesystem::path();
    };
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return fail("cannot make the folder " + folder.string() + (ec ? ": " + ec.message() : std::string()));
    std::filesystem::path path;
    // Copy 1 has no suffix, so a second picture within the same second ends in "_2". The limit
    // keeps the search from running on without end.
    for (int copy = 1;; ++copy) {
        if (copy > 1000) return fail("too many pictures of this second in " + folder.string());
        path = folder / FileName(level, local, copy);
        if (!std::filesystem::exists(path, ec)) break;
    }
    if (!bl::SaveScreenshot(m_renderer, path)) return fail("cannot write " + path.string());
    ToastMessage::Instance().showToastOnUiThread(
        bl::Localization::Format("Screenshot saved: {0}", path.string()));
    return path;
}

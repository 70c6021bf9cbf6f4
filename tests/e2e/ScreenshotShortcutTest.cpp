// F12 writes the last frame into the player's pictures folder under a name with the
// level and the local time, and the toast says where (or why not).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "ScreenshotShortcut.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UISystem.h"
#include "services/toast/Toast.h"

namespace fs = std::filesystem;

namespace {

// A renderer whose last frame is a 4x2 picture.
class PictureRenderer final : public bl::IRenderer {
public:
    bool IsNull() const override { return false; }
    const char* Name() const override { return "picture"; }
    void BeginFrame(int, int) override {}
    void Render(const bl::RenderFrame&) override {}
    void RenderOverlay(const bl::OverlayBatch&) override {}
    void EndFrame() override {}
    // Sets the size first because the buffer is sized from it: 4 * 2 pixels at 4 bytes each gives
    // 32 bytes, each of them 200.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        width = 4;
        height = 2;
        rgba.assign(size_t(width * height * 4), 200);
        return true;
    }
};

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnv {
public:
    // Copies the old value into a string before changing anything, because setenv and unsetenv may
    // invalidate the pointer getenv returned. A value of nullopt removes the variable, which is
    // not the same as setting it to an empty string. The name is kept as a pointer, so it must
    // outlive the scope; the callers pass literals.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist before is removed again rather than left behind empty.
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A PNG file starts with one non-text byte followed by the letters "PNG", hence the offset of 1. A
// missing file or one shorter than 8 bytes fails the read, so the stream tests false and the
// answer is false.
bool IsPng(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    return in && std::string(magic + 1, 3) == "PNG";
}

class ScreenshotShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        bl::SceneManager::Reset();
        bl::Input::Reset();
        engine.System<bl::InputSystem>();
        engine.System<bl::UISystem>().SetScreenSizeOverride(1280, 720);
        engine.SetActiveScene(engine.CreateScene("Main"));
        // The process id and the test name keep parallel runs apart. The folder is only cleared
        // here, not created, so a test that needs it beforehand makes it itself.
        dir = fs::temp_directory_path() / ("busline_shots_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // tm_year counts from 1900 and tm_mon from 0, so month 11 is December and the names below
        // read 2026-12-23_21-04-05.
        local.tm_year = 2026 - 1900;
        local.tm_mon = 11;
        local.tm_mday = 23;
        local.tm_hour = 21;
        local.tm_min = 4;
        local.tm_sec = 5;
    }
    void TearDown() override {
        bl::Input::Reset();
        bl::SceneManager::Reset();
        fs::remove_all(dir);
    }
    static std::string Toast() { return std::string(bl::svc::Toast::CurrentText()); }

    bl::Engine engine;
    PictureRenderer picture;
    fs::path dir;
    std::tm local{};
};

TEST_F(ScreenshotShortcutTest, NamesCarryTheLevelAndTheLocalTime) {
    // The level is padded to three digits but never cut: 3 becomes 003 and 1234 stays whole. Level
    // 0 drops the level part, and the optional third argument becomes a suffix.
    EXPECT_EQ(ScreenshotShortcut::FileName(3, local), "Busline_Level-003_2026-12-23_21-04-05.png");
    EXPECT_EQ(ScreenshotShortcut::FileName(1234, local, 2), "Busline_Level-1234_2026-12-23_21-04-05_2.png");
    EXPECT_EQ(ScreenshotShortcut::FileName(0, local), "Busline_2026-12-23_21-04-05.png") << "no game running";
}

TEST_F(ScreenshotShortcutTest, SavesIntoANewFolderWithUniqueNamesAndToastsWhere) {
    ScreenshotShortcut shortcut(picture);
    // None of these folders exists yet, so Take has to create the whole chain.
    const fs::path folder = dir / "Pictures" / "Busline";
    const fs::path first = shortcut.Take(folder, 3, local);
    EXPECT_EQ(first, folder / "Busline_Level-003_2026-12-23_21-04-05.png");
    EXPECT_TRUE(IsPng(first));
    EXPECT_EQ(Toast(), "Screenshot saved: " + first.string());

    // The same level and second give the same base name, so the second picture must step aside to
    // _2 and leave the first in place.
    const fs::path second = shortcut.Take(folder, 3, local);
    EXPECT_EQ(second, folder / "Busline_Level-003_2026-12-23_21-04-05_2.png") << "two in one second";
    EXPECT_TRUE(IsPng(first));
    EXPECT_TRUE(IsPng(second));
    EXPECT_EQ(Toast(), "Screenshot saved: " + second.string());
}

TEST_F(ScreenshotShortcutTest, AFailureSaysSoInTheToastAndTheLog) {
    fs::create_directories(dir);
    // A regular file stands at "taken", so no directory can be made below it. The temporary stream
    // closes at the end of the statement, before the cases run.
    std::ofstream(dir / "taken") << "a file where the folder should be";
    bl::NullRenderer null;
    struct Case {
        const char* name;
        bl::IRenderer& renderer;
        fs::path folder;
    };
    const Case cases[] = {
        {"folder cannot be made", picture, dir / "taken" / "Busline"},
        {"no pixels to read", null, dir / "Busline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so the message of one case cannot satisfy the next.
        bl::LogCapture log;
        ScreenshotShortcut shortcut(c.renderer);
        // An empty path is how Take reports failure to its caller.
        EXPECT_TRUE(shortcut.Take(c.folder, 1, local).empty());
        // rfind with position 0 matches only at the start, so this checks the prefix and leaves
        // the reason after it open.
        EXPECT_EQ(Toast().rfind("Screenshot not saved: ", 0), 0u) << Toast();
        EXPECT_TRUE(log.Contains("Screenshot not saved: "));
    }
}

TEST_F(ScreenshotShortcutTest, FolderFollowsTheDesktopsPicturesDirectory) {
    fs::create_directories(dir / "config");
    // The reader has to pass over the comment and the desktop entry, then expand $HOME: with HOME
    // set to dir, "$HOME/Bilder" becomes dir/Bilder.
    std::ofstream(dir / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    ScopedEnv home("HOME", dir.string());
    {
        ScopedEnv pictures("XDG_PICTURES_DIR", (dir / "Shots").string());
        EXPECT_EQ(ScreenshotShortcut::Folder(), dir / "Shots" / "Busline");
    }
    // Removed for the rest of the test, since a value from the machine running it would hide the
    // two lookups below.
    ScopedEnv pictures("XDG_PICTURES_DIR", std::nullopt);
    {
        ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
        EXPECT_EQ(ScreenshotShortcut::Folder(), dir / "Bilder" / "Busline");
    }
    // This folder has no user-dirs.dirs, which leaves the fallback of Pictures under HOME.
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "nothing-here").string());
    EXPECT_EQ(ScreenshotShortcut::Folder(), dir / "Pictures" / "Busline");
}

TEST_F(ScreenshotShortcutTest, F12PressedInAFrameSavesThatFrame) {
    ScopedEnv pictures("XDG_PICTURES_DIR", dir.string());
    ScreenshotShortcut shortcut(picture);
    // The error_code form of directory_iterator gives an empty range when the folder does not
    // exist, so the count is 0 before the first picture instead of an exception.
    auto pictures_taken = [&] {
        std::error_code ec;
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir / "Busline", ec))
            n += e.path().extension() == ".png";
        return n;
    };
    engine.Step(1.f / 60);
    shortcut.Update();
    EXPECT_EQ(pictures_taken(), 0) << "no key, no picture";

    // Injected before Step so that the press belongs to the frame that Update looks at afterwards.
    bl::Input::InjectKeyDown(bl::Key::F12);
    engine.Step(1.f / 60);
    shortcut.Update();
    EXPECT_EQ(pictures_taken(), 1);
    // Only the start of the name is compared, because Update takes the time from the clock rather
    // than from the fixture.
    EXPECT_EQ(Toast().rfind("Screenshot saved: " + (dir / "Busline" / "Busline_").string(), 0), 0u)
        << Toast();

    engine.Step(1.f / 60); // still held: one picture per press
    shortcut.Update();
    bl::Input::InjectKeyUp(bl::Key::F12);
    engine.Step(1.f / 60);
    shortcut.Update();
    EXPECT_EQ(pictures_taken(), 1);
}

} // namespace

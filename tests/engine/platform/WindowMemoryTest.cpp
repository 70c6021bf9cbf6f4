// The remembered window: what is read back, what is refused, what the command line
// overrides, where an off-screen window goes, and when the file is written.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowMemory.h"

namespace fs = std::filesystem;
using bl::WindowMemory;
using bl::WindowState;

namespace {

// Each test works in its own folder, named from the process id and the test name, so parallel runs
// don't share files. The file lies one level deeper, in a folder SetUp doesn't create, so a test
// that saves first shows that Save makes it.
class WindowMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("busline_window_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; removing a missing
        // folder is no error.
        fs::remove_all(dir);
        path = dir / "busline" / "window.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Replaces the whole file. An output stream doesn't create folders, so they come first; the
    // stream is a temporary, closed at the end of its statement, so a Load on the next line sees
    // all the text.
    void Write(const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    fs::path dir, path;
};

TEST_F(WindowMemoryTest, SavedStateReadsBackAndTheFolderIsMade) {
    // The fields are width, height, whether there is a position, x, y and fullscreen. The second
    // pass saves over the first file, so replacing a file is covered as well as creating one.
    const WindowState cases[] = {{900, 600, true, -40, 1500, false}, {1920, 1080, false, 0, 0, true}};
    for (const WindowState& s : cases) {
        ASSERT_TRUE(WindowMemory::Save(path, s));
        WindowState back;
        ASSERT_TRUE(WindowMemory::Load(path, back));
        EXPECT_EQ(back, s);
    }
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(WindowMemoryTest, DamagedOrOutOfRangeFilesAreIgnoredWithALogLine) {
    // Values that none of the files below contain, so a Load that fills in some fields before it
    // fails shows up in the comparison.
    WindowState untouched{1, 2, true, 3, 4, true};
    {
        bl::LogCapture log;
        WindowState s = untouched;
        EXPECT_FALSE(WindowMemory::Load(path, s)) << "no file";
        EXPECT_EQ(s, untouched);
        EXPECT_FALSE(log.Contains("window.json")) << "a first start is not a fault";
    }
    // In order: empty, cut off, not an object, no width, a fraction, a string, too small, too
    // large, a number beyond 64 bits, x without y, y out of range, and a number where a boolean
    // belongs.
    const char* bad[] = {
        "",
        "{\"width\": 800, \"height\": ",
        "[800, 600]",
        "{\"height\": 600}",
        "{\"width\": 800.5, \"height\": 600}",
        "{\"width\": \"800\", \"height\": 600}",
        "{\"width\": 63, \"height\": 600}",
        "{\"width\": 800, \"height\": 16385}",
        "{\"width\": 800, \"height\": 99999999999999999999}",
        "{\"width\": 800, \"height\": 600, \"x\": 10}",
        "{\"width\": 800, \"height\": 600, \"x\": 10, \"y\": 2000000}",
        "{\"width\": 800, \"height\": 600, \"fullscreen\": 1}",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Write(text);
        // A new capture for each text, so a line logged for an earlier one can't satisfy the
        // check.
        bl::LogCapture log;
        WindowState s = untouched;
        EXPECT_FALSE(WindowMemory::Load(path, s));
        EXPECT_EQ(s, untouched);
        EXPECT_TRUE(log.Contains("window.json"));
    }
    // Width and height are good here; the file is refused for its length of just over 5000 bytes.
    Write("{\"width\": 800, \"height\": 600, \"pad\": \"" + std::string(5000, 'x') + "\"}");
    WindowState s;
    EXPECT_FALSE(WindowMemory::Load(path, s)) << "an oversized file";
}

TEST_F(WindowMemoryTest, CommandLineWinsOverTheRememberedState) {
    const WindowState saved{900, 600, true, 50, 70, true};
    struct Case {
        bool sizeGiven, fullscreenGiven, fullscreenOption;
        int width, height;
        bool fullscreen;
    };
    // In the second row the saved state is fullscreen, yet giving a size alone leaves Fullscreen
    // false. In the last, 1280 x 720 is replaced by the saved 900 x 600 although fullscreen was
    // asked for.
    const Case cases[] = {
        {false, false, false, 900, 600, true},  // nothing given: as left
        {true, false, false, 1024, 768, false}, // --window: a window of that size
        {true, true, true, 1024, 768, true},    // --window --fullscreen
        {false, true, true, 900, 600, true},    // --fullscreen: the saved size for leaving it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizeGiven << c.fullscreenGiven);
        bl::WindowConfig config;
        config.Width = c.sizeGiven ? 1024 : 1280;
        config.Height = c.sizeGiven ? 768 : 720;
        config.Fullscreen = c.fullscreenOption;
        WindowMemory::Apply(saved, c.sizeGiven, c.fullscreenGiven, config);
        EXPECT_EQ(config.Width, c.width);
        EXPECT_EQ(config.Height, c.height);
        EXPECT_EQ(config.Fullscreen, c.fullscreen);
        // The position comes from the saved state in every row, even when the command line gave
        // the size.
        EXPECT_TRUE(config.HasPosition);
        EXPECT_EQ(config.X, 50);
        EXPECT_EQ(config.Y, 70);
    }

    // Restore reads the file; a damaged one leaves the command line's config as it is.
    WindowMemory memory(path);
    bl::WindowConfig config;
    config.Width = 1280;
    config.Height = 720;
    Write("not json");
    memory.Restore(config, false, false);
    EXPECT_EQ(config.Width, 1280);
    EXPECT_FALSE(config.HasPosition);
    // Save is static and goes round the memory object, so the second Restore has to read the file
    // again to see 900.
    ASSERT_TRUE(WindowMemory::Save(path, saved));
    memory.Restore(config, false, false);
    EXPECT_EQ(config.Width, 900);
    EXPECT_TRUE(config.Fullscreen);
}

TEST_F(WindowMemoryTest, OffScreenPositionsMoveOntoTheNearestDisplay) {
    // Side by side: x runs from 0 to 1280 on the first and from 1280 to 3200 on the second, which
    // is also taller.
    const std::vector<bl::DisplayRect> displays = {{0, 0, 1280, 720}, {1280, 0, 1920, 1080}};
    struct Case {
        const char* name;
        WindowState in, out;
    };
    // At x -700 a window 800 wide still shows 100 pixels and stays; at -780 it shows 20 and is
    // moved. Below the second display, the furthest position that fits is 1280 + 1920 - 800 = 2400
    // across and 1080 - 600 = 480 down. A window larger than its display is shrunk to it and stays
    // fullscreen.
    const Case cases[] = {
        {"inside", {800, 600, true, 100, 50, false}, {800, 600, true, 100, 50, false}},
        {"partly out, grip showing", {800, 600, true, -700, 600, false}, {800, 600, true, -700, 600, false}},
        {"on the second display", {800, 600, true, 2000, 300, false}, {800, 600, true, 2000, 300, false}},
        {"left of everything", {800, 600, true, -5000, 100, false}, {800, 600, true, 0, 100, false}},
        {"below the second display", {800, 600, true, 2500, 4000, false}, {800, 600, true, 2400, 480, false}},
        {"only a sliver shows", {800, 600, true, -780, 100, false}, {800, 600, true, 0, 100, false}},
        {"larger than its display", {3000, 2000, true, -9000, -9000, true}, {1280, 720, true, 0, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowMemory::ClampToDisplays(c.in, displays), c.out);
    }
    // Without a position x and y carry no meaning, so even -9000 must come back unchanged.
    const WindowState centred{800, 600, false, -9000, -9000, false};
    EXPECT_EQ(WindowMemory::ClampToDisplays(centred, displays), centred) << "no position: the window centres";
    EXPECT_EQ(WindowMemory::ClampToDisplays(cases[3].in, {}), cases[3].in) << "no display known";
}

TEST_F(WindowMemoryTest, WritesAChangeOnceItSettlesAndTheRestAtExit) {
    WindowMemory memory(path);
    bl::WindowConfig config;
    memory.Restore(config, false, false); // a first start: nothing to read
    const WindowState a{1280, 720, true, 10, 10, false};
    WindowState back;

    // The caller passes the time in, so the test moves the clock by hand and needs no sleeping.
    double now = 0;
    memory.Update(a, now);
    EXPECT_FALSE(fs::exists(path)) << "not before it settles";
    now += WindowMemory::SettleSeconds / 2;
    memory.Update(a, now);
    EXPECT_FALSE(fs::exists(path));
    // Now one and a half settle times after the state was first seen, and it hasn't changed since,
    // so this Update writes.
    now += WindowMemory::SettleSeconds;
    memory.Update(a, now);
    ASSERT_TRUE(WindowMemory::Load(path, back));
    EXPECT_EQ(back, a);

    // A drag: every frame a new size, written only once it stops.
    for (int w = 900; w < 1000; w += 10) {
        // Each step brings a new width 0.1 s after the last, which starts the wait again.
        now += 0.1;
        memory.Update({w, 600, true, 10, 10, false}, now);
    }
    ASSERT_TRUE(WindowMemory::Load(path, back));
    EXPECT_EQ(back, a) << "still dragging";
    now += WindowMemory::SettleSeconds + 0.1;
    // The same state as the last step of the drag, so the wait has run out and 990 is written.
    memory.Update({990, 600, true, 10, 10, false}, now);
    ASSERT_TRUE(WindowMemory::Load(path, back));
    EXPECT_EQ(back.Width, 990);

    // Going fullscreen and quitting at once: the exit writes it.
    const WindowState full{990, 600, true, 10, 10, true};
    memory.Update(full, now + 0.01);
    // Only 0.01 s have passed since the change, so Update can't have written it; Flush doesn't
    // wait.
    memory.Flush(full);
    ASSERT_TRUE(WindowMemory::Load(path, back));
    EXPECT_EQ(back, full);

    // The next start reads it and does not write it again unchanged.
    fs::remove(path);
    WindowMemory next(path);
    ASSERT_TRUE(WindowMemory::Save(path, full));
    next.Restore(config, false, false);
    // Removed after Restore has read it, so a file found at the end can only have been written by
    // Update or Flush.
    fs::remove(path);
    next.Update(full, 0);
    next.Update(full, 10);
    next.Flush(full);
    EXPECT_FALSE(fs::exists(path)) << "an unchanged placement is not rewritten";
}

} // namespace

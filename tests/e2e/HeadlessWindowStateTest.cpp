// A headless run has no window to remember: it neither reads nor writes the
// remembered window state in the user's config folder.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/BuslineRun.h"

namespace fs = std::filesystem;

namespace {

// Runs the game headless twice against a private config folder, first without a window state file
// and then with a damaged one. The first pass expects that no file appears, the second that the
// damaged text survives unchanged. The order matters, because both passes share the folder and the
// second leaves its file there.
TEST(HeadlessWindowStateTest, NeitherReadsNorWritesTheRememberedWindow) {
    const fs::path dir =
        fs::temp_directory_path() / ("busline_headless_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config" / "busline");
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "damaged file present" : "no file");
        const fs::path file = dir / "config" / "busline" / "window.json";
        // Cut off before the closing brace, so it is not valid JSON.
        const std::string damaged = "{\"width\": 1";
        if (withFile) std::ofstream(file) << damaged;
        const auto [status, out] =
            bl::test::RunBusline("--headless --frames 30 --profile " + (dir / "profile.db").string(),
                                 "XDG_CONFIG_HOME=" + (dir / "config").string());
        ASSERT_EQ(status, 0) << out;
        // A read is noticed only through output that names the file.
        EXPECT_EQ(out.find("window.json"), std::string::npos) << "the file was read:\n" << out;
        if (withFile)
            EXPECT_EQ(bl::test::ReadText(file), damaged);
        else
            EXPECT_FALSE(fs::exists(file));
    }
    fs::remove_all(dir);
}

} // namespace

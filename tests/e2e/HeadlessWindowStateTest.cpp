// A headless run has no window to remember: it neither reads nor writes the
// remembered window state in the user's config folder.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Runs the executable headless twice with its config folder redirected to a temporary one, first
// without a window file and then with a damaged one. A read would show up as the file's name in
// the output, and a write as a new file or changed bytes; Read fetches the contents for that last
// comparison.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HeadlessWindowStateTest, NeitherReadsNorWritesTheRememberedWindow) {
    const fs::path dir =
        fs::temp_directory_path() / ("busline_headless_window_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config" / "busline");
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "damaged file present" : "no file");
        const fs::path file = dir / "config" / "busline" / "window.json";
        // Cut off in the middle of the object, so it cannot be parsed, and an attempt to load it
        // should draw a message.
        const std::string damaged = "{\"width\": 1";
        if (withFile) std::ofstream(file) << damaged;
        // The variable applies to this command only. Standard error is merged into the pipe, so
        // the search below covers both streams.
        const std::string cmd = "XDG_CONFIG_HOME=" + (dir / "config").string() + " " + BUSLINE_BUSLINE_EXE +
                                " --headless --frames 30 --profile " + (dir / "profile.db").string() +
                                " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::string out;
        std::array<char, 4096> buf{};
        while (size_t n = fread(buf.data(), 1, buf.size(), p))
            out.append(buf.data(), n);
        const int st = pclose(p);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
        EXPECT_EQ(out.find("window.json"), std::string::npos) << "the file was read:\n" << out;
        if (withFile)
            EXPECT_EQ(Read(file), damaged);
        else
            EXPECT_FALSE(fs::exists(file));
    }
    fs::remove_all(dir);
}

} // namespace

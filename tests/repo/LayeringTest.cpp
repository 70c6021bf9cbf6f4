// The engine must stay ignorant of the services and the game, and the services of
// the game: dependencies point one way only (game -> services -> engine).
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Walks `dir` recursively and returns one "path:line: target" entry per match, with lines counted
// from 1; an empty result means no forbidden include. A missing directory makes the iterator
// throw, so a wrong path fails the test instead of passing as an empty scan.
std::vector<std::string> ForbiddenIncludes(const fs::path& dir, const std::vector<std::string>& layers) {
    std::vector<std::string> hits;
    // Anchored at the line start, so an include behind // is not matched; group 1 is the path
    // between the quotes or brackets.
    const std::regex inc(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        auto ext = e.path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl") continue;
        std::ifstream in(e.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            std::smatch m;
            if (!std::regex_search(line, m, inc)) continue;
            std::string target = m[1];
            // The slashes make whole directory names count: "game/core/User.h" and "../game/x.h"
            // match the layer "game", "gameplay/x.h" does not.
            for (auto& layer : layers)
                if (target.rfind(layer + "/", 0) == 0 || target.find("/" + layer + "/") != std::string::npos)
                    hits.push_back(e.path().string() + ":" + std::to_string(n) + ": " + target);
        }
    }
    return hits;
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += x + "\n";
    return s;
}

} // namespace

TEST(Layering, EngineIncludesNeitherServicesNorGame) {
    auto hits = ForbiddenIncludes(fs::path(BUSLINE_REPO_DIR) / "src/engine", {"services", "game"});
    EXPECT_TRUE(hits.empty()) << Join(hits);
}

TEST(Layering, ServicesDoNotIncludeTheGame) {
    auto hits = ForbiddenIncludes(fs::path(BUSLINE_REPO_DIR) / "src/services", {"game"});
    EXPECT_TRUE(hits.empty()) << Join(hits);
}

// Guards the two tests above against passing because the scanner finds nothing at all: of two
// includes exactly the game one must be reported.
TEST(Layering, ScannerSeesAForbiddenInclude) {
    auto dir = fs::temp_directory_path() / "busline_layering_probe";
    fs::create_directories(dir);
    std::ofstream(dir / "x.cpp") << "#include \"game/core/User.h\"\n#include \"engine/core/Log.h\"\n";
    auto hits = ForbiddenIncludes(dir, {"services", "game"});
    // Removed before the assertion, which would leave the function on failure.
    fs::remove_all(dir);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NE(hits[0].find("game/core/User.h"), std::string::npos);
}

// levelcheck [--assets DIR] [--table PATH] [--no-build] [--no-drive] [--level N] [--attempts K] [--maps DIR]
//
// Checks the level table (default "Table/LevelTable_LevelDatas_a") and every world
// scene and level template its rows name: start marker, finish trigger, fall zone,
// routes with at least two points, mesh colliders with triangles. Unless --no-build,
// each world is then loaded and each level template instantiated in it, which also
// reports unknown components, unknown fields and broken references, and the level
// is checked where it stands: ground with colliders under the whole route, nothing
// solid across it, the route joining the start and the finish, and no solid where
// the bus starts. Unless --no-drive, the autopilot then drives every level of the
// table (or level N) headless, K attempts at most (default 2), and a table shows
// per level: completed or not, game time, resets, collisions and falls; a line per
// level tells how far the drive is. With --maps DIR each driven level is also drawn
// from above into DIR/Level_NNN.png (roads, obstacles, route, start, finish, the
// driven path coloured by speed, hits and falls) and DIR/index.png shows them all.
// Prints one line per problem (file: element: message); exits 0 when clean, 1 when
// problems were found or a level could not be completed, 2 on bad usage.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "App.h"
#include "LevelDrive.h"
#include "LevelGeometry.h"
#include "engine/content/LevelValidator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFormat.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Level.h"

namespace {

int Usage(const char* why) {
    std::cerr << "levelcheck: " << why
              << "\nusage: levelcheck [--assets DIR] [--table PATH] [--no-build] [--no-drive] [--level N] "
                 "[--attempts K] [--maps DIR]\n";
    return 2;
}

void Print(const bl::LoadResult& r, int& problems) {
    for (const auto& e : r.errors) {
        std::cout << e.ToString() << "\n";
        ++problems;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string table = "Table/LevelTable_LevelDatas_a";
    bool build = true;
    bool drive = true;
    int onlyLevel = 0;
    int attempts = 2;
    std::string mapsDir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc)
            bl::Paths::SetAssetRoot(argv[++i]);
        else if (a == "--table" && i + 1 < argc)
            table = argv[++i];
        else if (a == "--no-build")
            build = false;
        else if (a == "--no-drive")
            drive = false;
        else if (a == "--level" && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            onlyLevel = std::atoi(argv[++i]);
        else if (a == "--attempts" && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            attempts = std::atoi(argv[++i]);
        else if (a == "--maps" && i + 1 < argc)
            mapsDir = argv[++i];
        else if (a == "-h" || a == "--help")
            return Usage("checks the level table and the levels it names"), 0;
        else
            return Usage(("unknown argument '" + a + "'").c_str());
    }
    bl::Log::SetMinLevel(bl::LogLevel::Warn);

    int problems = 0;
    std::vector<bl::LevelTableRow> rows;
    Print(bl::ValidateLevelTable(table), problems);
    bl::ReadLevelTable(table, rows); // errors already printed above

    if (build && !rows.empty()) {
        bl::Engine engine;
        RegisterAllComponents();
        std::set<std::pair<std::string, int>> done;
        for (const auto& row : rows) {
            if (row.World.empty() || !done.insert({row.World, row.Num}).second) continue;
            const std::string at = "/LevelDatas/" + std::to_string(&row - rows.data());
            if (!bl::SceneManager::Exists(row.World)) {
                std::cout << table << ": " << at << "/World: level " << row.LevelID
                          << " names the world scene '" << row.World << "', which does not exist\n";
                ++problems;
                continue;
            }
            bl::LoadResult world = bl::SceneManager::LoadSceneNow(row.World, bl::LoadSceneMode::Single);
            Print(world, problems);
            if (!world.Ok()) continue;
            const std::string level = bl::LevelTemplatePath(row.Num);
            if (auto t = bl::Resources::Load<bl::Template>(level)) {
                bl::LoadResult r;
                bl::GameObject* root = bl::SceneFormat::Instantiate(*t, nullptr, &r);
                if (!root && r.Ok())
                    r.errors.push_back({t->file, "/", "the template could not be instantiated"});
                // What the game needs to play it, named with the table row that uses it.
                const std::string missing = root ? Level::MissingPart(root) : "";
                if (!missing.empty())
                    r.errors.push_back({t->file, "/",
                                        "level " + std::to_string(row.LevelID) + " (table row " +
                                            std::to_string(&row - rows.data()) + ") has no " + missing});
                if (root) {
                    engine.Step(1.f / 60.f); // colliders into the physics world
                    for (const LevelProblem& p : CheckLevelGeometry(root)) {
                        const bool inLevel = p.Element.rfind(root->name, 0) == 0;
                        std::cout
                            << (inLevel
                                    ? t->file
                                    : (bl::Paths::AssetRoot() / "scenes" / (row.World + ".json")).string())
                            << ": " << (p.Element.empty() ? root->name : p.Element) << ": level "
                            << row.LevelID << ": " << p.Message << "\n";
                        ++problems;
                    }
                    bl::GameObject::Destroy(root);
                }
                Print(r, problems);
            } else {
                std::cout << table << ": " << at << "/Num: level " << row.LevelID
                          << " names the level template '" << level << "', which cannot be loaded\n";
                ++problems;
            }
            engine.Step(1.f / 60.f); // wakes the objects: Start-time checks log here
        }
    }
    int notCompleted = 0;
    if (drive && build && problems == 0 && !rows.empty()) {
        LevelDriveOptions options;
        options.MaxAttempts = attempts;
        for (const auto& row : rows)
            if (onlyLevel == 0 || row.LevelID == onlyLevel) options.Levels.push_back(row.LevelID);
        std::vector<MapIndexEntry> index;
        options.Maps = !mapsDir.empty();
        if (options.Maps) {
            std::error_code ec;
            std::filesystem::create_directories(mapsDir, ec);
            if (ec) {
                std::cerr << "levelcheck: " << mapsDir << ": " << ec.message() << "\n";
                return 2;
            }
        }
        options.OnLevel = [&](const LevelDriveResult& r, size_t i, size_t count) {
            std::cout << FormatDriveProgress(r, i, count) << std::endl;
            if (!options.Maps) return;
            const auto file = std::filesystem::path(mapsDir) / fmt::format("Level_{:03}.png", r.Level);
            std::string error;
            if (!DrawLevelMap(r.Map).Image.WritePng(file, &error))
                std::cerr << "levelcheck: " << error << "\n";
            index.push_back({r.Level, r.Completed, DrawLevelThumbnail(r.Map, 240)});
        };
        auto results = DriveLevels(options);
        if (options.Maps) {
            const auto file = std::filesystem::path(mapsDir) / "index.png";
            std::string error;
            if (DrawMapIndex(index).WritePng(file, &error))
                std::cout << "levelcheck: maps of " << index.size() << " level(s) in " << mapsDir << "\n";
            else
                std::cerr << "levelcheck: " << error << "\n";
        }
        std::cout << FormatDriveTable(results);
        for (const auto& r : results)
            if (!r.Completed) ++notCompleted;
        if (notCompleted)
            std::cout << "levelcheck: " << notCompleted << " level(s) the autopilot could not complete\n";
    } else if (drive && problems > 0) {
        std::cout << "levelcheck: levels not driven until the problems above are fixed\n";
    }
    if (problems == 0 && notCompleted == 0)
        std::cout << "levelcheck: " << rows.size() << " level(s) OK\n";
    else
        std::cout << "levelcheck: " << problems << " problem(s)\n";
    return problems == 0 && notCompleted == 0 ? 0 : 1;
}

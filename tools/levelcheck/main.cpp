// levelcheck [--assets DIR] [--table PATH] [--no-build]
//
// Checks the level table (default "Table/LevelTable_LevelDatas_a") and every world
// scene and level template its rows name: start marker, finish trigger, fall zone,
// routes with at least two points, mesh colliders with triangles. Unless --no-build,
// each world is then loaded and each level template instantiated in it, which also
// reports unknown components, unknown fields and broken references.
// Prints one line per problem (file: JSON path: message); exits 0 when clean, 1 when
// problems were found, 2 on bad usage.
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "App.h"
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
    std::cerr << "levelcheck: " << why << "\nusage: levelcheck [--assets DIR] [--table PATH] [--no-build]\n";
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
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc)
            bl::Paths::SetAssetRoot(argv[++i]);
        else if (a == "--table" && i + 1 < argc)
            table = argv[++i];
        else if (a == "--no-build")
            build = false;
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
                Print(r, problems);
            } else {
                std::cout << table << ": " << at << "/Num: level " << row.LevelID
                          << " names the level template '" << level << "', which cannot be loaded\n";
                ++problems;
            }
            engine.Step(1.f / 60.f); // wakes the objects: Start-time checks log here
        }
    }
    if (problems == 0)
        std::cout << "levelcheck: " << rows.size() << " level(s) OK\n";
    else
        std::cout << "levelcheck: " << problems << " problem(s)\n";
    return problems == 0 ? 0 : 1;
}

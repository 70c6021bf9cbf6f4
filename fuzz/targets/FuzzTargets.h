#pragma once
// Entry points of the fuzz targets. Each takes arbitrary bytes and must never
// crash, hang or grow without bound; an entry aborts when one of its own
// invariants breaks. libFuzzer drives them (fuzz/FuzzMain.cpp, clang), and the
// corpus replay (fuzz/Replay.cpp, the normal compiler) runs every saved input
// through the same functions in `make test`.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// A scene file followed by templates it may use ("T/0", "T/1", ...), separated by
// lines "--"; the scene is loaded with every component type, then stepped.
int Scene(const std::uint8_t* data, std::size_t size);
// A remote configuration document.
int RemoteConfig(const std::uint8_t* data, std::size_t size);
// A user settings file over a fixed built-in one.
int Settings(const std::uint8_t* data, std::size_t size);
// The stored text of an int list.
int IntList(const std::uint8_t* data, std::size_t size);
// A level table, read by the engine's validator and by the game's table.
int LevelTable(const std::uint8_t* data, std::size_t size);
// A skin table document.
int SkinTable(const std::uint8_t* data, std::size_t size);
// An ad waterfall order string, parsed by the mediation controller.
int AdOrder(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view Name; // the folder of its inputs under fuzz/corpus
    int (*Run)(const std::uint8_t*, std::size_t);
};
inline constexpr Target kTargets[] = {
    {"scene", Scene},           {"remoteconfig", RemoteConfig}, {"settings", Settings}, {"intlist", IntList},
    {"leveltable", LevelTable}, {"skintable", SkinTable},       {"adorder", AdOrder},
};

// A scratch folder for this process (files the loaders read from disk).
const char* ScratchDir();

} // namespace fuzz

// Committed writes per second of the profile store (each SetInt is one commit in
// WAL mode), on a temporary file.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/store/PersistentStore.h"

namespace {

std::filesystem::path TempDbPath() {
    // mkdtemp overwrites the XXXXXX in this string, so tmpl names the real directory afterwards.
    // Each call gets a fresh directory, which lets the callers delete the whole parent path when
    // done.
    std::string tmpl = (std::filesystem::temp_directory_path() / "busline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return "busline-bench.db";
    return std::filesystem::path(tmpl) / "profile.db";
}

void BM_StoreCommittedSetInt(benchmark::State& state) {
    const auto path = TempDbPath();
    auto store = bl::PersistentStore::Open(path);
    // A profile-sized working set of keys, rewritten over and over like the game does.
    std::string keys[32];
    // Key names are built up front so that string formatting is not timed with the writes.
    for (int i = 0; i < 32; ++i)
        keys[i] = "Key" + std::to_string(i);
    int n = 0;
    for (auto _ : state) {
        // The mask cycles through the 32 keys and needs the array size to stay a power of two.
        // Key1 receives 1, then 33, then 65, so every write changes the stored value.
        store->SetInt(keys[n & 31], n);
        ++n;
    }
    state.counters["writes_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The store must be released before its directory is removed.
    store.reset();
    std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(BM_StoreCommittedSetInt)->MinTime(1.0)->UseRealTime();

void BM_StoreCommittedSetString(benchmark::State& state) {
    const auto path = TempDbPath();
    auto store = bl::PersistentStore::Open(path);
    const std::string value = "3|5|7|9|11|13|17|19";
    int n = 0;
    // Even n writes UserName and odd n writes UnlockedSkin, always with the same text.
    for (auto _ : state)
        store->SetString((n++ & 1) ? "UnlockedSkin" : "UserName", value);
    state.counters["writes_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    store.reset();
    std::filesystem::remove_all(path.parent_path());
}
BENCHMARK(BM_StoreCommittedSetString)->MinTime(1.0)->UseRealTime();

void BM_StoreGetInt(benchmark::State& state) {
    auto store = bl::PersistentStore::InMemory();
    // The key is present, so the loop times a successful lookup that returns 12 rather than the
    // fallback of 1.
    store->SetInt("LevelNum", 12);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->GetInt("LevelNum", 1));
}
BENCHMARK(BM_StoreGetInt);

} // namespace

BENCHMARK_MAIN();

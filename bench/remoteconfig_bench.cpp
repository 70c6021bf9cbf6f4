// Main-thread cost of a fetched remote document: saving the fetched layer and
// activating it, for the largest document the client accepts (MaxDocumentKeys).
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "services/remoteconfig/ConfigStore.h"
#include "services/remoteconfig/RemoteConfigClient.h"

namespace {

void BM_RemoteConfigSaveLayer(benchmark::State& state) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "busline-bench-rc-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    bl::svc::ConfigStore store;
    store.Open(std::filesystem::path(tmpl) / "profile.db");
    bl::svc::ConfigStore::Values values;
    for (int i = 0; i < state.range(0); ++i)
        values["key" + std::to_string(i)] = "value" + std::to_string(i);
    for (auto _ : state) {
        store.SaveLayer("fetched", values);
        store.SaveLayer("active", values);
    }
    std::filesystem::remove_all(tmpl);
}
BENCHMARK(BM_RemoteConfigSaveLayer)
    ->Arg(bl::svc::RemoteConfigClient::MaxDocumentKeys)
    ->Arg(88000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

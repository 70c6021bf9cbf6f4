#include <ostream>

#include "App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "game/ads/AdsSimulator.h"

int RunAdsSim(const AdsSimOptions& options, const std::string& assets, bool verbose, std::ostream& out) {
    if (!assets.empty()) bl::Paths::SetAssetRoot(assets);
    // Thousands of requests would bury the figures under the adapters' log lines.
    bl::Log::SetMinLevel(verbose ? bl::LogLevel::Debug : bl::LogLevel::Warn);
    RegisterAllComponents(); // the network adapters register with the mediation controller here
    const AdsSimReport report = AdsSimulator::Run(options);
    AdsSimulator::Print(report, out);
    for (const AdsSimFigures& f : report.Kinds)
        if (f.NoCallback) return 1;
    return 0;
}

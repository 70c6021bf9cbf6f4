// The real executable's coin economy at its limit: the autopilot wins levels and
// takes their free coins on a profile whose balance is a few coins short of the
// largest int.
#include <climits>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/store/PersistentStore.h"
#include "support/BuslineRun.h"

namespace fs = std::filesystem;

namespace {

TEST(EconomyE2ETest, ABalanceNearTheLimitStopsThereAfterThreeWins) {
    const fs::path dir = fs::temp_directory_path() / ("busline_economy_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path profile = dir / "profile.db";
    bl::PersistentStore::Open(profile)->SetInt("Coins", 2147483600);

    // Four attempts: the coins of the first three wins are taken before the fourth starts.
    const auto [status, out] =
        bl::test::RunBusline("--headless --autopilot --attempts 4 --profile " + profile.string());
    ASSERT_EQ(status, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    int wins = 0;
    for (size_t at = out.find("\"result\":\"success\""); at != std::string::npos;
         at = out.find("\"result\":\"success\"", at + 1))
        ++wins;
    ASSERT_GE(wins, 3) << out;

    auto store = bl::PersistentStore::Open(profile);
    EXPECT_EQ(store->GetInt("Coins"), INT_MAX);
    EXPECT_EQ(store->GetInt("CoinsInFlight"), 0);
    fs::remove_all(dir);
}

} // namespace

#pragma once
// A temporary profile, an analytics client of the test's own (clock it controls,
// remote values from a user settings file it writes) handed to the wrapper, and
// the recorded events read back as a player's `busline events` would list them.
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/ApplicationPause.h"
#include "engine/store/PersistentStore.h"
#include "game/analytics/GAWrapper.h"
#include "services/analytics/GameAnalyticsClient.h"
#include "services/analytics/RecordedEvents.h"
#include "services/settings/Settings.h"
#include "support/ProfileFixture.h"

namespace bl::test {

class AnalyticsFixture : public ProfileFixture {
protected:
    AnalyticsFixture() : ProfileFixture("busline-ga-", 500) {}

    void SetUp() override {
        ProfileFixture::SetUp();
        PersistentStore::SetCurrent(PersistentStore::Open(Profile()));
        std::filesystem::create_directories(m_dir / "settings");
        svc::Settings::SetUserDir(m_dir / "settings");
        svc::Settings::ReloadAll();
        ApplicationPause::Reset();
    }
    void TearDown() override {
        GAWrapper::UseClient(nullptr);
        m_client.reset();
        svc::Settings::SetUserDir({});
        svc::Settings::ReloadAll();
        ApplicationPause::Reset();
        PersistentStore::SetCurrent(nullptr);
        ProfileFixture::TearDown();
    }

    // `remote` is the "remote_configs" object a desktop run reads when no collector
    // is named; with `uploadUrl` the values come from the collector's answer instead.
    svc::GameAnalyticsClient& StartClient(const nlohmann::json& remote = nlohmann::json::object(),
                                          const std::string& uploadUrl = {}) {
        std::ofstream(m_dir / "settings" / "analytics.json")
            << nlohmann::json{{"remote_configs", remote}}.dump();
        svc::Settings::ReloadAll();
        svc::GameAnalyticsClient::Options options;
        options.MonotonicMs = [this] { return m_nowMs; };
        options.Upload.FlushInterval = std::chrono::milliseconds(20);
        m_client = std::make_unique<svc::GameAnalyticsClient>(Profile(), options);
        if (!uploadUrl.empty()) m_client->SetUploadUrl(uploadUrl);
        EXPECT_TRUE(m_client->InitializeFromSettings());
        GAWrapper::UseClient(m_client.get());
        return *m_client;
    }

    // Every recorded game event, oldest first.
    std::vector<nlohmann::json> Recorded() const {
        std::ostringstream out;
        EXPECT_EQ(svc::PrintRecordedEvents(Profile(), out), 0);
        std::vector<nlohmann::json> rows;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            auto row = nlohmann::json::parse(line);
            if (row["channel"] == "game") rows.push_back(row);
        }
        return rows;
    }

    std::unique_ptr<svc::GameAnalyticsClient> m_client;
    std::int64_t m_nowMs = 1000;
};

} // namespace bl::test

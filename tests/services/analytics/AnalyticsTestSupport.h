#pragma once
// A temporary profile per test and frame pumping for the analytics tests.
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/analytics/RecordedEvents.h"
#include "support/ProfileFixture.h"

namespace analytics_test {

class ProfileTest : public bl::test::ProfileFixture {
protected:
    ProfileTest() : ProfileFixture("busline-an-", 2500) {}

    // What `busline events` prints for the profile, one JSON object per line.
    std::vector<nlohmann::json> RecordedRows() {
        std::ostringstream out;
        EXPECT_EQ(bl::svc::PrintRecordedEvents(Profile(), out), 0);
        std::istringstream lines(out.str());
        std::vector<nlohmann::json> rows;
        for (std::string line; std::getline(lines, line);)
            rows.push_back(nlohmann::json::parse(line));
        return rows;
    }
};

} // namespace analytics_test

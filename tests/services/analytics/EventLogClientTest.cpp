// The event log records named events with their parameters, and refuses what the
// service would refuse.
#include "services/analytics/EventLogClient.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "AnalyticsTestSupport.h"
#include "services/analytics/RecordedEvents.h"

using namespace bl::svc;

namespace {

// Checks the event log by writing through the client and reading the rows back through the
// listing, so acceptance and storage are tested together.
class EventLogClientTest : public analytics_test::ProfileTest {};

TEST_F(EventLogClientTest, RecordsEventsWithParametersInOrder) {
    EventLogClient log(Profile());
    EXPECT_TRUE(log.LogEvent("[vk]init ads"));
    EXPECT_TRUE(log.LogEvent("remote ad config", {{"placement", "Interstitial"}}));
    // From here on each call breaks one rule: empty name, 41-character name, empty parameter key,
    // 101-character value. The row count of 2 below shows that none of them left a row.
    EXPECT_FALSE(log.LogEvent(""));
    EXPECT_FALSE(log.LogEvent(std::string(41, 'x')));
    EXPECT_FALSE(log.LogEvent("ok", {{"", "v"}}));
    EXPECT_FALSE(log.LogEvent("ok", {{"k", std::string(101, 'v')}}));

    auto rows = RecordedRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["event"]["name"], "[vk]init ads");
    EXPECT_EQ(rows[0]["channel"], "log");
    EXPECT_EQ(rows[0]["state"], "recorded");
    EXPECT_EQ(rows[1]["event"]["params"]["placement"], "Interstitial");
}

} // namespace

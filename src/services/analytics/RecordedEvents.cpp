/*
 * Opens a profile's event queue read-only and writes each stored row as one compact JSON line, so
 * inspecting a profile does not alter it.
 */
#include "services/analytics/RecordedEvents.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/analytics/AnalyticsTypes.h"
#include "services/analytics/EventQueue.h"

namespace bl::svc {

int PrintRecordedEvents(const std::filesystem::path& profile, std::ostream& out) {
    // With an error_code, a path that cannot be examined gives false instead of throwing, and is
    // reported like a missing file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(profile, ec)) {
        Log::Errorf("events: no profile at {}", profile.string());
        return 1;
    }
    EventQueue queue;
    if (!queue.OpenReadOnly(profile)) return 1;
    // Derived from the stored install id in the same way as in GameAnalyticsClient, so the event
    // ids computed below belong to the same user.
    const std::string userId = UserIdOf(queue.Meta("install_id", 0));
    bool ok = queue.ForEach([&](const EventQueue::Row& row) {
        // The ordered type prints keys in the order they are assigned here; plain json would sort
        // them.
        nlohmann::ordered_json line;
        line["id"] = row.Id;
        // The id the uploader sends with the event (uploaded channel only).
        if (row.Channel == "game") line["event_uuid"] = EventUuid(userId, row.Id);
        line["time_ms"] = row.CreatedMs;
        line["channel"] = row.Channel;
        line["category"] = row.Category;
        line["state"] = ToString(row.RowState);
        // Parsing without exceptions lets a damaged body through: it is printed as a JSON string
        // holding the raw text, and the listing goes on.
        auto event = nlohmann::ordered_json::parse(row.Body, nullptr, false);
        line["event"] = event.is_discarded() ? nlohmann::ordered_json(row.Body) : event;
        // Stored rows are not trusted to be UTF-8 (a damaged or hand-edited profile).
        out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    });
    // Lines written before the failure remain in the output, so a caller must look at the return
    // value to know that the list is complete.
    if (!ok) {
        Log::Errorf("events: reading the events of {} failed", profile.string());
        return 1;
    }
    return 0;
}

} // namespace bl::svc

#include "services/analytics/RecordedEvents.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/analytics/EventQueue.h"

namespace bl::svc {

int PrintRecordedEvents(const std::filesystem::path& profile, std::ostream& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(profile, ec)) {
        Log::Errorf("events: no profile at {}", profile.string());
        return 1;
    }
    EventQueue queue;
    if (!queue.OpenReadOnly(profile)) return 1;
    bool ok = queue.ForEach([&](const EventQueue::Row& row) {
        nlohmann::ordered_json line;
        line["id"] = row.Id;
        line["time_ms"] = row.CreatedMs;
        line["channel"] = row.Channel;
        line["category"] = row.Category;
        line["state"] = ToString(row.RowState);
        auto event = nlohmann::ordered_json::parse(row.Body, nullptr, false);
        line["event"] = event.is_discarded() ? nlohmann::ordered_json(row.Body) : event;
        out << line.dump() << '\n';
    });
    if (!ok) {
        Log::Errorf("events: reading the events of {} failed", profile.string());
        return 1;
    }
    return 0;
}

} // namespace bl::svc

/*
 * Checks a named event and its text parameters against EventRules, then stores it as a JSON object
 * in the client's own EventQueue, in state Recorded, which PendingBatch does not select.
 */
#include "services/analytics/EventLogClient.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "services/analytics/EventRules.h"

namespace bl::svc {

EventLogClient::EventLogClient(const std::filesystem::path& profileDb, std::size_t queueCapacity) {
    m_queue.Open(profileDb, queueCapacity);
}

bool EventLogClient::LogEvent(std::string_view name, const Params& params) {
    std::string error = EventRules::CheckLogEvent(name);
    if (error.empty() && params.size() > EventRules::MaxLogParams) error = "more than 25 parameters";
    // Stops at the first error; one bad parameter drops the whole event.
    for (std::size_t i = 0; error.empty() && i < params.size(); ++i)
        error = EventRules::CheckLogParam(params[i].first, params[i].second);
    if (!error.empty()) {
        Log::Warnf("analytics: log event \"{}\" refused: {}", name, error);
        return false;
    }
    nlohmann::json body = {{"name", name}};
    if (!params.empty()) {
        // Parameters are set by key, so the last value wins when a name is given twice.
        auto& p = body["params"] = nlohmann::json::object();
        for (auto& [key, value] : params)
            p[key] = value;
    }
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // Row ids start at 1, which leaves 0 free to mean that nothing was stored.
    return m_queue.Append("log", "log", body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                          EventQueue::State::Recorded, now) != 0;
}

} // namespace bl::svc

#pragma once
// Our event-log service, desktop client: events logged by name, with optional
// text parameters, recorded in the persistent queue (channel "log") and listed by
// `busline events`. They are not uploaded.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/analytics/EventQueue.h"

namespace bl::svc {

class EventLogClient {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;

    explicit EventLogClient(const std::filesystem::path& profileDb,
                            std::size_t queueCapacity = EventQueue::DefaultCapacity);

    // True when the event was recorded; a name or parameter the service would
    // refuse is logged and the event dropped.
    bool LogEvent(std::string_view name, const Params& params = {});

private:
    EventQueue m_queue;
};

} // namespace bl::svc

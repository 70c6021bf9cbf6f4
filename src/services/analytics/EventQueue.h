#pragma once
// The persistent event queue in the profile database (tables analytics_events and
// analytics_meta; own connection, WAL). An event is committed before Append
// returns, so an accepted event survives the process being killed.
//
// Rows are kept after upload with their state, so `busline events` can list what
// was recorded: Pending (waiting for upload), Sent (acknowledged by the collector),
// Rejected (refused by the collector, kept for inspection), Recorded (event-log
// events, which are only recorded). The table holds at most `capacity` rows: when
// it is full, the oldest finished rows go first, then the oldest pending ones,
// which are counted as dropped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/sqlite/SqliteDb.h"

namespace bl::svc {

class EventQueue {
public:
    static constexpr std::size_t DefaultCapacity = 10000;
    enum class State { Pending = 0, Sent = 1, Rejected = 2, Recorded = 3 };

    struct Row {
        std::int64_t Id = 0;
        std::int64_t CreatedMs = 0;
        std::string Channel;  // "game" (uploaded) or "log" (event log)
        std::string Category; // "design", "progression", "resource", "ads", "log"
        std::string Body;     // a JSON object
        State RowState = State::Pending;
    };

    EventQueue() = default;
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    bool Open(const std::filesystem::path& file, std::size_t capacity = DefaultCapacity);
    // For listing only: never creates or changes anything.
    bool OpenReadOnly(const std::filesystem::path& file);
    bool IsOpen() const { return m_db.IsOpen(); }

    // The new row's id, or 0 when the event could not be stored (logged).
    std::int64_t Append(std::string_view channel, std::string_view category, std::string_view body,
                        State state, std::int64_t createdMs);

    // Oldest pending rows of `channel`, at most `maxRows`.
    std::vector<Row> PendingBatch(std::string_view channel, std::size_t maxRows);
    bool SetState(const std::vector<std::int64_t>& ids, State state);

    // Every row, oldest first.
    bool ForEach(const std::function<void(const Row&)>& visit) const;

    std::int64_t DroppedCount() const;
    std::size_t Count(State state) const;
    // A number stored beside the queue (the install id).
    std::int64_t Meta(const char* name, std::int64_t fallback) const;
    bool SetMeta(const char* name, std::int64_t value);

private:
    bool Trim();
    SqliteDb m_db{"analytics"};
    std::size_t m_capacity = DefaultCapacity;
};

const char* ToString(EventQueue::State state);

} // namespace bl::svc

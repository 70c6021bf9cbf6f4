#pragma once
// Results and status blocks of the remote configuration client.
#include <chrono>
#include <cstdint>
#include <string>

namespace bl::svc {

enum class DependencyStatus { Available, UnavailableOther };
const char* ToString(DependencyStatus status);

// How an asynchronous step ended, as its continuation sees it.
enum class TaskStatus { Completed, Faulted, Canceled };

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };

// Where a value came from: activated remote values, the registered defaults, or
// neither (an empty text).
enum class ValueSource { Remote, Default, Static };

using WallTime = std::chrono::system_clock::time_point;

struct ConfigInfo {
    LastFetchStatus Status = LastFetchStatus::Pending;
    FetchFailureReason FailureReason = FetchFailureReason::None;
    WallTime ThrottledEndTime{}; // until when the server asked us not to fetch
    WallTime FetchTime{};        // the last successful fetch (epoch when none)
};

struct ConfigValue {
    std::string StringValue;
    ValueSource Source = ValueSource::Static;
};

// "2026-12-23 07:40:00 UTC", for log lines.
std::string FormatWallTime(WallTime time);

} // namespace bl::svc

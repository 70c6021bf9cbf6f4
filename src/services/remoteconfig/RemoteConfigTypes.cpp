/*
 * Gives the printable forms of a dependency state and of a time in UTC.
 */
#include "services/remoteconfig/RemoteConfigTypes.h"

#include <ctime>

namespace bl::svc {

const char* ToString(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a value outside the enum, which then reads as unavailable.
    return "UnavailableOther";
}

std::string FormatWallTime(WallTime time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

} // namespace bl::svc

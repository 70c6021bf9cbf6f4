#pragma once
// The collector's acceptance rules, checked before an event is queued: an event
// the collector would refuse is logged and dropped here, so it can never sit at
// the head of the queue blocking the ones behind it. Each check returns an empty
// text when the event is acceptable, else what is wrong with it.
#include <optional>
#include <string>
#include <string_view>

namespace bl::svc {

class EventRules {
public:
    static constexpr std::size_t MaxDesignParts = 5;
    static constexpr std::size_t MaxDesignPartLength = 32;
    static constexpr std::size_t MaxFieldLength = 64;
    static constexpr std::size_t MaxLogNameLength = 40;
    static constexpr std::size_t MaxLogParams = 25;
    static constexpr std::size_t MaxLogValueLength = 100;

    // Every text field must be valid UTF-8 (the collector and the JSON writer refuse
    // anything else) without control characters.
    static bool ValidUtf8(std::string_view text);

    // 1 to 5 parts separated by ":", each 1 to 32 printable characters.
    static std::string CheckDesign(std::string_view eventId, std::optional<double> value);
    // Part 1 is required; a part may only be given when the one before it is.
    static std::string CheckProgression(std::string_view part1, std::string_view part2,
                                        std::string_view part3);
    // A positive, finite amount and non-empty currency, item type and item id.
    static std::string CheckResource(std::string_view currency, double amount, std::string_view itemType,
                                     std::string_view itemId);
    static std::string CheckAd(std::string_view networkName, std::string_view placement,
                               std::optional<long long> durationMs);
    static std::string CheckLogEvent(std::string_view name);
    static std::string CheckLogParam(std::string_view name, std::string_view value);
};

} // namespace bl::svc

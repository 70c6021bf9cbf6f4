/*
 * Turns analytics enum values and ids into the text the collector is sent. Nothing here keeps
 * state, and the returned views point at string literals, so they stay valid for the whole run.
 */
#include "services/analytics/AnalyticsTypes.h"

namespace bl::svc {

std::string_view ToString(GAProgressionStatus status) {
    switch (status) {
    case GAProgressionStatus::Start:
        return "Start";
    case GAProgressionStatus::Complete:
        return "Complete";
    case GAProgressionStatus::Fail:
        return "Fail";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "";
}

std::string_view ToString(GAResourceFlow flow) {
    switch (flow) {
    case GAResourceFlow::Source:
        return "Source";
    case GAResourceFlow::Sink:
        return "Sink";
    }
    return "";
}

std::string_view ToString(GAAdAction action) {
    switch (action) {
    case GAAdAction::Clicked:
        return "clicked";
    case GAAdAction::Show:
        return "show";
    case GAAdAction::FailedShow:
        return "failed_show";
    case GAAdAction::RewardReceived:
        return "reward_received";
    case GAAdAction::Request:
        return "request";
    case GAAdAction::Loaded:
        return "loaded";
    }
    return "";
}

std::string_view ToString(GAAdType type) {
    switch (type) {
    case GAAdType::Video:
        return "video";
    case GAAdType::RewardedVideo:
        return "rewarded_video";
    case GAAdType::Playable:
        return "playable";
    case GAAdType::Interstitial:
        return "interstitial";
    case GAAdType::OfferWall:
        return "offer_wall";
    case GAAdType::Banner:
        return "banner";
    }
    return "";
}

std::string UserIdOf(std::int64_t installId) {
    static const char* digits = "0123456789abcdef";
    // Unsigned, so a negative id keeps its bit pattern: -1 gives sixteen f digits.
    std::uint64_t v = static_cast<std::uint64_t>(installId);
    std::string s(16, '0');
    // Fills from the last digit backwards, four bits a turn; small ids keep their leading zeros,
    // so 255 becomes fourteen zeros and ff.
    for (int i = 15; i >= 0; --i, v >>= 4)
        s[static_cast<std::size_t>(i)] = digits[v & 15];
    return s;
}

// Depends on nothing but its arguments, so resending a row repeats its id: user ab, row 7 gives
// ab-7.
std::string EventUuid(std::string_view userId, std::int64_t rowId) {
    return std::string(userId) + "-" + std::to_string(rowId);
}

std::string_view PlatformName() {
#ifdef __EMSCRIPTEN__
    return "web";
#else
    return "linux";
#endif
}

} // namespace bl::svc

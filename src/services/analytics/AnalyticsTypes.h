#pragma once
// Event vocabulary of the game-analytics collector.
#include <cstdint>
#include <string>
#include <string_view>

namespace bl::svc {

enum class GAProgressionStatus { Start, Complete, Fail };
enum class GAResourceFlow { Source, Sink };
enum class GAAdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class GAAdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

// The collector's spelling of each value ("Complete", "Sink", "failed_show", "rewarded_video").
std::string_view ToString(GAProgressionStatus status);
std::string_view ToString(GAResourceFlow flow);
std::string_view ToString(GAAdAction action);
std::string_view ToString(GAAdType type);

// The platform the collector files this build's sessions and events under: the page is
// its own platform, so its players are told apart from the desktop's.
std::string_view PlatformName();

// The user id sent to the collector: the install id as 16 hex digits.
std::string UserIdOf(std::int64_t installId);
// The id that lets the collector drop a second copy of a queued event.
std::string EventUuid(std::string_view userId, std::int64_t rowId);

} // namespace bl::svc

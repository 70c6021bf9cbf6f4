#pragma once
// Event vocabulary of the game-analytics collector.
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

} // namespace bl::svc

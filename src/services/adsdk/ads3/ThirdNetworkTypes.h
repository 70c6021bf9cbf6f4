#pragma once
// Value types and the listener of the third sandbox network.
#include <string>

namespace bl::svc::ads3 {

enum class ShowResult { Failed, Skipped, Finished };

// Nothing to choose in the sandbox; kept so that calls read as "show with the
// default options".
struct ShowOptions {};

enum class BannerPosition { TopCenter, BottomCenter };

// Receives the network's notifications on the main thread, at least one frame
// after their cause.
class IListener {
public:
    virtual ~IListener() = default;
    virtual void OnReady(const std::string& placementId) = 0;
    virtual void OnError(const std::string& message) = 0;
    virtual void OnStart(const std::string& placementId) = 0;
    virtual void OnFinish(const std::string& placementId, ShowResult result) = 0;
};

} // namespace bl::svc::ads3

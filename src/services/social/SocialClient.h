#pragma once
// Our social/attribution service, desktop client: initialise (completing at least
// one frame later on the main thread), report app activation, switch advertiser
// tracking. The app id is a setting (assets/settings/social.json "app_id").
#include <functional>
#include <memory>
#include <string>

namespace bl::svc {

class SocialClient {
public:
    using InitCallback = std::function<void()>;
    // Told when the service's own interface covers (false) or uncovers (true) the game.
    using HideCallback = std::function<void(bool isGameShown)>;

    SocialClient();                           // app id from settings
    explicit SocialClient(std::string appId); // tests
    SocialClient(const SocialClient&) = delete;
    SocialClient& operator=(const SocialClient&) = delete;

    bool IsInitialized() const;
    // `onInitComplete` runs on the main thread a frame later, initialised or not
    // (without an app id it is not); the callback asks IsInitialized.
    void Init(InitCallback onInitComplete, HideCallback onHide = {});
    // The app-activation event; ignored (logged) before initialisation.
    void ActivateApp();
    int ActivationCount() const;
    void SetAdvertiserTrackingEnabled(bool enabled);
    bool AdvertiserTrackingEnabled() const;
    const std::string& AppId() const;

    // Desktop stand-in for the service's interface appearing over the game (no
    // real one exists here); calls the hide callback with !shown.
    void SetOverlayShown(bool shown);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace bl::svc

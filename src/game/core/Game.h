#pragma once
// The registry of the game's plain services. Each is created on first request and
// the same instance is handed out for the rest of the process. Creating User reads
// the profile from the current store; the registry never calls a service's Init.
#include <memory>

class User;
class SkinManager;
class LevelManager1;
class EventManager;

namespace GGame {

class Game {
public:
    Game() = delete;

    static ::User& User();
    static ::SkinManager& SkinManager();
    static ::LevelManager1& LevelManager();
    static ::EventManager& EventManager();

    // Set by the analytics bootstrap once all analytics back-ends are up.
    static bool IsAnalysisInited() { return s_isAnalysisInited; }
    static void SetIsAnalysisInited(bool value) { s_isAnalysisInited = value; }
    static bool IsAdsInited() { return s_isAdsInited; }
    static void SetIsAdsInited(bool value) { s_isAdsInited = value; }
    static bool IsAllModuleInited() { return s_isAnalysisInited && s_isAdsInited; }

    // Drops the cached services and clears the flags, so the next request creates
    // fresh ones (a new profile store, or a test starting clean).
    static void Reset();

private:
    static inline bool s_isAnalysisInited = false;
    static inline bool s_isAdsInited = false;
    static inline std::shared_ptr<::LevelManager1> s_levelManager;
    static inline std::shared_ptr<::SkinManager> s_skinManager;
    static inline std::shared_ptr<::User> s_user;
    static inline std::shared_ptr<::EventManager> s_eventManager;
};

} // namespace GGame

/*
 * Hands out the shared services through static pointers that are filled on first request.
 */
#include "game/core/Game.h"

#include "game/core/LevelManager1.h"
#include "game/core/Singleton.h"
#include "game/core/SkinManager.h"
#include "game/core/User.h"
#include "game/framework/EventManager.h"

namespace GGame {
namespace {

// Singleton is asked only while the field is empty; later calls return the cached object.
template <class T> T& Cached(std::shared_ptr<T>& field) {
    if (!field) {
        Singleton<T>::Create();
        field = Singleton<T>::SharedInstance();
    }
    return *field;
}

} // namespace

::User& Game::User() {
    return Cached(s_user);
}
::SkinManager& Game::SkinManager() {
    return Cached(s_skinManager);
}
::LevelManager1& Game::LevelManager() {
    return Cached(s_levelManager);
}
::EventManager& Game::EventManager() {
    return Cached(s_eventManager);
}

// References taken before this may dangle afterwards, so callers must fetch the services again.
void Game::Reset() {
    s_user.reset();
    s_skinManager.reset();
    s_levelManager.reset();
    s_eventManager.reset();
    s_isAnalysisInited = false;
    s_isAdsInited = false;
}

} // namespace GGame

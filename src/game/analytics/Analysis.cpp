/*
 * Keeps one instance across scene loads and lets it own and start the back-ends; a duplicate
 * destroys itself before Init, so they start once.
 */
#include "game/analytics/Analysis.h"

#include "engine/core/GameObject.h"
#include "game/analytics/FBWrapper.h"
#include "game/core/Game.h"

void Analysis::Awake() {
    if (s_instance && s_instance.Get() != this) {
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(gameObject());
    s_instance = bl::Ref<Analysis>(this);
    Init();
}

void Analysis::OnDestroy() {
    // A dying duplicate must not clear the survivor's reference.
    if (s_instance.Get() == this) s_instance.Reset();
}

void Analysis::Init() {
    list.push_back(std::make_unique<FBWrapper>());
    for (auto& member : list)
        member->Init();
    GGame::Game::SetIsAnalysisInited(true);
}

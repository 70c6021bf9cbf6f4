/*
 * Re-translates captions by walking the root objects of the loaded scenes and calling Localize on
 * the Text components below them.
 */
#include "engine/ui/TextLocalizer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/i18n/Localization.h"
#include "engine/ui/Text.h"

namespace bl {

namespace {

void RelocalizeScene(const Scene* scene) {
    if (!scene) return;
    for (GameObject* root : scene->GetRootGameObjects())
        for (Text* t : root->GetComponentsInChildren<Text>(true))
            t->Localize();
}

} // namespace

void TextLocalizer::Install() {
    static Connection connection;
    // The static connection makes Install repeatable: while it is connected, another call adds no
    // second listener.
    if (!connection.Connected()) connection = Localization::OnChanged([] { RelocalizeLoadedScenes(); });
}

void TextLocalizer::RelocalizeLoadedScenes() {
    if (!Engine::HasCurrent()) return;
    Engine& engine = Engine::Current();
    // The persistent scene is left out here and done last, so it is walked once whether or not
    // Scenes() lists it.
    for (const auto& scene : engine.Scenes())
        if (scene.get() != engine.PersistentScene()) RelocalizeScene(scene.get());
    RelocalizeScene(engine.PersistentScene());
}

} // namespace bl

#include "game/core/Launch.h"

#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"

void Launch::Awake() {
    if (s_instance && s_instance.Get() != this) {
        m_duplicate = true;
        bl::GameObject::Destroy(gameObject());
        return;
    }
    bl::GameObject::DontDestroyOnLoad(gameObject());
    s_instance = bl::Ref<Launch>(this);
}

void Launch::Start() {
    // Destruction is deferred to the end of the frame, so a duplicate could reach
    // Start before it is gone; it must not boot a second time.
    if (!m_duplicate) StartTask(Boot());
}

void Launch::OnDestroy() {
    // Only the live boot object gives up Instance: a duplicate destroying itself
    // must not make the next duplicate look like the first.
    if (s_instance.Get() == this) s_instance.Reset();
}

void Launch::Close() {
    s_instance.Reset();
    bl::GameObject::Destroy(gameObject());
}

bl::Task Launch::Boot() {
    co_await bl::Seconds(0.5f);
    co_await bl::NextFrame();
    co_await bl::NextFrame();
    // The boot object survives the single load: it was moved out of the boot scene.
    bl::SceneManager::LoadScene("Main", bl::LoadSceneMode::Single);
    co_await bl::NextFrame();
    co_await bl::NextFrame();
    co_await bl::Seconds(0.5f);
    Close();
}

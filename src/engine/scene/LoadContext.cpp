/*
 * Collects the errors of one load and turns reference paths written as text into objects.
 * References are queued through Defer while objects are being built and run by ResolveDeferred
 * afterwards, since a path may name an object that is built later. The `roots` list has to be
 * filled before that call, because plain paths are searched there.
 */
#include "engine/scene/LoadContext.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace bl {

// An empty JSON path prints as "/", so an error about the whole document reads "a.json: /:
// message".
std::string LoadError::ToString() const { return file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message; }

std::string LoadResult::ToString() const {
    std::string s;
    for (auto& e : errors) s += (s.empty() ? "" : "\n") + e.ToString();
    return s;
}

void LoadContext::Error(const std::string& jsonPath, const std::string& message) {
    m_result.errors.push_back({m_file, jsonPath, message});
}

void LoadContext::Defer(std::string jsonPath, std::string refPath, std::function<bool()> resolve) {
    m_deferred.push_back({std::move(jsonPath), std::move(refPath), std::move(resolve)});
}

void LoadContext::ResolveDeferred() {
    for (auto& d : m_deferred)
        if (!d.resolve()) Error(d.jsonPath, "reference '" + d.refPath + "' resolves to nothing");
    m_deferred.clear();
}

// `from` matters just for paths that start with '.', and must not be null there. An empty path
// gives null.
GameObject* LoadContext::ResolvePath(GameObject* from, const std::string& path) const {
    if (path.empty()) return nullptr;
    if (path[0] == '.') {
        Transform* t = from->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    if (path[0] == '/') {
        // Every loaded scene, inactive objects included: a file may wire to a
        // switched-off panel.
        std::string_view rest(path);
        rest.remove_prefix(1);
        std::string_view first = rest.substr(0, rest.find('/'));
        // "/A/B/C" splits into first "A" and tail "B/C". "/A" and "/A/" both leave an empty tail
        // and mean the root itself.
        std::string_view tail = first.size() < rest.size() ? rest.substr(first.size() + 1) : std::string_view{};
        auto& engine = Engine::Current();
        auto search = [&](Scene* s) -> GameObject* {
            if (!s) return nullptr;
            for (GameObject* root : s->GetRootGameObjects())
                if (root->name == first) {
                    // Root names may repeat: if this root lacks the tail, the search goes on to
                    // the next root of that name.
                    if (tail.empty()) return root;
                    if (Transform* t = root->transform()->Find(tail)) return t->gameObject();
                }
            return nullptr;
        };
        for (auto& s : engine.Scenes())
            if (auto* g = search(s.get())) return g;
        return search(engine.PersistentScene());
    }
    std::string_view p(path);
    std::string_view first = p.substr(0, p.find('/'));
    std::string_view tail = first.size() < p.size() ? p.substr(first.size() + 1) : std::string_view{};
    for (GameObject* root : roots)
        if (root->name == first) {
            if (tail.empty()) return root;
            if (Transform* t = root->transform()->Find(tail)) return t->gameObject();
        }
    return nullptr;
}

} // namespace bl

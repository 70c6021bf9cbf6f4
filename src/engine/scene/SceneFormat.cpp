#include "engine/scene/SceneFormat.h"

#include <algorithm>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/ComponentRegistry.h"

namespace bl {
namespace SceneFormat {

namespace {

using nlohmann::json;

struct Builder {
    LoadContext& ctx;
    std::vector<std::pair<GameObject*, bool>> activeFlags; // parents before children
    InstantiateOptions options{};

    GameObject* BuildObject(const json& j, const std::string& path, Transform* parent, Scene* scene) {
        if (!j.is_object()) {
            ctx.Error(path, "expected an object");
            return nullptr;
        }
        static const std::set<std::string> known = {"name",  "active", "layer",      "tag",     "position",
                                                    "rotation", "scale", "components", "children", "template"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) ctx.Error(path + "/" + it.key(), "unknown key '" + it.key() + "'");

        GameObject* go = nullptr;
        if (j.contains("template")) {
            go = BuildFromTemplate(j["template"], path + "/template", parent, scene);
            if (!go) return nullptr;
        } else {
            std::string name = "GameObject";
            if (j.contains("name")) {
                if (j["name"].is_string())
                    name = j["name"].get<std::string>();
                else
                    ctx.Error(path + "/name", "expected a string");
            }
            go = parent ? GameObject::Create(name, parent) : GameObject::Create(name, scene);
            go->SetActive(false);
        }
        if (j.contains("template") && j.contains("name") && j["name"].is_string()) go->name = j["name"].get<std::string>();

        bool fromTemplate = j.contains("template");
        bool active = true;
        bool hasActive = false;
        if (j.contains("active")) {
            if (j["active"].is_boolean()) {
                active = j["active"].get<bool>();
                hasActive = true;
            } else {
                ctx.Error(path + "/active", "expected true or false");
            }
        }
        if (!fromTemplate) {
            activeFlags.push_back({go, active});
        } else if (hasActive) {
            for (auto& f : activeFlags)
                if (f.first == go) f.second = active; // the file overrides the template's flag
        }
        if (j.contains("layer")) {
            if (j["layer"].is_number_integer() && j["layer"].get<int>() >= 0 && j["layer"].get<int>() < 32)
                go->layer = j["layer"].get<int>();
            else
                ctx.Error(path + "/layer", "expected an integer from 0 to 31");
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string())
                go->tag = j["tag"].get<std::string>();
            else
                ctx.Error(path + "/tag", "expected a string");
        }
        ReadTransform(j, path, *go);

        if (j.contains("components")) {
            const json& comps = j["components"];
            if (!comps.is_array()) {
                ctx.Error(path + "/components", "expected a list");
            } else {
                for (size_t i = 0; i < comps.size(); ++i)
                    BuildComponent(comps[i], path + "/components/" + std::to_string(i), *go);
            }
        }
        if (j.contains("children")) {
            const json& kids = j["children"];
            if (!kids.is_array()) {
                ctx.Error(path + "/children", "expected a list");
            } else {
                for (size_t i = 0; i < kids.size(); ++i)
                    BuildObject(kids[i], path + "/children/" + std::to_string(i), go->transform(), scene);
            }
        }
        return go;
    }

    void ReadTransform(const json& j, const std::string& path, GameObject& go) {
        Transform* t = go.transform();
        if (j.contains("position")) {
            Vec3 p;
            if (FieldCodec<Vec3>::Read(p, j["position"], ctx, path + "/position", go)) t->SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            Quat q;
            if (FieldCodec<Quat>::Read(q, j["rotation"], ctx, path + "/rotation", go)) t->SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            Vec3 s;
            if (FieldCodec<Vec3>::Read(s, j["scale"], ctx, path + "/scale", go)) t->SetLocalScale(s);
        }
    }

    void BuildComponent(const json& j, const std::string& path, GameObject& go) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            ctx.Error(path, "a component needs a \"type\" name");
            return;
        }
        std::string type = j["type"].get<std::string>();
        auto* entry = ComponentRegistry::Get().Find(type);
        // A display copy needs only what draws; a type this program does not know
        // (a tool that renders models without the game's code) cannot draw.
        if (!entry && options.DisplayOnly) return;
        if (!entry) {
            ctx.Error(path + "/type", "unknown component type '" + type + "'");
            return;
        }
        if (options.DisplayOnly && !entry->display) return;
        Component* c = entry->create(go);
        if (!c) {
            ctx.Error(path, "component '" + type + "' could not be created");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            if (key == "enabled") {
                if (it.value().is_boolean())
                    c->SetEnabled(it.value().get<bool>());
                else
                    ctx.Error(path + "/enabled", "expected true or false");
                continue;
            }
            auto* field = entry->FindField(key);
            if (!field) {
                ctx.Error(path + "/" + key, "unknown field '" + key + "' of " + type);
                continue;
            }
            field->read(*c, it.value(), ctx, path + "/" + key);
        }
    }

    GameObject* BuildFromTemplate(const json& ref, const std::string& path, Transform* parent, Scene* scene) {
        if (!ref.is_string()) {
            ctx.Error(path, "expected a template path");
            return nullptr;
        }
        auto t = Resources::Load<Template>(ref.get<std::string>());
        if (!t) {
            ctx.Error(path, "template '" + ref.get<std::string>() + "' could not be loaded");
            return nullptr;
        }
        // The template's own references resolve inside its own instance.
        LoadContext inner(t->file);
        Builder b{inner, {}, options};
        GameObject* root = b.BuildObject(t->root, "", parent, scene);
        if (root) inner.roots = {root};
        inner.ResolveDeferred();
        for (auto& e : inner.Result().errors) ctx.Error(path, e.ToString());
        if (!root) return nullptr;
        // Inner flags are applied with ours; the instance root stays off until the end.
        for (auto& f : b.activeFlags) activeFlags.push_back(f);
        return root;
    }

    // Children first, so the whole tree wakes up once, when its root switches on.
    void ApplyActiveFlags(const std::vector<GameObject*>& roots) {
        for (auto it = activeFlags.rbegin(); it != activeFlags.rend(); ++it)
            if (std::find(roots.begin(), roots.end(), it->first) == roots.end()) it->first->SetActive(it->second);
    }
    bool FlagOf(GameObject* go) const {
        for (auto& f : activeFlags)
            if (f.first == go) return f.second;
        return true;
    }
};

void DiscardTree(GameObject* go) {
    if (go) GameObject::Destroy(go);
}

void SetLayerInTree(GameObject& go, int layer) {
    go.layer = layer;
    for (Transform* child : go.transform()->Children()) SetLayerInTree(*child->gameObject(), layer);
}

} // namespace

bool ParseFile(const std::string& file, json& out, LoadResult& result) {
    std::string text;
    if (!Resources::ReadFile(file, text)) {
        result.errors.push_back({file, "", "cannot read the file"});
        return false;
    }
    try {
        out = json::parse(text);
    } catch (const json::parse_error& e) {
        result.errors.push_back({file, "", std::string("malformed JSON: ") + e.what()});
        return false;
    }
    return true;
}

LoadResult BuildScene(const json& doc, const std::string& file, Scene& scene) {
    LoadContext ctx(file);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        ctx.Error("/objects", "a scene file needs an \"objects\" list");
        return ctx.Result();
    }
    Builder b{ctx, {}};
    const json& objs = doc["objects"];
    for (size_t i = 0; i < objs.size(); ++i) {
        GameObject* go = b.BuildObject(objs[i], "/objects/" + std::to_string(i), nullptr, &scene);
        if (go) ctx.roots.push_back(go);
    }
    ctx.ResolveDeferred();
    if (ctx.HasErrors()) {
        for (GameObject* go : ctx.roots) DiscardTree(go);
        return ctx.Result();
    }
    b.ApplyActiveFlags(ctx.roots);
    for (GameObject* go : ctx.roots) go->SetActive(b.FlagOf(go));
    return ctx.Result();
}

GameObject* Instantiate(const Template& t, Transform* parent, LoadResult* result) {
    return Instantiate(t, parent, InstantiateOptions{}, result);
}

GameObject* Instantiate(const Template& t, Transform* parent, const InstantiateOptions& options, LoadResult* result) {
    LoadContext ctx(t.file);
    Builder b{ctx, {}, options};
    Scene* scene = parent ? parent->gameObject()->scene() : Engine::Current().ActiveScene();
    if (!scene) {
        scene = Engine::Current().CreateScene("Untitled");
        Engine::Current().SetActiveScene(scene);
    }
    GameObject* root = b.BuildObject(t.root, "", parent, scene);
    if (root) ctx.roots = {root};
    ctx.ResolveDeferred();
    if (result) *result = ctx.Result();
    if (ctx.HasErrors() || !root) {
        Log::Error(ctx.Result().ToString());
        DiscardTree(root);
        return nullptr;
    }
    if (options.Layer >= 0 && options.Layer < 32) SetLayerInTree(*root, options.Layer);
    b.ApplyActiveFlags({root});
    root->SetActive(b.FlagOf(root));
    return root;
}

} // namespace SceneFormat

GameObject* InstantiateTemplate(std::string_view path, Transform* parent) {
    auto t = Resources::Load<Template>(path);
    if (!t) return nullptr;
    return SceneFormat::Instantiate(*t, parent);
}

GameObject* InstantiateForDisplay(std::string_view path, Transform* parent, int layer) {
    auto t = Resources::Load<Template>(path);
    if (!t) return nullptr;
    SceneFormat::InstantiateOptions options;
    options.DisplayOnly = true;
    options.Layer = layer;
    return SceneFormat::Instantiate(*t, parent, options);
}

} // namespace bl

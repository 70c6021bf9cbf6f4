#pragma once
// Builds objects from the JSON scene/template format:
//
//   { "objects": [ <object>, ... ] }                      a scene file
//   <object>                                               a template file
//   <object> = { "name": "Bus", "active": true, "layer": 0, "tag": "",
//                "position": [x,y,z], "rotation": [pitch,yaw,roll] (degrees),
//                "scale": [x,y,z],
//                "template": "Templates/Wheel",            optional: start from a template
//                "components": [ { "type": "Rigidbody", "mass": 12000, "target": "Bus/Cam" } ],
//                "children": [ <object>, ... ] }
//
// Reference paths: "Root/Child" starts at the root objects of the same file (or
// template instance); "./Child", "../Sibling" and "." are relative to the object
// holding the component; "/Root/Child" searches every loaded scene.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/LoadContext.h"
#include "engine/scene/Resources.h"

namespace bl {

class GameObject;
class Scene;
class Transform;

namespace SceneFormat {

inline constexpr int MaxDepth = 128;
inline constexpr int MaxTemplateNesting = 32;

struct InstantiateOptions {
    // Keep only the components registered for display (ComponentRegistry::MarkForDisplay):
    // the copy draws like the template but has no physics body, collider, vehicle
    // simulation, camera, sound or behaviour. Nested templates follow the same rule.
    // Component types that are not registered at all are skipped too, so a tool
    // can show a model whose template names the game's components.
    bool DisplayOnly = false;
    // Puts the copy and every descendant on this render layer; -1 keeps the file's.
    int Layer = -1;
};

// Builds the objects of a scene document into `scene`. On error nothing stays in
// the scene and the result names the file and JSON path.
LoadResult BuildScene(const nlohmann::json& doc, const std::string& file, Scene& scene);

// BuildScene a few root objects at a time, so a long load can be spread over frames
// (SceneManager::LoadSceneAsync). The objects stay inactive until Finish, which
// resolves references and wakes them; on error nothing stays in the scene. `doc`
// must outlive the build.
class SceneBuild {
public:
    SceneBuild(const nlohmann::json& doc, const std::string& file, Scene& scene);
    ~SceneBuild();
    // Builds root objects until about `objects` objects (children included) are made,
    // at least one root; false once every root is built.
    bool Step(int objects);
    float Progress() const; // objects built / objects in the file, 0..1
    LoadResult Finish();

private:
    struct State;
    std::unique_ptr<State> m;
};

// Instantiates a template under `parent` (or as a root of the active scene).
// Returns null, with `result` filled, when the template cannot be built.
GameObject* Instantiate(const Template& t, Transform* parent = nullptr, LoadResult* result = nullptr);
GameObject* Instantiate(const Template& t, Transform* parent, const InstantiateOptions& options,
                        LoadResult* result = nullptr);

// Parses a file into JSON. Syntax errors and numbers out of range are reported
// with the file, the JSON path reached and the position.
bool ParseFile(const std::string& file, nlohmann::json& out, LoadResult& result);
// The same for text already in memory; `file` names it in errors.
bool ParseText(const std::string& text, const std::string& file, nlohmann::json& out, LoadResult& result);

} // namespace SceneFormat

// Convenience: Resources::Load<Template>(path) then Instantiate.
GameObject* InstantiateTemplate(std::string_view path, Transform* parent = nullptr);
// A display-only copy of the template at `path` on render `layer` (see InstantiateOptions).
GameObject* InstantiateForDisplay(std::string_view path, Transform* parent, int layer);

} // namespace bl

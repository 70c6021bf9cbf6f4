#pragma once
// The state machine an Animator runs: bool parameters with defaults, and layers of
// states (each playing one clip) with transitions conditioned on the parameters.
// Loaded from assets/anim/*.json with Resources::Load<AnimatorController>:
//   {
//     "parameters": { "D": true },
//     "layers": [
//       { "name": "Base", "default": "Gear_D",
//         "states": [ { "name": "Gear_D", "clip": "anim/Gear_D", "speed": 1 },
//                     { "name": "Gear_R", "clip": "anim/Gear_R" } ],
//         "transitions": [ { "from": "Gear_D", "to": "Gear_R", "when": { "D": false } },
//                          { "from": "*", "to": "Idle", "exitTime": 1.0 } ] } ]
//   }
// "from": "*" is any state. A transition fires when every "when" parameter has its
// value and, with "exitTime", the state's normalised time has reached it. A
// transition needs at least one of the two.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace bl {

class AnimationClip;

struct AnimatorCondition {
    std::string parameter;
    bool value = true;
};

struct AnimatorTransition {
    std::string from; // "*" = any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1; // normalised; < 0 = none
};

struct AnimatorStateDef {
    std::string name;
    std::shared_ptr<AnimationClip> clip; // null: the state holds no pose
    float speed = 1;
};

struct AnimatorLayerDef {
    std::string name;
    std::string defaultState; // "" = the first state
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;

    int FindState(std::string_view stateName) const;
};

class AnimatorController {
public:
    std::string path;
    std::vector<std::pair<std::string, bool>> parameters;
    std::vector<AnimatorLayerDef> layers;

    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& doc, const std::string& file,
                                                        std::string& error);
    // The Resources loader. Clips that fail to load are reported (once, with their
    // path) and their states play nothing.
    static std::shared_ptr<AnimatorController> Load(const std::string& path);
};

} // namespace bl

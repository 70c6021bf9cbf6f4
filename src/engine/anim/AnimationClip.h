#pragma once
// A keyframed clip: float curves bound by (child path, property) and events at
// times. Clips are JSON assets under assets/anim/ loaded with
// Resources::Load<AnimationClip>("anim/CoinFly") once RegisterAnimComponents ran.
//
// File format:
//   {
//     "name": "CoinFly",               // optional; defaults to the file name
//     "length": 1.0,                   // optional; defaults to the last key or event
//     "wrap": "clamp" | "loop",        // optional; clamp holds the last frame
//     "curves": [
//       { "path": "Coin1", "property": "localPosition.y", "keys": [[0, 0], [0.5, 120]] },
//       { "path": "", "property": "active", "keys": [[0, 1], [0.9, 0]] },
//       { "path": "Icon", "property": "alpha", "step": false, "keys": [[0, 1], [1, 0]] }
//     ],
//     "events": [ { "time": 1.0, "function": "OnCoinFlyAnimEnd", "string": "", "int": 0, "float": 0 } ]
//   }
// "path" is a child path below the animated object ("" = the object itself).
// Properties: localPosition.x/y/z, localScale.x/y/z, localEulerAngles.x/y/z,
// active (on above 0.5, always stepped), and any other name, which is handed to
// the components of the target that implement IAnimatable (alpha, fillAmount,
// color.r ...). Keys are [time, value] pairs in seconds, linearly interpolated
// unless "step" is true.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace bl {

enum class AnimProperty {
    LocalPositionX, LocalPositionY, LocalPositionZ,
    LocalScaleX, LocalScaleY, LocalScaleZ,
    LocalEulerX, LocalEulerY, LocalEulerZ,
    Active,
    Float, // generic, through IAnimatable
};

struct Keyframe {
    float time = 0;
    float value = 0;
};

struct AnimationCurve {
    std::string path;
    std::string property;
    AnimProperty kind = AnimProperty::Float;
    bool stepped = false;
    std::vector<Keyframe> keys; // sorted by time

    float Evaluate(float time) const;
};

struct AnimationClipEvent {
    float time = 0;
    std::string function;
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0;
};

enum class ClipWrap { Clamp, Loop };

class AnimationClip {
public:
    std::string name;
    std::string path; // resource path it was loaded from ("" when built in code)
    float length = 0; // seconds
    ClipWrap wrap = ClipWrap::Clamp;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationClipEvent> events; // sorted by time

    bool IsLooping() const { return wrap == ClipWrap::Loop; }

    // Building in code (tests, generated UI): keys must be in time order.
    AnimationCurve& AddCurve(std::string childPath, std::string property, std::vector<Keyframe> keys);
    AnimationClipEvent& AddEvent(float time, std::string function);
    // Length from the last key or event, when it was not given.
    void RecomputeLength();

    // Parses a clip document; on failure returns null and sets `error` to a message
    // naming `file` and the field at fault.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& doc, const std::string& file,
                                                   std::string& error);
    // The Resources loader: reports a missing or broken file once and returns null.
    static std::shared_ptr<AnimationClip> Load(const std::string& path);

    static AnimProperty PropertyKind(std::string_view property);
};

} // namespace bl

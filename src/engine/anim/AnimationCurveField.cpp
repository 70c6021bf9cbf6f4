/*
 * Turns the JSON of a component field into a curve, from either a bare list of pairs or an object
 * that also carries a step flag. Both forms are first reduced to one array and its path, so a
 * single loop checks and copies the keys, and an error names the exact element.
 */
#include "engine/anim/AnimationCurveField.h"

namespace bl {

bool FieldCodec<AnimationCurve>::Read(AnimationCurve& out, const Json& j, LoadContext& ctx,
                                      const std::string& path, GameObject&) {
    const Json* keys = &j;
    std::string keysPath = path;
    bool stepped = false;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "keys" && it.key() != "step")
                return ctx.Error(path + "/" + it.key(), "unknown key '" + it.key() + "' of a curve"), false;
        auto k = j.find("keys");
        if (k == j.end()) return ctx.Error(path, "a curve needs \"keys\": [[time, value], ...]"), false;
        keys = &*k;
        keysPath = path + "/keys";
        if (auto s = j.find("step"); s != j.end()) {
            if (!s->is_boolean()) return ctx.Error(path + "/step", "expected true or false"), false;
            stepped = s->get<bool>();
        }
    }
    // An empty list is refused, so a curve that loads has at least one key.
    if (!keys->is_array() || keys->empty())
        return ctx.Error(keysPath, "expected a list of [time, value] pairs"), false;
    AnimationCurve curve;
    curve.stepped = stepped;
    curve.keys.reserve(keys->size());
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& kj = (*keys)[i];
        const std::string keyPath = keysPath + "/" + std::to_string(i);
        if (!kj.is_array() || kj.size() != 2 || !kj[0].is_number() || !kj[1].is_number())
            return ctx.Error(keyPath, "expected [time, value]"), false;
        Keyframe key{kj[0].get<float>(), kj[1].get<float>()};
        // Equal times pass: 0, 0.5, 0.5 loads, while 0, 0.5, 0.4 fails at index 2.
        if (!curve.keys.empty() && key.time < curve.keys.back().time)
            return ctx.Error(keyPath, "keys must be in time order"), false;
        curve.keys.push_back(key);
    }
    // Assigned only after every key has passed, so a failed read leaves out as it was.
    out = std::move(curve);
    return true;
}

} // namespace bl

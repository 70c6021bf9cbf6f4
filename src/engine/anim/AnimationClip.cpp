/*
 * Evaluates keyframed curves and builds clips, in code or from JSON. `Load` finds and parses the
 * file, and `FromJson` checks the fields it knows and stops at the first fault, so a half-read
 * clip is never returned. Keys and events have to be in time order, because `Evaluate` searches
 * the keys by bisection and `RecomputeLength` takes the last key as the end of its curve.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace bl {

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    // Outside its keys a curve holds the nearest end value; it does not extrapolate.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Finds the first key later than `time`, so `a` is the last key at or before it. Where two
    // keys share a time the later one wins: [0,0], [1,5], [1,9], [2,9] gives 9 at time 1.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    if (stepped || b.time <= a.time) return a.value;
    // With keys [0,0] and [0.5,120], time 0.25 gives 0 + 120 * 0.25 / 0.5 = 60.
    return a.value + (b.value - a.value) * (time - a.time) / (b.time - a.time);
}

AnimProperty AnimationClip::PropertyKind(std::string_view p) {
    struct Name {
        std::string_view text;
        AnimProperty kind;
    };
    static constexpr Name names[] = {
        {"localPosition.x", AnimProperty::LocalPositionX}, {"localPosition.y", AnimProperty::LocalPositionY},
        {"localPosition.z", AnimProperty::LocalPositionZ}, {"localScale.x", AnimProperty::LocalScaleX},
        {"localScale.y", AnimProperty::LocalScaleY},       {"localScale.z", AnimProperty::LocalScaleZ},
        {"localEulerAngles.x", AnimProperty::LocalEulerX}, {"localEulerAngles.y", AnimProperty::LocalEulerY},
        {"localEulerAngles.z", AnimProperty::LocalEulerZ}, {"active", AnimProperty::Active},
    };
    for (const auto& n : names)
        if (n.text == p) return n.kind;
    // An unknown name is not an error here: it becomes a generic property, and so does a
    // misspelled "localPosition.w".
    return AnimProperty::Float;
}

AnimationCurve& AnimationClip::AddCurve(std::string childPath, std::string property, std::vector<Keyframe> keys) {
    AnimationCurve c;
    c.path = std::move(childPath);
    c.kind = PropertyKind(property);
    // An on/off value has nothing between its keys, so it is stepped whatever the caller wants.
    c.stepped = c.kind == AnimProperty::Active;
    c.property = std::move(property);
    c.keys = std::move(keys);
    curves.push_back(std::move(c));
    RecomputeLength();
    // The reference points into `curves` and can dangle once another curve is added.
    return curves.back();
}

AnimationClipEvent& AnimationClip::AddEvent(float time, std::string function) {
    AnimationClipEvent e;
    e.time = time;
    e.function = std::move(function);
    // Inserting after events of equal time keeps the list sorted and leaves simultaneous events in
    // the order they were added.
    auto pos = std::upper_bound(events.begin(), events.end(), time,
                                [](float t, const AnimationClipEvent& ev) { return t < ev.time; });
    auto& added = *events.insert(pos, std::move(e));
    RecomputeLength();
    return added;
}

void AnimationClip::RecomputeLength() {
    float end = 0;
    for (auto& c : curves)
        if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
    for (auto& e : events) end = std::max(end, e.time);
    // The length only ever grows here: 2 with a last key at 0.5 stays 2, while 0.5 with an event
    // at 1 becomes 1.
    length = std::max(length, end);
}

namespace {

// Callers write `Fail(...), nullptr`: the comma operator fills in the message first and then
// yields the null result.
bool Fail(std::string& error, const std::string& file, const std::string& field, const std::string& what) {
    error = file + ": " + field + ": " + what;
    return false;
}

bool ReadNumber(const nlohmann::json& j, float& out) {
    // Integers count as numbers too, and `out` keeps its old value on failure.
    if (!j.is_number()) return false;
    out = j.get<float>();
    return true;
}

} // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& doc, const std::string& file,
                                                       std::string& error) {
    if (!doc.is_object()) return Fail(error, file, "(document)", "expected an object"), nullptr;
    auto clip = std::make_shared<AnimationClip>();
    // The file name without folder and extension is the fallback, so "anim/CoinFly.json" gives
    // "CoinFly".
    clip->name = std::filesystem::path(file).stem().string();
    if (auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string()) return Fail(error, file, "name", "expected a string"), nullptr;
        clip->name = it->get<std::string>();
    }
    if (auto it = doc.find("wrap"); it != doc.end()) {
        // A value that is not a string becomes empty text and so ends in the same error as an
        // unknown word.
        const std::string w = it->is_string() ? it->get<std::string>() : "";
        if (w == "clamp") clip->wrap = ClipWrap::Clamp;
        else if (w == "loop") clip->wrap = ClipWrap::Loop;
        else return Fail(error, file, "wrap", "expected \"clamp\" or \"loop\""), nullptr;
    }
    if (auto it = doc.find("curves"); it != doc.end()) {
        if (!it->is_array()) return Fail(error, file, "curves", "expected a list"), nullptr;
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& cj = (*it)[i];
            const std::string field = "curves[" + std::to_string(i) + "]";
            if (!cj.is_object()) return Fail(error, file, field, "expected an object"), nullptr;
            AnimationCurve c;
            auto path = cj.find("path");
            if (path != cj.end() && !path->is_string()) return Fail(error, file, field + ".path", "expected a string"), nullptr;
            c.path = path == cj.end() ? "" : path->get<std::string>();
            auto prop = cj.find("property");
            if (prop == cj.end() || !prop->is_string() || prop->get<std::string>().empty())
                return Fail(error, file, field + ".property", "expected a property name"), nullptr;
            c.property = prop->get<std::string>();
            c.kind = PropertyKind(c.property);
            c.stepped = c.kind == AnimProperty::Active;
            if (auto st = cj.find("step"); st != cj.end()) {
                if (!st->is_boolean()) return Fail(error, file, field + ".step", "expected true or false"), nullptr;
                // "step": false cannot turn off stepping for "active", since the flag is only ever
                // added.
                c.stepped = c.stepped || st->get<bool>();
            }
            auto keys = cj.find("keys");
            if (keys == cj.end() || !keys->is_array() || keys->empty())
                return Fail(error, file, field + ".keys", "expected a list of [time, value] pairs"), nullptr;
            for (size_t k = 0; k < keys->size(); ++k) {
                const auto& kj = (*keys)[k];
                Keyframe key;
                if (!kj.is_array() || kj.size() != 2 || !ReadNumber(kj[0], key.time) || !ReadNumber(kj[1], key.value))
                    return Fail(error, file, field + ".keys[" + std::to_string(k) + "]", "expected [time, value]"),
                           nullptr;
                // Only going back in time is refused. Equal times are allowed and make the value
                // jump at that moment.
                if (!c.keys.empty() && key.time < c.keys.back().time)
                    return Fail(error, file, field + ".keys[" + std::to_string(k) + "]", "keys must be in time order"),
                           nullptr;
                c.keys.push_back(key);
            }
            clip->curves.push_back(std::move(c));
        }
    }
    if (auto it = doc.find("events"); it != doc.end()) {
        if (!it->is_array()) return Fail(error, file, "events", "expected a list"), nullptr;
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& ej = (*it)[i];
            const std::string field = "events[" + std::to_string(i) + "]";
            float time = 0;
            if (!ej.is_object() || !ej.contains("time") || !ReadNumber(ej["time"], time))
                return Fail(error, file, field + ".time", "expected a number"), nullptr;
            auto fn = ej.find("function");
            if (fn == ej.end() || !fn->is_string() || fn->get<std::string>().empty())
                return Fail(error, file, field + ".function", "expected a function name"), nullptr;
            // Events may stand in any order in the file, as `AddEvent` sorts them in. `e` refers
            // into the clip's list, so its parameters are filled in before the next event is
            // added.
            auto& e = clip->AddEvent(time, fn->get<std::string>());
            if (auto s = ej.find("string"); s != ej.end()) {
                if (!s->is_string()) return Fail(error, file, field + ".string", "expected a string"), nullptr;
                e.stringParameter = s->get<std::string>();
            }
            if (auto n = ej.find("int"); n != ej.end()) {
                if (!n->is_number_integer()) return Fail(error, file, field + ".int", "expected an integer"), nullptr;
                e.intParameter = n->get<int>();
            }
            if (auto f = ej.find("float"); f != ej.end())
                if (!ReadNumber(*f, e.floatParameter)) return Fail(error, file, field + ".float", "expected a number"), nullptr;
        }
    }
    if (auto it = doc.find("length"); it != doc.end()) {
        // Overwrites the length that `AddEvent` has worked out so far with the one from the
        // document.
        if (!ReadNumber(*it, clip->length) || clip->length < 0)
            return Fail(error, file, "length", "expected a number of seconds, 0 or more"), nullptr;
    }
    // Covers the curves, which were added without `AddCurve`, and extends a given length that is
    // too short: "length": 0.5 with an event at 1.0 ends up as 1.0.
    clip->RecomputeLength();
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& path) {
    auto file = Resources::Resolve(path, {".json"});
    std::string text;
    if (file.empty() || !Resources::ReadFile(file, text)) {
        Resources::ReportMissing("AnimationClip", path, "no clip file (.json) under the asset folder");
        return nullptr;
    }
    // The last argument turns exceptions off, so broken text comes back as a discarded value to
    // test for.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        Resources::ReportMissing("AnimationClip", path, file.string() + ": not valid JSON");
        return nullptr;
    }
    std::string error;
    auto clip = FromJson(doc, file.string(), error);
    if (!clip) {
        Resources::ReportMissing("AnimationClip", path, error);
        return nullptr;
    }
    // Stores the resource path that was asked for, not the file it resolved to.
    clip->path = path;
    return clip;
}

} // namespace bl

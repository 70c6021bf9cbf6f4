/*
 * Reads a controller file into plain definitions from which an Animator builds its layers. Load
 * finds, reads and parses the file; FromJson checks the document from the top down and returns
 * null with one message at the first fault. Within a layer the states are read before the default
 * and the transitions, since those refer to states by name. The result keeps names, not indices.
 */
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Resources.h"

namespace bl {

// With duplicate names the first state wins and the later ones cannot be reached by name. No match
// gives -1, which callers test with < 0.
int AnimatorLayerDef::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

namespace {
// Returns null so that a check can report and leave in one statement. The text comes out like
// "x.json: layers[0].states[2].speed: expected a number".
std::shared_ptr<AnimatorController> Fail(std::string& error, const std::string& file, const std::string& field,
                                         const std::string& what) {
    error = file + ": " + field + ": " + what;
    return nullptr;
}
} // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& doc, const std::string& file,
                                                                 std::string& error) {
    if (!doc.is_object()) return Fail(error, file, "(document)", "expected an object");
    // Filled step by step but handed out only at the end; a failed check drops it with this
    // pointer.
    auto ctl = std::make_shared<AnimatorController>();
    if (auto it = doc.find("parameters"); it != doc.end()) {
        if (!it->is_object()) return Fail(error, file, "parameters", "expected an object of name: bool");
        for (auto& [name, v] : it->items()) {
            if (!v.is_boolean()) return Fail(error, file, "parameters." + name, "expected true or false");
            ctl->parameters.emplace_back(name, v.get<bool>());
        }
    }
    auto layers = doc.find("layers");
    if (layers == doc.end() || !layers->is_array() || layers->empty())
        return Fail(error, file, "layers", "expected a list of layers");
    for (size_t li = 0; li < layers->size(); ++li) {
        const auto& lj = (*layers)[li];
        const std::string lf = "layers[" + std::to_string(li) + "]";
        if (!lj.is_object()) return Fail(error, file, lf, "expected an object");
        AnimatorLayerDef layer;
        layer.name = lj.value("name", lf);
        auto states = lj.find("states");
        if (states == lj.end() || !states->is_array()) return Fail(error, file, lf + ".states", "expected a list");
        for (size_t si = 0; si < states->size(); ++si) {
            const auto& sj = (*states)[si];
            const std::string sf = lf + ".states[" + std::to_string(si) + "]";
            // The contains test must come first: operator[] on a const json does not allow a
            // missing key.
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string())
                return Fail(error, file, sf + ".name", "expected a state name");
            AnimatorStateDef st;
            st.name = sj["name"].get<std::string>();
            // A missing or null clip is accepted, and a path that fails to load does not fail the
            // controller either.
            if (auto c = sj.find("clip"); c != sj.end() && !c->is_null()) {
                if (!c->is_string()) return Fail(error, file, sf + ".clip", "expected a clip path");
                st.clip = Resources::Load<AnimationClip>(c->get<std::string>()); // reported by the loader
            }
            if (auto sp = sj.find("speed"); sp != sj.end()) {
                if (!sp->is_number()) return Fail(error, file, sf + ".speed", "expected a number");
                st.speed = sp->get<float>();
            }
            layer.states.push_back(std::move(st));
        }
        // Checked against the full state list, so the default may name the state written last.
        // Without one the string stays empty.
        if (auto d = lj.find("default"); d != lj.end()) {
            if (!d->is_string() || layer.FindState(d->get<std::string>()) < 0)
                return Fail(error, file, lf + ".default", "expected the name of one of the layer's states");
            layer.defaultState = d->get<std::string>();
        }
        if (auto tr = lj.find("transitions"); tr != lj.end()) {
            if (!tr->is_array()) return Fail(error, file, lf + ".transitions", "expected a list");
            for (size_t ti = 0; ti < tr->size(); ++ti) {
                const auto& tj = (*tr)[ti];
                const std::string tf = lf + ".transitions[" + std::to_string(ti) + "]";
                AnimatorTransition t;
                if (!tj.is_object() || !tj.contains("from") || !tj["from"].is_string())
                    return Fail(error, file, tf + ".from", "expected a state name or \"*\"");
                t.from = tj["from"].get<std::string>();
                // The star needs no lookup. Any other name must exist, because the Animator takes
                // a from index of -1 as any state.
                if (t.from != "*" && layer.FindState(t.from) < 0) return Fail(error, file, tf + ".from", "no such state");
                if (!tj.contains("to") || !tj["to"].is_string() || layer.FindState(tj["to"].get<std::string>()) < 0)
                    return Fail(error, file, tf + ".to", "expected the name of one of the layer's states");
                t.to = tj["to"].get<std::string>();
                // Each entry becomes one condition. Its parameter need not be declared, as the
                // Animator adds an absent one as false.
                if (auto w = tj.find("when"); w != tj.end()) {
                    if (!w->is_object()) return Fail(error, file, tf + ".when", "expected an object of name: bool");
                    for (auto& [name, v] : w->items()) {
                        if (!v.is_boolean()) return Fail(error, file, tf + ".when." + name, "expected true or false");
                        t.conditions.push_back({name, v.get<bool>()});
                    }
                }
                if (auto e = tj.find("exitTime"); e != tj.end()) {
                    // Negative values are refused because the default of -1 marks a transition
                    // without an exit time.
                    if (!e->is_number() || e->get<float>() < 0)
                        return Fail(error, file, tf + ".exitTime", "expected a normalised time, 0 or more");
                    t.exitTime = e->get<float>();
                }
                // With neither, nothing would hold the transition back and its state would be left
                // on the next Tick. An empty "when" beside an exitTime of 1 passes.
                if (t.conditions.empty() && t.exitTime < 0)
                    return Fail(error, file, tf, "needs \"when\" conditions or an \"exitTime\"");
                layer.transitions.push_back(std::move(t));
            }
        }
        ctl->layers.push_back(std::move(layer));
    }
    return ctl;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path) {
    auto file = Resources::Resolve(path, {".json"});
    std::string text;
    if (file.empty() || !Resources::ReadFile(file, text)) {
        Resources::ReportMissing("AnimatorController", path, "no controller file (.json) under the asset folder");
        return nullptr;
    }
    // The last argument turns exceptions off: bad text gives a discarded value, which the next
    // check catches.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        Resources::ReportMissing("AnimatorController", path, file.string() + ": not valid JSON");
        return nullptr;
    }
    std::string error;
    auto ctl = FromJson(doc, file.string(), error);
    if (!ctl) {
        Resources::ReportMissing("AnimatorController", path, error);
        return nullptr;
    }
    // Holds the path as asked for, not the resolved file; FromJson on its own leaves it empty.
    ctl->path = path;
    return ctl;
}

} // namespace bl

/*
 * Builds the table of keys and controller inputs for each action from built-in defaults overlaid
 * with the player's settings. Load fetches the JSON and logs problems, FromJson walks the
 * top-level fields, and the two Read functions handle the devices through a shared Reader that
 * checks values and collects errors. A bad entry costs only itself: it is reported, its default
 * stays, and reading goes on, so the caller gets a usable table whatever the document holds.
 */
#include "game/driving/InputBindings.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/input/Key.h"
#include "services/settings/Settings.h"

namespace {

using Json = nlohmann::json;

// Exact, case-sensitive match. The result indexes the binding arrays directly, so ActionNames must
// keep the order of the Action values; -1 means unknown and has to be tested before use.
int ActionIndex(std::string_view name) {
    for (int i = 0; i < InputBindings::ActionCount; ++i)
        if (InputBindings::ActionNames[i] == name) return i;
    return -1;
}

// Gives the value as JSON text, so an error shows the string "5" with its quotes and the number 5
// without.
std::string Quoted(const Json& v) {
    return v.dump();
}

// Carries the file label and the caller's error list through the parsing. It owns neither, so both
// must outlive it.
struct Reader {
    std::string_view file;
    std::vector<std::string>& errors;

    void Error(const std::string& field, const std::string& what) {
        errors.push_back(fmt::format("{}: {}: {}", file, field, what));
    }

    // A list of names; each that `parse` accepts is kept. False (and the caller keeps
    // its default) when the value is not a list or none of a non-empty list is valid.
    template <class Parse> bool Names(const Json& v, const std::string& field, Parse parse) {
        if (!v.is_array()) {
            Error(field, "must be a list of names, like [\"Up\", \"W\"]");
            return false;
        }
        int good = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string at = fmt::format("{}[{}]", field, i);
            if (!v[i].is_string()) {
                Error(at, fmt::format("{} is not a name", Quoted(v[i])));
                continue;
            }
            if (parse(v[i].get<std::string>(), at)) ++good;
        }
        // An empty list is a valid way to unbind an action. With one good name out of two the
        // result is true and the good one is used; with a single bad name it is false and the
        // default stays.
        return good > 0 || v.empty();
    }

    // Writes to out only on success, so a refused value leaves the default. With openLow the lower
    // bound itself is refused: 0 fails for trigger_threshold but passes for dead_zone.
    bool Number(const Json& v, const std::string& field, float lo, float hi, bool openLow, float& out) {
        if (!v.is_number()) {
            Error(field, fmt::format("{} is not a number", Quoted(v)));
            return false;
        }
        const double d = v.get<double>();
        // NaN needs the explicit test, because every range comparison with it is false and would
        // let it through.
        if (!std::isfinite(d) || d > hi || d < lo || (openLow && d == lo)) {
            Error(field, fmt::format("{} must lie in {}{}, {}]", Quoted(v), openLow ? "(" : "[", lo, hi));
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
};

void ReadKeyboard(const Json& kb, Reader& r, InputBindings& out) {
    if (!kb.is_object()) {
        r.Error("keyboard", "must be an object of action: [key names]");
        return;
    }
    for (auto it = kb.begin(); it != kb.end(); ++it) {
        const std::string field = "keyboard." + it.key();
        const int a = ActionIndex(it.key());
        if (a < 0) {
            r.Error(field,
                    "is not an action (drive, steer_left, steer_right, gear, pause, confirm, steer_gently)");
            continue;
        }
        // Gathered apart from the table, so a rejected list leaves the default bindings untouched.
        std::vector<std::int32_t> keys;
        const bool ok = r.Names(it.value(), field, [&](const std::string& name, const std::string& at) {
            std::int32_t k = 0;
            if (!bl::KeyFromName(name, k)) {
                r.Error(at, fmt::format("\"{}\" is not a key name", name));
                return false;
            }
            keys.push_back(k);
            return true;
        });
        // Replaces the default list rather than adding to it: "drive": ["W"] leaves W alone and
        // drops the Up key.
        if (ok) out.Keys[a] = std::move(keys);
    }
}

void ReadGamepad(const Json& pad, Reader& r, InputBindings& out) {
    if (!pad.is_object()) {
        r.Error("gamepad", "must be an object");
        return;
    }
    for (auto it = pad.begin(); it != pad.end(); ++it) {
        const std::string field = "gamepad." + it.key();
        const Json& v = it.value();
        // The three settings share an object with the actions, so they are matched first;
        // otherwise ActionIndex would fail on them and they would be reported as unknown.
        if (it.key() == "steer") {
            // Null or an empty name turns the analogue steering axis off. The type is tested
            // before the string is read, because get<std::string> throws on any other type.
            if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
                out.HasSteerAxis = false;
            } else if (bl::PadAxis axis; v.is_string() && bl::PadAxisFromName(v.get<std::string>(), axis)) {
                out.SteerAxis = axis;
                out.HasSteerAxis = true;
            } else {
                r.Error(field,
                        fmt::format("{} is not an axis name (leftx, lefty, rightx, righty)", Quoted(v)));
            }
            continue;
        }
        if (it.key() == "dead_zone") {
            r.Number(v, field, 0, 0.95f, false, out.PadDeadZone);
            continue;
        }
        if (it.key() == "trigger_threshold") {
            r.Number(v, field, 0, 1, true, out.TriggerThreshold);
            continue;
        }
        const int a = ActionIndex(it.key());
        if (a < 0) {
            r.Error(field, "is not an action (drive, steer_left, steer_right, gear, pause, confirm, "
                           "steer_gently) or setting (steer, dead_zone, trigger_threshold)");
            continue;
        }
        std::vector<bl::PadButton> buttons;
        std::vector<bl::PadAxis> axes;
        const bool ok = r.Names(v, field, [&](const std::string& name, const std::string& at) {
            bl::PadButton b{};
            bl::PadAxis ax{};
            // Buttons and axes share one list in the file and are sorted into two here. A name is
            // tried as a button first and as an axis only if that fails.
            if (bl::PadButtonFromName(name, b)) {
                buttons.push_back(b);
            } else if (bl::PadAxisFromName(name, ax)) {
                axes.push_back(ax);
            } else {
                r.Error(at, fmt::format("\"{}\" is not a controller button or axis name", name));
                return false;
            }
            return true;
        });
        if (ok) {
            // Both lists are replaced together, so a drive entry naming just a button also removes
            // the default right trigger.
            out.PadButtons[a] = std::move(buttons);
            out.PadAxes[a] = std::move(axes);
        }
    }
}

} // namespace

// Lists left unset stay empty. One input may serve two actions: A on the controller is both Drive
// and Confirm.
InputBindings InputBindings::Defaults() {
    using bl::Key;
    using bl::PadAxis;
    using bl::PadButton;
    auto keys = [](std::initializer_list<Key> list) {
        std::vector<std::int32_t> out;
        for (Key k : list)
            out.push_back(static_cast<std::int32_t>(k));
        return out;
    };
    InputBindings b;
    b.Keys[Drive] = keys({Key::Up, Key::W});
    b.Keys[SteerLeft] = keys({Key::Left, Key::A});
    b.Keys[SteerRight] = keys({Key::Right, Key::D});
    b.Keys[Gear] = keys({Key::R, Key::Down});
    b.Keys[Pause] = keys({Key::Escape});
    b.Keys[Confirm] = keys({Key::Return, Key::KeypadEnter});
    b.Keys[SteerGently] = keys({Key::LeftShift, Key::RightShift});
    b.PadButtons[Drive] = {PadButton::A, PadButton::DpadUp};
    b.PadAxes[Drive] = {PadAxis::TriggerRight};
    b.PadButtons[SteerLeft] = {PadButton::DpadLeft};
    b.PadButtons[SteerRight] = {PadButton::DpadRight};
    b.PadButtons[Gear] = {PadButton::X, PadButton::DpadDown};
    b.PadButtons[Pause] = {PadButton::Start};
    b.PadButtons[Confirm] = {PadButton::A};
    b.PadButtons[SteerGently] = {PadButton::LeftShoulder};
    return b;
}

// Starts from the defaults and overwrites only what the document gives correctly. Errors are
// appended and the list is not cleared first; an unknown field is reported without stopping the
// rest.
InputBindings InputBindings::FromJson(const Json& doc, std::string_view file,
                                      std::vector<std::string>& errors) {
    InputBindings out = Defaults();
    Reader r{file, errors};
    if (!doc.is_object()) {
        r.Error("(document)", "must be a JSON object");
        return out;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() == "keyboard")
            ReadKeyboard(it.value(), r, out);
        else if (it.key() == "gamepad")
            ReadGamepad(it.value(), r, out);
        else if (it.key() == "turn_rate_degrees_per_second")
            r.Number(it.value(), it.key(), 0, 5000, true, out.TurnRateDegreesPerSecond);
        else if (it.key() == "gentle_turn_lock")
            r.Number(it.value(), it.key(), 0, 1, true, out.GentleTurnLock);
        else
            r.Error(it.key(),
                    "is not a field (keyboard, gamepad, turn_rate_degrees_per_second, gentle_turn_lock)");
    }
    return out;
}

// The path passed on serves only as a label in the messages; the data comes from the settings
// group.
InputBindings InputBindings::Load() {
    const auto& group = bl::svc::Settings::Group("input");
    std::vector<std::string> errors;
    InputBindings b = FromJson(group.Json(), "settings/input.json", errors);
    // The message goes in as an argument, because it can quote braces from the file that a format
    // string would try to interpret.
    for (const std::string& e : errors)
        bl::Log::Errorf("{}", e);
    return b;
}

// Compares raw key codes, the form in which Keys stores them. An unbound action has an empty list
// and gives false.
bool InputBindings::KeyBound(Action action, std::int32_t keycode) const {
    const auto& keys = Keys[action];
    return std::find(keys.begin(), keys.end(), keycode) != keys.end();
}

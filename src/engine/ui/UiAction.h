#pragma once
// A call configured in a scene file: "invoke method M of component T on object O",
// e.g. a button's click wired to GameScreen.OnClickReset. Components offer their
// methods by name with UiActions::Register; an unknown method is reported when the
// action is invoked (naming the object and the method), never silently dropped.
//   { "target": "../HUD", "method": "GameScreen.OnClickReset" }
//   { "target": "Main", "method": "MainScreen.OnClickLevel", "arg": 3 }
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/scene/Fields.h"

namespace bl {

struct UiAction {
    Ref<GameObject> Target;
    std::string Method; // "ComponentType.Method"
    int Arg = 0;        // for methods taking one int
    // Runs the call; false (and a log line) when it cannot.
    bool Invoke() const;
};

void InvokeAll(const std::vector<UiAction>& actions);

// A copied screen's actions call into the copy, not into the original.
template <> constexpr bool NeedsRemap<UiAction>() {
    return true;
}
inline void RemapValue(UiAction& a, const ObjectMap& map) {
    RemapValue(a.Target, map);
}

class UiActions {
public:
    using Fn = std::function<bool(GameObject&, int arg)>; // false: no such component on the object

    static void Register(const std::string& key, Fn fn);
    static const Fn* Find(const std::string& key);

    template <class T>
    static void Register(const std::string& type, const std::string& method, void (T::*fn)()) {
        Register(type + "." + method, [fn](GameObject& go, int) {
            T* c = go.GetComponent<T>();
            if (!c) return false;
            (c->*fn)();
            return true;
        });
    }
    template <class T>
    static void Register(const std::string& type, const std::string& method, void (T::*fn)(int)) {
        Register(type + "." + method, [fn](GameObject& go, int arg) {
            T* c = go.GetComponent<T>();
            if (!c) return false;
            (c->*fn)(arg);
            return true;
        });
    }
};

} // namespace bl

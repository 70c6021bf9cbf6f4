/*
 * Maps method keys to callables in one program-wide table and runs configured calls through it.
 * Invoke resolves the target, then the key, then calls, logging whichever step fails.
 */
#include "engine/ui/UiAction.h"

#include <map>

#include "engine/core/Log.h"

namespace bl {

namespace {
// Built on first use, so registration works even from another file's static initialiser.
std::map<std::string, UiActions::Fn>& Table() {
    static std::map<std::string, UiActions::Fn> table;
    return table;
}
} // namespace

void UiActions::Register(const std::string& key, Fn fn) {
    // Registering a key again replaces the earlier function.
    Table()[key] = std::move(fn);
}

const UiActions::Fn* UiActions::Find(const std::string& key) {
    auto it = Table().find(key);
    return it == Table().end() ? nullptr : &it->second;
}

bool UiAction::Invoke() const {
    GameObject* go = Target.Get();
    if (!go) {
        Log::Warnf("UI action {}: its target object is gone", Method);
        return false;
    }
    const UiActions::Fn* fn = UiActions::Find(Method);
    if (!fn) {
        Log::Errorf("UI action on '{}': no method '{}' is registered", go->name, Method);
        return false;
    }
    if (!(*fn)(*go, Arg)) {
        Log::Errorf("UI action on '{}': the object has no component for '{}'", go->name, Method);
        return false;
    }
    return true;
}

void InvokeAll(const std::vector<UiAction>& actions) {
    // A failed action does not stop the ones after it.
    for (const UiAction& a : actions)
        a.Invoke();
}

} // namespace bl

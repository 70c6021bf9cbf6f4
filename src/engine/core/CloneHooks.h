#pragma once
// How Instantiate copies components it does not know. The scene module installs
// hooks that copy registered components through their field tables; core stays
// free of any serialisation code.
#include <unordered_map>

namespace bl {

class Component;
class GameObject;
class Object;

using ObjectMap = std::unordered_map<const Object*, Object*>;

struct CloneHooks {
    // Creates a copy of `source` on `target`, or returns null if it cannot.
    Component* (*copy)(const Component& source, GameObject& target) = nullptr;
    // Points references of `copy` that lead into the copied subtree at the copies.
    void (*remap)(Component& copy, const ObjectMap& map) = nullptr;
};

void SetCloneHooks(CloneHooks hooks);
const CloneHooks& GetCloneHooks();

} // namespace bl

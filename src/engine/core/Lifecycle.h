#pragma once
// Delivery of the lifecycle calls, shared by GameObject, Component and Engine.
namespace bl {

class Component;
class GameObject;

class Lifecycle {
public:
    // Awake once if the object is active in the hierarchy.
    static void AwakeIfActive(Component& c);
    // Brings the "live" state (OnEnable/OnDisable) in line with enabled && active.
    static void UpdateLive(Component& c);
    static void CallOnDestroy(Component& c);
    static bool IsAwoken(const Component& c);
    static Component* CloneInto(const Component& c, GameObject& target);
};

} // namespace bl

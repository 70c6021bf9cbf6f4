#pragma once
// One listener method attached to the bus: the object, the event name and the
// bound method, in the field of its form (no parameter or one datum).
#include <any>
#include <functional>
#include <memory>
#include <string>

namespace bl {
struct ObjectLife;
}

// A bound callable without parameters. `Method` identifies the declared method
// (same object + same Method = the same callable).
struct EventDelegate {
    const void* Method = nullptr;
    std::function<void()> Call;
    explicit operator bool() const { return static_cast<bool>(Call); }
};

// A bound callable taking one datum of any type.
struct EventOneParamDelegate {
    const void* Method = nullptr;
    std::function<void(const std::any& eventData)> Call;
    explicit operator bool() const { return static_cast<bool>(Call); }
};

struct EventListener {
    const void* obj = nullptr;
    std::string type;
    EventDelegate funcDelegate;
    EventOneParamDelegate funcOneParamDelegate;
    // Scene objects are tracked, so a destroyed one counts as "none".
    std::weak_ptr<bl::ObjectLife> life;
    bool tracked = false;

    bool IsGone() const;

    // Same object, same event name and, for paramNum 1 / 0, the same one-parameter
    // / parameterless callable. Any other paramNum: false.
    static bool IsEqual(const EventListener& a, const EventListener& b, int paramNum);
};

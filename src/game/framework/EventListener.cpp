/*
 * Tells whether a listener's object is gone, and whether two listeners are the same attachment,
 * which lets EventManager skip dead receivers and refuse duplicates.
 */
#include "game/framework/EventListener.h"

#include "engine/core/Object.h"

bool EventListener::IsGone() const {
    if (!obj) return true;
    // Without tracking, a non-null object counts as present until it is unregistered.
    if (!tracked) return false;
    auto l = life.lock();
    return !l || !l->object;
}

bool EventListener::IsEqual(const EventListener& a, const EventListener& b, int paramNum) {
    if (a.obj != b.obj || a.type != b.type) return false;
    switch (paramNum) {
    case 0:
        return a.funcDelegate.Method == b.funcDelegate.Method;
    case 1:
        return a.funcOneParamDelegate.Method == b.funcOneParamDelegate.Method;
    default:
        return false;
    }
}

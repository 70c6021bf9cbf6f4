/*
 * Delivers a named event first to the event objects in allEvents, then to the methods in
 * listeners, each in the order they were added. The constructor runs Init, which fills the first
 * table from the module's declarations, while Register fills the second through Attach. Both send
 * paths run each receiver inside Guarded, so one that throws does not stop the rest.
 */
#include "game/framework/EventManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace {

// A handler's failure is logged with its full text; the caller goes on.
template <class F> void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        bl::Log::Error(e.what());
    } catch (...) {
        bl::Log::Error("unknown error thrown by an event handler");
    }
}

} // namespace

EventManager::EventManager() {
    Init();
}

void EventManager::Init() {
    allEvents.clear();
    // This table is static, so Init on one instance detaches the listeners of all instances;
    // objects have to register after it.
    listeners.clear();
    for (const auto& decl : FrameworkEventModule().Declarations()) {
        std::shared_ptr<IEvent> instance = decl.Create();
        if (instance)
            RegisterEvent(decl.Type, std::move(instance));
        else
            bl::Log::Error(decl.ClassName + " 没有继承IEvent");
    }
}

void EventManager::RegisterEvent(std::string_view eventType, std::shared_ptr<IEvent> e) {
    auto it = allEvents.find(eventType);
    if (it == allEvents.end())
        it = allEvents.emplace(std::string(eventType), std::vector<std::shared_ptr<IEvent>>{}).first;
    auto& list = it->second;
    if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(std::move(e));
}

void EventManager::Attach(EventListener listener, int paramNum) {
    auto it = listeners.find(listener.type);
    if (it == listeners.end()) it = listeners.emplace(listener.type, std::vector<EventListener>{}).first;
    auto& list = it->second;
    // paramNum selects which callable is compared, so two different methods of one object can both
    // listen to the same name.
    for (const auto& existing : list)
        if (EventListener::IsEqual(existing, listener, paramNum)) return;
    list.push_back(std::move(listener));
}

void EventManager::UnregisterAddress(const void* obj) {
    for (auto& [type, list] : listeners)
        std::erase_if(list, [obj](const EventListener& l) { return l.obj == obj || l.IsGone(); });
}

void EventManager::Send(std::string_view type) {
    // Copies: a handler may register, unregister or send while we deliver.
    if (auto it = allEvents.find(type); it != allEvents.end()) {
        auto events = it->second;
        for (auto& e : events)
            if (e) Guarded([&] { e->Handle(); });
    }
    // Looked up only after the event objects have run, so a listener that one of them attaches to
    // this name still receives the current event.
    if (auto it = listeners.find(type); it != listeners.end()) {
        auto list = it->second;
        for (auto& l : list)
            if (l.funcDelegate && !l.IsGone()) Guarded([&] { l.funcDelegate.Call(); });
    }
}

void EventManager::SendDatum(std::string_view type, const std::any& a) {
    if (auto it = allEvents.find(type); it != allEvents.end()) {
        auto events = it->second;
        for (auto& e : events)
            if (e) Guarded([&] { e->Handle(a); });
    }
    if (auto it = listeners.find(type); it != listeners.end()) {
        auto list = it->second;
        // Only the one-parameter form is called here: a parameterless method attached to the same
        // name is skipped when a datum is sent.
        for (auto& l : list)
            if (l.funcOneParamDelegate && !l.IsGone()) Guarded([&] { l.funcOneParamDelegate.Call(a); });
    }
}

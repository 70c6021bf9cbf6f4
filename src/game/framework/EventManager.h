#pragma once
// A string-keyed event bus. Event objects (IEvent classes declared with GEVENT in
// the bus's own module) are created by Init; listener methods of any object
// (described by its class's DescribeEvents table) are attached with Register and
// detached with Unregister. Send delivers by name to both. A handler that throws
// is logged and delivery goes on with the next receiver.
//
// Main thread only. The listener table is shared by all bus instances.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "game/framework/EventListener.h"
#include "game/framework/EventMethodTable.h"
#include "game/framework/EventModule.h"
#include "game/framework/IEvent.h"

class EventManager {
public:
    // Creates an empty event table and runs Init.
    EventManager();

    // Clears both tables, then creates one instance per declaration of the
    // framework module and registers it under its name.
    void Init();
    // Appends `e` to the list of `eventType` unless that very instance is in it.
    void RegisterEvent(std::string_view eventType, std::shared_ptr<IEvent> e);

    // Attaches obj's described methods; registering again attaches nothing new.
    template <class T> void Register(T* obj);
    // Detaches every listener of obj, and every listener whose object is gone.
    template <class T> void Unregister(const T* obj) { UnregisterAddress(MostDerived(obj)); }

    void Send(std::string_view type);
    // A string literal travels as std::string.
    template <class A> void Send(std::string_view type, A&& a);
    void SendDatum(std::string_view type, const std::any& a);

    std::map<std::string, std::vector<std::shared_ptr<IEvent>>, std::less<>> allEvents;
    static inline std::map<std::string, std::vector<EventListener>, std::less<>> listeners;

private:
    template <class T> static const void* MostDerived(const T* obj) {
        if constexpr (std::is_polymorphic_v<T>)
            return dynamic_cast<const void*>(obj);
        else
            return obj;
    }
    static void Attach(EventListener listener, int paramNum);
    void UnregisterAddress(const void* obj);
};

template <class T> void EventManager::Register(T* obj) {
    if (!obj) return;
    const void* address = MostDerived(obj);
    for (const auto& entry : EventMethodTable<T>::Get().Entries()) {
        if (entry.ParamCount > 1) continue;
        EventListener l;
        l.obj = address;
        if constexpr (std::is_base_of_v<bl::Object, T>) {
            l.life = obj->Life();
            l.tracked = true;
        }
        if (entry.ParamCount == 0) {
            l.funcDelegate.Method = &entry;
            l.funcDelegate.Call = [obj, call = &entry.Call0] { (*call)(*obj); };
        } else {
            l.funcOneParamDelegate.Method = &entry;
            l.funcOneParamDelegate.Call = [obj, call = &entry.Call1](const std::any& a) { (*call)(*obj, a); };
        }
        for (const auto& type : entry.Types) {
            l.type = type;
            Attach(l, entry.ParamCount);
        }
    }
}

template <class A> void EventManager::Send(std::string_view type, A&& a) {
    using V = std::decay_t<A>;
    if constexpr (std::is_same_v<V, std::any>)
        SendDatum(type, a);
    else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>)
        SendDatum(type, std::any(std::string(a)));
    else
        SendDatum(type, std::any(std::forward<A>(a)));
}

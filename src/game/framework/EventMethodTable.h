#pragma once
// The listener methods of a class, with their event names. C++ cannot list a
// class's methods, so a listener class describes them in a static function
// (which may name private methods):
//
//   class Hud {
//   public:
//       static void DescribeEvents(EventMethodTable<Hud>& t) {
//           t.Method(&Hud::OnRate, "Rate");
//           t.Method(&Hud::OnCoins, "Coins", "CoinsChanged");  // two names
//       }
//   private:
//       void OnRate();
//       void OnCoins(int coins);
//   };
//
// Methods taking no parameter or one datum are attached by EventManager::Register;
// methods of any other arity are recorded but never attached.
#include <any>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "game/framework/IEvent.h"

namespace event_detail {

template <class M> struct MemberFn;
template <class C, class R, class... P> struct MemberFn<R (C::*)(P...)> {
    using Class = C;
    using Args = std::tuple<P...>;
    static constexpr int Arity = sizeof...(P);
};
template <class C, class R, class... P> struct MemberFn<R (C::*)(P...) const> : MemberFn<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...) noexcept> : MemberFn<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...) const noexcept> : MemberFn<R (C::*)(P...)> {};

} // namespace event_detail

template <class T> class EventMethodTable {
public:
    struct Entry {
        int ParamCount = 0;
        std::vector<std::string> Types;
        std::function<void(T&)> Call0;
        std::function<void(T&, const std::any&)> Call1;
        // Identity of the member pointer, so describing a method twice merges.
        std::type_index PointerType = typeid(void);
        std::array<unsigned char, 2 * sizeof(void*)> PointerBytes{};
    };

    template <class M, class... Names> EventMethodTable& Method(M method, Names... names) {
        using Traits = event_detail::MemberFn<M>;
        static_assert(std::is_base_of_v<typename Traits::Class, T>, "method of another class");
        static_assert(sizeof(M) <= 2 * sizeof(void*));
        Entry e;
        e.ParamCount = Traits::Arity;
        e.PointerType = typeid(M);
        std::memcpy(e.PointerBytes.data(), &method, sizeof(M));
        if constexpr (Traits::Arity == 0) {
            e.Call0 = [method](T& obj) { (obj.*method)(); };
        } else if constexpr (Traits::Arity == 1) {
            using P = std::tuple_element_t<0, typename Traits::Args>;
            e.Call1 = [method](T& obj, const std::any& a) {
                (obj.*method)(EventDatum::Convert<std::decay_t<P>>(a));
            };
        }
        Entry& target = Merge(std::move(e));
        (target.Types.emplace_back(names), ...);
        return *this;
    }

    const std::deque<Entry>& Entries() const { return m_entries; }

    // The table of T, described once by T::DescribeEvents; empty for a class
    // without one.
    static const EventMethodTable& Get() {
        static const EventMethodTable table = [] {
            EventMethodTable t;
            if constexpr (requires(EventMethodTable & x) { T::DescribeEvents(x); }) T::DescribeEvents(t);
            return t;
        }();
        return table;
    }

private:
    Entry& Merge(Entry e) {
        for (auto& existing : m_entries)
            if (existing.PointerType == e.PointerType && existing.PointerBytes == e.PointerBytes)
                return existing;
        return m_entries.emplace_back(std::move(e));
    }
    std::deque<Entry> m_entries; // deque: entry addresses identify the methods
};

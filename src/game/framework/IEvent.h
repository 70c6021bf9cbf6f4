#pragma once
// An event object of the bus: handles an event without data or with one datum.
// Handlers report failure by throwing; the bus catches, logs and goes on.
#include <any>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

class IEvent {
public:
    virtual ~IEvent() = default;
    virtual void Handle() = 0;
    virtual void Handle(const std::any& a) = 0;
};

// A handler asked for the form (with or without data) it does not implement.
class EventNotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A datum that cannot be converted to what the handler takes.
class EventConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace EventDatum {

// Readable name of a type ("int", "std::string"), for error texts.
std::string TypeName(const std::type_info& type);

// The datum as an A. An empty datum is "none": A's value-initialised form (null
// for pointers). Any other type throws EventConversionError.
template <class A> A Convert(const std::any& a) {
    using V = std::decay_t<A>;
    if constexpr (std::is_same_v<V, std::any>) {
        return a;
    } else {
        if (!a.has_value()) {
            if constexpr (std::is_default_constructible_v<V>)
                return V{};
            else
                throw EventConversionError("invalid conversion: no datum given, " + TypeName(typeid(V)) +
                                           " expected");
        } else if (const V* v = std::any_cast<V>(&a)) {
            return *v;
        }
        throw EventConversionError("invalid conversion: datum of type " + TypeName(a.type()) +
                                   " cannot be used as " + TypeName(typeid(V)));
    }
}

} // namespace EventDatum

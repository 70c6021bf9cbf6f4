#pragma once
// Declarations of event classes with their event names, collected per module (the
// bus discovers only its own module's). Declare at namespace scope in a .cpp:
//
//   GEVENT(FrameworkEventModule, TestEvent, "Test");
//
// A class may be declared several times under different names; each declaration
// gets its own instance. Any class may be declared: one that is not an IEvent is
// reported when the bus initialises. Declarations in a static library are only
// seen if their object file is linked, so keep them next to code that is used.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "game/framework/IEvent.h"

class EventModule {
public:
    struct Declaration {
        std::string ClassName;
        std::string Type;
        // A new instance; null when the class is not an IEvent (it is still built
        // and dropped, as any declared class is instantiated).
        std::function<std::shared_ptr<IEvent>()> Create;
    };

    template <class T> bool Declare(const char* className, const char* type) {
        m_declarations.push_back({className, type, [] {
                                      if constexpr (std::is_base_of_v<IEvent, T>) {
                                          return std::shared_ptr<IEvent>(std::make_shared<T>());
                                      } else {
                                          T discarded{};
                                          (void)discarded;
                                          return std::shared_ptr<IEvent>();
                                      }
                                  }});
        return true;
    }
    const std::vector<Declaration>& Declarations() const { return m_declarations; }

private:
    std::vector<Declaration> m_declarations;
};

// The module of the bus itself; EventManager::Init walks only this one.
EventModule& FrameworkEventModule();

#define GEVENT_CONCAT_INNER(a, b) a##b
#define GEVENT_CONCAT(a, b) GEVENT_CONCAT_INNER(a, b)
#define GEVENT(ModuleFn, Class, TypeName)                                                                    \
    [[maybe_unused]] static const bool GEVENT_CONCAT(g_geventDeclaration_, __COUNTER__) =                    \
        ModuleFn().Declare<Class>(#Class, TypeName)

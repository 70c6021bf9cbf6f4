// The framework module's event declarations. EventManager::Init calls
// FrameworkEventModule(), which pulls this file into every link that uses the bus,
// so the declarations below are never dropped by the linker.
#include "game/framework/EventModule.h"
#include "game/framework/TestEvent.h"

EventModule& FrameworkEventModule() {
    static EventModule module;
    return module;
}

GEVENT(FrameworkEventModule, TestEvent, "Test");

/*
 * Writes the debug line "test" to the log when run.
 */
#include "game/framework/TestEvent.h"

#include "engine/core/Log.h"

void TestEvent::Run() {
    bl::Log::Debug("test");
}

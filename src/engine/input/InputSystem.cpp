/*
 * Queues the platform's pending events before Input applies them, avoiding a frame's delay.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/Input.h"
#include "engine/platform/EventPump.h"

namespace bl {

void InputSystem::BeginFrame() {
    if (m_pump) m_pump->Pump(Input::EventSink());
    Input::BeginFrame();
}

} // namespace bl

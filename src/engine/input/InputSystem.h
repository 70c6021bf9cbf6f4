#pragma once
// Input's hook into the engine frame: at the very start of each frame it drains
// the platform's event pump (when there is one; headless runs have none and only
// injected events arrive) and then starts Input's frame, so every behaviour sees
// this frame's pointer and key edges.
//   engine.System<InputSystem>().SetEventPump(&pump);
#include "engine/core/Engine.h"

namespace bl {

class EventPump;

class InputSystem final : public EngineSystem {
public:
    // Before every other system's BeginFrame, so they read this frame's input.
    int Order() const override { return -1000; }
    void BeginFrame() override;

    // Not owned; null to stop pumping.
    void SetEventPump(EventPump* pump) { m_pump = pump; }

private:
    EventPump* m_pump = nullptr;
};

} // namespace bl

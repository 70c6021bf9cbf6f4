#pragma once
// Connects the platform's event pump to Input: every call is forwarded to the
// matching Input::Inject* so pumped and injected events behave the same.
#include "engine/platform/IPlatformEventSink.h"

namespace bl {

class InputEventSink final : public IPlatformEventSink {
public:
    void OnPointerDown(int pointerId, float xPx, float yPx) override;
    void OnPointerMove(int pointerId, float xPx, float yPx) override;
    void OnPointerUp(int pointerId, float xPx, float yPx) override;
    void OnKeyDown(int32_t keycode, bool repeat) override;
    void OnKeyUp(int32_t keycode) override;
    void OnScroll(float dx, float dy) override;
    void OnPadAdded(int pad) override;
    void OnPadRemoved(int pad) override;
    void OnPadButton(int pad, int button, bool down) override;
    void OnPadAxis(int pad, int axis, float value) override;
    void OnWindowResized(int widthPx, int heightPx) override;
    void OnQuit() override;
};

} // namespace bl

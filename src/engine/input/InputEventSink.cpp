/*
 * Hands each platform callback straight to Input's queue, keeping no state of its own, so a call
 * here changes nothing a game script can poll until the next Input::BeginFrame.
 */
#include "engine/input/InputEventSink.h"

#include "engine/input/Input.h"

namespace bl {

void InputEventSink::OnPointerDown(int pointerId, float xPx, float yPx) {
    Input::InjectPointerDown(pointerId, xPx, yPx);
}
void InputEventSink::OnPointerMove(int pointerId, float xPx, float yPx) {
    Input::InjectPointerMove(pointerId, xPx, yPx);
}
void InputEventSink::OnPointerUp(int pointerId, float xPx, float yPx) {
    Input::InjectPointerUp(pointerId, xPx, yPx);
}
void InputEventSink::OnKeyDown(int32_t keycode, bool repeat) {
    // The repeat flag must travel along, since auto-repeat does not count as a new press.
    Input::InjectKeyDown(keycode, repeat);
}
void InputEventSink::OnKeyUp(int32_t keycode) {
    Input::InjectKeyUp(keycode);
}
void InputEventSink::OnScroll(float dx, float dy) {
    Input::InjectScroll(dx, dy);
}
void InputEventSink::OnPadAdded(int pad) {
    Input::InjectPadAdded(pad);
}
void InputEventSink::OnPadRemoved(int pad) {
    Input::InjectPadRemoved(pad);
}
void InputEventSink::OnPadButton(int pad, int button, bool down) {
    // The cast keeps the number unchanged, so the platform's button numbers must match PadButton's
    // values.
    Input::InjectPadButton(pad, static_cast<PadButton>(button), down);
}
void InputEventSink::OnPadAxis(int pad, int axis, float value) {
    // Axis numbers must match PadAxis in the same way; the value goes on without any dead zone
    // applied.
    Input::InjectPadAxis(pad, static_cast<PadAxis>(axis), value);
}
void InputEventSink::OnWindowResized(int widthPx, int heightPx) {
    Input::InjectResize(widthPx, heightPx);
}
void InputEventSink::OnQuit() {
    Input::InjectQuit();
}

} // namespace bl

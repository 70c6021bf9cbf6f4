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
    Input::InjectKeyDown(keycode, repeat);
}
void InputEventSink::OnKeyUp(int32_t keycode) {
    Input::InjectKeyUp(keycode);
}
void InputEventSink::OnScroll(float dx, float dy) {
    Input::InjectScroll(dx, dy);
}
void InputEventSink::OnWindowResized(int widthPx, int heightPx) {
    Input::InjectResize(widthPx, heightPx);
}
void InputEventSink::OnQuit() {
    Input::InjectQuit();
}

} // namespace bl

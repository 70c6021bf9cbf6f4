#pragma once
// Input reports pointers in window pixels with the origin at the top-left and y
// down; the UI lays out and raycasts in screen space with the origin at the
// bottom-left and y up. Every conversion between the two goes through here, with
// the screen height the UI lays out for (UISystem::ScreenHeight), so a press, a
// raycast and a drag agree on where the pointer is. Getting the flip wrong turns
// an upward drag into a downward one, which inverts anything steered by dragging.
#include "engine/core/Math.h"

namespace bl {

// Pointer pixels (top-left, y down) to UI screen space (bottom-left, y up).
Vec2 PointerToUiScreen(const Vec2& pointerPx);
// UI screen space back to pointer pixels (for injecting presses at UI points).
Vec2 UiScreenToPointer(const Vec2& uiPoint);
// A listed Input pointer's position in UI screen space; false (out untouched) when
// no pointer with that id is held or was released this frame.
bool PointerUiPosition(int pointerId, Vec2& out);

// The same conversions for an explicit screen height (the UI system uses these
// with its own height).
Vec2 PointerToUiScreen(const Vec2& pointerPx, float screenHeight);
Vec2 UiScreenToPointer(const Vec2& uiPoint, float screenHeight);

} // namespace bl

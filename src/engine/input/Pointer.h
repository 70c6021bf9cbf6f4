#pragma once
// One pointer (the mouse's left button or a touch finger) as seen during a frame.
#include "engine/core/Math.h"

namespace bl {

struct Pointer {
    // 0 is the mouse; touch fingers are 1 and up (reused once lifted).
    int Id = -1;
    // Screen pixels, origin top-left, y down.
    Vec2 Position{0, 0};
    // Movement in pixels since the start of this frame (a fresh press starts at 0).
    Vec2 Delta{0, 0};
    // Where the current (or last) press began, in pixels.
    Vec2 PressPosition{0, 0};
    // Down now.
    bool Held = false;
    // Went down during this frame. Both PressedThisFrame and ReleasedThisFrame are
    // set for a tap that begins and ends within one frame, so a click is never lost.
    bool PressedThisFrame = false;
    // Went up during this frame; the pointer stays listed until the next BeginFrame.
    bool ReleasedThisFrame = false;
    // The pointer was released (at least once) before its latest press in this
    // frame: up-then-down rather than down-then-up. Readers that replay the edges
    // in order (the UI) use it to order a release before a re-press.
    bool ReleasedBeforePressed = false;
};

} // namespace bl

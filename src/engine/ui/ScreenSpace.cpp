#include "engine/ui/ScreenSpace.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"

namespace bl {

namespace {
float UiScreenHeight() {
    return float(Engine::Current().System<UISystem>().ScreenHeight());
}
} // namespace

// The flip is its own inverse; the two names say which way a caller is going.
Vec2 PointerToUiScreen(const Vec2& pointerPx, float screenHeight) {
    return {pointerPx.x, screenHeight - pointerPx.y};
}
Vec2 UiScreenToPointer(const Vec2& uiPoint, float screenHeight) {
    return {uiPoint.x, screenHeight - uiPoint.y};
}

Vec2 PointerToUiScreen(const Vec2& pointerPx) {
    return PointerToUiScreen(pointerPx, UiScreenHeight());
}
Vec2 UiScreenToPointer(const Vec2& uiPoint) {
    return UiScreenToPointer(uiPoint, UiScreenHeight());
}

bool PointerUiPosition(int pointerId, Vec2& out) {
    const Pointer* p = Input::FindPointer(pointerId);
    if (!p) return false;
    out = PointerToUiScreen(p->Position);
    return true;
}

} // namespace bl

/*
 * Lowers the top edge of a rect anchored to its parent's right side, once, on Awake.
 */
#include "game/screens/UIRectLayout.h"

#include "engine/ui/RectTransform.h"
#include "game/framework/DeviceUtil.h"

void UIRectLayout::Apply(bl::RectTransform& rect, bool tallNotch) {
    if (!tallNotch || rect.AnchorMax().x != 1.0f) return;
    const bl::Vec2 offsetMax = rect.OffsetMax();
    // An offsetMax.y of 0 becomes -44; calling again lowers it further.
    rect.SetOffsetMax({offsetMax.x, offsetMax.y - NotchOffset});
}

void UIRectLayout::Awake() {
    if (auto* rect = dynamic_cast<bl::RectTransform*>(transform()))
        Apply(*rect, DeviceUtil::IsIphoneXDevice());
}

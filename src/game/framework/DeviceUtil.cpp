/*
 * Checks the model prefix first, whatever the screen size, then falls back to an exact match on
 * the pixel size.
 */
#include "game/framework/DeviceUtil.h"

#include "engine/platform/Device.h"

bool DeviceUtil::IsIphoneXDevice() {
    return IsIphoneXDevice(bl::Device::Model(), bl::Device::ScreenWidth(), bl::Device::ScreenHeight());
}

bool DeviceUtil::IsIphoneXDevice(std::string_view model, int w, int h) {
    if (model.starts_with("iPhone10") || model.starts_with("iPhone11")) return true;
    struct Size {
        int w, h;
    };
    // Both orientations are listed because the comparison does not swap width and height.
    static constexpr Size sizes[] = {{2436, 1125}, {1125, 2436}, {720, 1560}, {1560, 720}};
    for (const auto& s : sizes)
        if (w == s.w && h == s.h) return true;
    return false;
}

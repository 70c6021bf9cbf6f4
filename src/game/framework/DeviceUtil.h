#pragma once
// Device checks for layouts that must avoid a notch.
#include <string_view>

struct DeviceUtil {
    // For the running device (model text and screen size from the platform).
    static bool IsIphoneXDevice();
    // The rule itself: the model starts with "iPhone10" or "iPhone11", or the screen
    // is 2436x1125, 1125x2436, 720x1560 or 1560x720 pixels (width x height).
    static bool IsIphoneXDevice(std::string_view model, int screenWidth, int screenHeight);
};

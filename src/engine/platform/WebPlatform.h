#pragma once
// The browser around the web build (compiled only there): where the profile
// lives, making committed writes durable, and what the page tells the engine
// (the safe area). The page's half is web/pre.js.
#include <filesystem>

namespace bl {

class WebPlatform {
public:
    // The folder kept in IndexedDB: web/pre.js mounts and loads it before main.
    static std::filesystem::path PersistentDir();
    // Hooks the stores' commits to RequestPersist (CommitHook.h). Once, before the
    // first store opens.
    static void Install();
    // Asks the page to copy the persistent folder to IndexedDB after this frame.
    static void RequestPersist();
    // The page's safe-area insets in CSS pixels; become drawable pixels for Device.
    static void SetSafeAreaCss(float left, float top, float right, float bottom);
};

} // namespace bl

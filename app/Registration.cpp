/*
 * Fills the component registry group by group, the engine's types first, and registers the scenes
 * that are built in code. RunGame calls both functions before it loads its first scene, so that
 * the names in scene files can be resolved.
 */
#include "App.h"

#include "demos/Sandbox.h"
#include "demos/UiGallery.h"
#include "engine/content/EngineComponents.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/ads/AdsComponents.h"
#include "game/analytics/AnalyticsComponents.h"
#include "game/core/GameCoreComponents.h"
#include "game/driving/DesktopComponents.h"
#include "game/driving/DrivingComponents.h"
#include "game/driving/HudComponents.h"
#include "game/driving/RouteComponents.h"
#include "game/screens/RewardsComponents.h"
#include "game/screens/ScreensComponents.h"
#include "game/screens/ShopComponents.h"
#include "game/framework/ToolkitComponents.h"

void RegisterAllComponents() {
    // Makes a second call return at once, so no group is registered twice. The check takes no
    // lock: call it from one thread.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = bl::ComponentRegistry::Get();
    bl::RegisterEngineComponents(r);
    RegisterGameCoreComponents(r);
    RegisterToolkitComponents(r);
    RegisterDrivingComponents(r);
    RegisterHudComponents(r);
    RegisterDesktopComponents(r);
    RegisterRouteComponents(r);
    RegisterScreensComponents(r);
    RegisterRewardsComponents(r);
    RegisterShopComponents(r);
    RegisterAdsComponents(r);
    RegisterAnalyticsComponents(r);
}

void RegisterBuiltScenes() {
    bl::RegisterUiGalleryScene();
    bl::RegisterSandboxScene();
}

/*
 * Keeps a reference to the latest awakened instance, plus a driving mode that belongs to no
 * instance and so outlives them all.
 */
#include "engine/vehicle/OnScreenControls.h"

namespace bl {

namespace {
Ref<OnScreenControls> g_instance;
VehicleControllerMode g_mode = VehicleControllerMode::Keyboard;
} // namespace

OnScreenControls::~OnScreenControls() {
    // An older instance going away must not unregister a newer one that has replaced it.
    if (g_instance.Get() == this) g_instance = nullptr;
}

OnScreenControls* OnScreenControls::Instance() { return g_instance.Get(); }
VehicleControllerMode OnScreenControls::ControllerMode() { return g_mode; }
void OnScreenControls::SetControllerMode(VehicleControllerMode mode) { g_mode = mode; }

void OnScreenControls::Awake() { g_instance = this; }

void OnScreenControls::OnDestroy() {
    if (g_instance.Get() == this) g_instance = nullptr;
}

} // namespace bl

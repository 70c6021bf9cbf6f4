/*
 * Describes the driving components to the scene system, one Register call per type. Each call
 * gives a type name and, where the type has settings, a callback that pairs field names with
 * member pointers. The function touches no live component: it only adds descriptions to the
 * registry passed in, and it keeps no state of its own.
 */
#include "game/driving/DrivingComponents.h"

#include "engine/audio/AudioClip.h"
#include "engine/camera/SmoothPath.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/vehicle/VehicleController.h"
#include "game/driving/AudioManager.h"
#include "game/driving/Bus.h"
#include "game/driving/BusCamera.h"
#include "game/driving/BusFallZone.h"
#include "game/driving/BusStop.h"
#include "game/driving/CameraShake.h"
#include "game/driving/CarLight.h"
#include "game/driving/CustomGravity.h"
#include "game/driving/SmoothFollow.h"
#include "game/driving/VibratorAndroid.h"

// The compiler checks the member pointers but not the text beside them. A renamed member stops the
// build here, while a changed string builds without complaint and no longer matches data written
// with the old name.
void RegisterDrivingComponents(bl::ComponentRegistry& registry) {
    registry.Register<Bus>("Bus", [](bl::FieldSet<Bus>& f) {
        // Each Field call returns an object that takes the next one, so a type's whole list is a
        // single statement. A new field goes anywhere before the closing semicolon.
        f.Field("Vehicle", &Bus::Vehicle)
            .Field("BusCamera", &Bus::BusCamera)
            .Field("BrakeLeft", &Bus::BrakeLeft)
            .Field("BrakeRight", &Bus::BrakeRight)
            .Field("ReverseLeft", &Bus::ReverseLeft)
            .Field("ReverseRight", &Bus::ReverseRight)
            .Field("IndicatorLeft", &Bus::IndicatorLeft)
            .Field("IndicatorRight", &Bus::IndicatorRight)
            .Field("CarConfig", &Bus::CarConfig)
            .Field("UIButtonSensitivity", &Bus::UIButtonSensitivity)
            .Field("UIButtonGravity", &Bus::UIButtonGravity)
            .Field("startCarSpeed", &Bus::startCarSpeed)
            .Field("straightCarThrottle", &Bus::straightCarThrottle)
            .Field("turnedCarThrottle", &Bus::turnedCarThrottle);
    });
    registry.Register<CarLight>("CarLight",
                                [](bl::FieldSet<CarLight>& f) { f.Field("Visuals", &CarLight::Visuals); });
    registry.Register<CustomGravity>("CustomGravity", [](bl::FieldSet<CustomGravity>& f) {
        f.Field("Rigidbody", &CustomGravity::Rigidbody)
            .Field("gravityScale", &CustomGravity::gravityScale)
            .Field("globalGravity", &CustomGravity::globalGravity);
    });
    // The spelling CameraTargt is the same in the string and in the member. Correcting the string
    // alone would cut off scene data that uses the present spelling.
    registry.Register<BusCamera>("BusCamera", [](bl::FieldSet<BusCamera>& f) {
        f.Field("CameraTargt", &BusCamera::CameraTargt)
            .Field("BackwardCameraTargt", &BusCamera::BackwardCameraTargt)
            .Field("PathForward2Backward", &BusCamera::PathForward2Backward)
            .Field("Forward2BackwardCM", &BusCamera::Forward2BackwardCM)
            .Field("PathRightDoorCam", &BusCamera::PathRightDoorCam)
            .Field("RightDoorCM", &BusCamera::RightDoorCM)
            .Field("CapCM", &BusCamera::CapCM)
            .Field("F2BSpeed", &BusCamera::F2BSpeed)
            .Field("RightDoorPathPos", &BusCamera::RightDoorPathPos)
            .Field("CapViewObjects", &BusCamera::CapViewObjects)
            .Field("NonCapViewObjects", &BusCamera::NonCapViewObjects);
    });
    registry.Register<SmoothFollow>("SmoothFollow", [](bl::FieldSet<SmoothFollow>& f) {
        f.Field("target", &SmoothFollow::target)
            .Field("distance", &SmoothFollow::distance)
            .Field("height", &SmoothFollow::height)
            .Field("heightDamping", &SmoothFollow::heightDamping)
            .Field("rotationDamping", &SmoothFollow::rotationDamping)
            .Field("DontFollowOnDead", &SmoothFollow::DontFollowOnDead);
    });
    registry.Register<CameraShake>("CameraShake", [](bl::FieldSet<CameraShake>& f) {
        f.Field("Flash", &CameraShake::Flash)
            .Field("debugMode", &CameraShake::debugMode)
            .Field("shakeAmount", &CameraShake::shakeAmount)
            .Field("shakeDuration", &CameraShake::shakeDuration)
            .Field("smooth", &CameraShake::smooth)
            .Field("smoothAmount", &CameraShake::smoothAmount);
    });
    // Besides single values, a field can be a whole collection or a path, and it is listed in the
    // same way.
    registry.Register<AudioManager>("AudioManager", [](bl::FieldSet<AudioManager>& f) {
        f.Field("audioClips", &AudioManager::audioClips)
            .Field("clipResourcePath", &AudioManager::clipResourcePath)
            .Field("emptySourceCount", &AudioManager::emptySourceCount);
    });
    registry.Register<VibratorAndroid>("VibratorAndroid", [](bl::FieldSet<VibratorAndroid>& f) {
        f.Field("vibratorTimeDelay", &VibratorAndroid::vibratorTimeDelay);
    });
    // These two types are registered by name alone, with no field callback, so a scene can place
    // them but this registration offers it nothing to set. Giving either one a setting means
    // adding a callback like those above.
    registry.Register<BusFallZone>("BusFallZone");
    registry.Register<BusStop>("BusStop");
}

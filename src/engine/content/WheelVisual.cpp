/*
 * Copies one simulated wheel's pose into this object's local transform after the updates, looking
 * the controller up again each frame until one is found; with no sim or an index out of range, the
 * last pose stays.
 */
#include "engine/content/WheelVisual.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/vehicle/VehicleController.h"

namespace bl {

void WheelVisual::LateUpdate() {
    if (!vehicle) {
        if (Transform* p = transform()->Parent()) vehicle = p->gameObject()->GetComponent<VehicleController>();
        if (!vehicle) return;
    }
    VehicleSim* sim = vehicle->Sim();
    if (!sim || wheel < 0 || wheel >= sim->WheelCount()) return;
    glm::vec3 pos;
    glm::quat rot;
    sim->WheelLocalPose(wheel, pos, rot);
    transform()->SetLocalPosition(pos);
    transform()->SetLocalRotation(rot);
}

} // namespace bl

/*
 * Stores the lamp state and switches each visual that still exists.
 */
#include "engine/vehicle/VehicleLight.h"

namespace bl {

void VehicleLight::SetOn(bool on) {
    m_on = on;
    for (auto& v : Visuals)
        if (v) v->SetActive(on);
}

} // namespace bl

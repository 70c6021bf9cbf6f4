/*
 * Binds four public members of Rigidbody2D to field names in the component registry; the pending
 * force and list slot are not registered.
 */
#include "engine/physics2d/Physics2DComponents.h"

#include "engine/physics2d/Rigidbody2D.h"
#include "engine/scene/ComponentRegistry.h"

namespace bl {

void RegisterPhysics2DComponents(ComponentRegistry& registry) {
    registry.Register<Rigidbody2D>("Rigidbody2D", [](FieldSet<Rigidbody2D>& f) {
        f.Field("mass", &Rigidbody2D::mass)
            .Field("gravityScale", &Rigidbody2D::gravityScale)
            .Field("drag", &Rigidbody2D::drag)
            .Field("velocity", &Rigidbody2D::velocity);
    });
}

} // namespace bl

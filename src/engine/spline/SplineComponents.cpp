/*
 * Ties the names of Spline and PathFollower fields to the members that hold them, through the
 * field set passed to each lambda.
 */
#include "engine/spline/SplineComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/spline/PathFollower.h"
#include "engine/spline/Spline.h"

namespace bl {

void RegisterSplineComponents(ComponentRegistry& r) {
    // The cached curve, its dirty flag and the version are not registered, because they are
    // derived at run time.
    r.Register<Spline>("Spline", [](FieldSet<Spline>& f) {
        f.Field("points", &Spline::points).Field("closed", &Spline::closed);
    });
    r.Register<PathFollower>("PathFollower", [](FieldSet<PathFollower>& f) {
        f.Field("spline", &PathFollower::spline)
            .Field("following", &PathFollower::following)
            .Field("speed", &PathFollower::speed)
            .Field("startPosition", &PathFollower::startPosition)
            .Field("loop", &PathFollower::loop)
            .Field("orient", &PathFollower::orient);
    });
}

} // namespace bl

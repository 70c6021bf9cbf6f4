#pragma once
// Keeps a UI object where a world object is on the map it is a child of (any
// depth under the MiniMap's object): a bus dot, a finish flag. Its rect is centred
// on that point each frame, and turned with the target's heading when asked.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace bl {

class MiniMap;

class MapMarker : public Behaviour {
public:
    std::string_view TypeName() const override { return "MapMarker"; }

    // The world object shown; none = the map's own target.
    Ref<Transform> Target;
    // True: the marker turns with the target's heading as seen on the map.
    bool RotateWithTarget = false;

    // Places the marker now.
    void Apply();

protected:
    void Awake() override;
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    MiniMap* Map() const;
};

} // namespace bl

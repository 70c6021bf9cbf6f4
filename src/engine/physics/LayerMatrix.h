#pragma once
// Which physics layers collide with which (symmetric; every pair collides by default).
#include <array>
#include <cstdint>

#include "engine/physics/PhysicsTypes.h"

namespace bl {

class LayerMatrix {
public:
    LayerMatrix() { m_masks.fill(kAllLayers); }

    // Out-of-range layers are ignored (and read as not colliding).
    void SetCollision(int layerA, int layerB, bool collide);
    bool Collides(int layerA, int layerB) const;
    // Bit i set = this layer collides with layer i; used as the Bullet filter mask.
    std::uint32_t Mask(int layer) const;

    static bool Valid(int layer) { return layer >= 0 && layer < kPhysicsLayerCount; }

private:
    std::array<std::uint32_t, kPhysicsLayerCount> m_masks{};
};

} // namespace bl

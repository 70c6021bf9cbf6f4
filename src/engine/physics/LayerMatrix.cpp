/*
 * Keeps the collision table symmetric by writing each pair into both layers' masks.
 */
#include "engine/physics/LayerMatrix.h"

namespace bl {

void LayerMatrix::SetCollision(int layerA, int layerB, bool collide) {
    if (!Valid(layerA) || !Valid(layerB)) return;
    if (collide) {
        // For layers 2 and 5, bit 5 is set in mask 2 and bit 2 in mask 5.
        m_masks[layerA] |= 1u << layerB;
        m_masks[layerB] |= 1u << layerA;
    } else {
        m_masks[layerA] &= ~(1u << layerB);
        m_masks[layerB] &= ~(1u << layerA);
    }
}

bool LayerMatrix::Collides(int layerA, int layerB) const {
    if (!Valid(layerA) || !Valid(layerB)) return false;
    return (m_masks[layerA] >> layerB) & 1u;
}

std::uint32_t LayerMatrix::Mask(int layer) const { return Valid(layer) ? m_masks[layer] : 0u; }

} // namespace bl

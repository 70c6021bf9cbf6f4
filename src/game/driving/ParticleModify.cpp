/*
 * Writes one colour into the material of each listed particle system that is set.
 */
#include "game/driving/ParticleModify.h"

#include "engine/render/ParticleSystem.h"

void ParticleModify::SetColor(const bl::Color& color) {
    for (auto& ps : PsrColorNeedSets)
        if (ps)
            if (const auto& m = ps->Material()) m->SetColor(color);
}

#pragma once
// Tints a group of particle effects at once (offered to effects; nothing in the
// game's flow calls it yet).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bl {
class ParticleSystem;
}

class ParticleModify : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "ParticleModify"; }

    std::vector<bl::Ref<bl::ParticleSystem>> PsrColorNeedSets;

    // Sets each renderer's own material colour (the shared material is untouched).
    void SetColor(const bl::Color& color);
};

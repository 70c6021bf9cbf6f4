#pragma once
// Destroys its object `delay` seconds of game time after it first becomes active.
#include "engine/core/Behaviour.h"

class AutoDestroy : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "AutoDestroy"; }
    float delay = 0.3f;

protected:
    void Awake() override;
};

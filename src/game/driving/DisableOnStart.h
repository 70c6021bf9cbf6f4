#pragma once
// Deactivates its own object at start: helpers a level author wants to see while
// placing things (markers, volumes) but a player never should.
#include "engine/core/Behaviour.h"

class DisableOnStart : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "DisableOnStart"; }

protected:
    void Start() override;
};

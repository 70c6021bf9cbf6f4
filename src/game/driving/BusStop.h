#pragma once
// A stop on a level's route (a trigger in the level template): the bus arriving
// during play is held by the tutorial overlay's stop hint until the player lifts
// the finger. It serves once per attempt; the level object is built anew for each
// attempt, so a restart or the next level gets a fresh stop.
#include "engine/core/Behaviour.h"

class Bus;

class BusStop : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "BusStop"; }

    // The stop has held the bus in this attempt.
    bool Served() const { return m_served; }

    void OnTriggerEnter(bl::Collider& other) override;

private:
    static Bus* BusOf(bl::Collider& collider);
    bool m_served = false;
};

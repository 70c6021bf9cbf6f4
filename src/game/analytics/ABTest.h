#pragma once
// The player's A/B group, drawn at the first launch and kept for good in the
// profile store under the test's name.
#include <memory>
#include <string>

#include "game/core/IntAttrValue.h"

class ABTest {
public:
    // Binds the group to the persisted key `name`; a player with a stored group
    // keeps it, a new player gets a fresh draw (written at once). The shared
    // random generator is seeded from the millisecond part of the current time.
    void Init(const std::string& name);
    // Off for runs that must repeat (headless, --seed): the draw then takes the shared
    // generator as the run's seed set it, so the wall clock stays out of such a run.
    static inline bool SeedFromClock = true;
    // The same with the millisecond part (0-999) given, so the draw can be tested.
    void Init(const std::string& name, int millisecond);
    bool A() const { return m_value && m_value->Value() == 0; }
    bool B() const { return m_value && m_value->Value() != 0; }

private:
    void Draw(const std::string& name);

    std::unique_ptr<IntAttrValue> m_value;
};

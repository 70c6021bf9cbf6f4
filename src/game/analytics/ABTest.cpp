#include "game/analytics/ABTest.h"

#include <chrono>

#include "engine/core/Random.h"
#include "game/core/ProfileKeys.h"

void ABTest::Init(const std::string& name) {
    if (!SeedFromClock) {
        // The generator stands as the run's seed left it, so the seed decides the group
        // and different seeds put players in both.
        Draw(name);
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    Init(name, static_cast<int>(ms % 1000));
}

void ABTest::Init(const std::string& name, int millisecond) {
    bl::Random::Seed(static_cast<std::uint32_t>(millisecond));
    Draw(name);
}

void ABTest::Draw(const std::string& name) {
    m_value = std::make_unique<IntAttrValue>(name, 0);
    m_value->Default = ProfileKeys::ABTestDefault(bl::Random::Value());
    m_value->Init();
}

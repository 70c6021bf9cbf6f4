#include "engine/physics/FixedTimestep.h"

#include <algorithm>
#include <cmath>

namespace bl {

FixedTimestep::FixedTimestep(float stepSeconds, int maxTicksPerFrame)
    : m_step(stepSeconds > 0 ? stepSeconds : 1.0f / 60.0f), m_maxTicks(std::max(1, maxTicksPerFrame)) {}

int FixedTimestep::Advance(float frameSeconds) {
    if (!std::isfinite(frameSeconds) || frameSeconds < 0) frameSeconds = 0;
    m_accumulator += frameSeconds;
    int ticks = static_cast<int>(m_accumulator / m_step);
    if (ticks > m_maxTicks) {
        ticks = m_maxTicks;
        m_accumulator = 0;
        return ticks;
    }
    m_accumulator -= ticks * m_step;
    // Float remainders just under one step would otherwise delay a tick by a frame.
    if (m_accumulator > m_step * 0.9999f) {
        ++ticks;
        m_accumulator = 0;
    }
    return ticks;
}

} // namespace bl

#pragma once
// Turns frame time into whole fixed ticks (1/60 s by default) with a cap per frame,
// and the interpolation factor of the rendered frame between the last two ticks.
namespace bl {

class FixedTimestep {
public:
    explicit FixedTimestep(float stepSeconds = 1.0f / 60.0f, int maxTicksPerFrame = 8);

    // Adds `frameSeconds` of scaled game time; returns the ticks to run now. Time
    // beyond the cap is dropped so a slow frame cannot snowball into slower ones.
    int Advance(float frameSeconds);
    // 0..1: how far the accumulated remainder lies into the next tick.
    float Alpha() const { return m_accumulator / m_step; }
    float StepSeconds() const { return m_step; }
    void Reset() { m_accumulator = 0; }

private:
    float m_step;
    int m_maxTicks;
    float m_accumulator = 0;
};

} // namespace bl

#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace bl::Time {

namespace {
// Tools and bare tests may ask for the time with no engine running: they see a
// clock standing at zero.
Engine::Clock& C() {
    static Engine::Clock idle;
    return Engine::HasCurrent() ? Engine::Current().GetClock() : idle;
}
} // namespace

float DeltaTime() { return C().inFixedStep ? FixedDeltaTime() : C().deltaTime; }
float UnscaledDeltaTime() { return C().unscaledDeltaTime; }
double TimeSinceStart() { return C().inFixedStep ? C().fixedTime : C().time; }
double UnscaledTime() { return C().unscaledTime; }
double RealtimeSinceStartup() { return C().realtime; }
float TimeScale() { return C().timeScale; }
void SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
std::uint64_t FrameCount() { return C().frameCount; }
double TimeSinceLevelLoad() { return C().time - C().levelLoadTime; }
double FixedTime() { return C().fixedTime; }
bool InFixedStep() { return C().inFixedStep; }
float FixedInterpolation() {
    double a = C().fixedAccumulator / FixedDeltaTime();
    return static_cast<float>(a < 0 ? 0 : (a > 1 ? 1 : a));
}

} // namespace bl::Time

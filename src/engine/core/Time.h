#pragma once
// Game clock. All values in seconds. "Scaled" values follow the time scale; the
// unscaled and real values do not. Headless runs give every frame the same
// duration, so runs repeat exactly.
#include <cstdint>

namespace bl::Time {

float DeltaTime();          // scaled duration of this frame (FixedDeltaTime inside FixedUpdate)
float UnscaledDeltaTime();  // unscaled duration of this frame
double TimeSinceStart();    // scaled game time at the start of this frame ("time")
double UnscaledTime();
double RealtimeSinceStartup();
float TimeScale();
void SetTimeScale(float scale);
std::uint64_t FrameCount(); // frames begun so far; 1 during the first frame
double TimeSinceLevelLoad();
inline constexpr float FixedDeltaTime() { return 1.0f / 60.0f; }
double FixedTime();         // scaled time of the current/last fixed step
bool InFixedStep();
// How far the render frame lies between the last two fixed steps (0..1).
float FixedInterpolation();

} // namespace bl::Time

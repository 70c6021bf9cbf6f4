#pragma once
// Decoded PCM as the audio module keeps it.
#include <cstdint>
#include <vector>

namespace bl {

struct WavData {
    int SampleRate = 0;
    int Channels = 0;
    // Interleaved, Channels values per frame.
    std::vector<std::int16_t> Samples;

    int FrameCount() const { return Channels > 0 ? static_cast<int>(Samples.size()) / Channels : 0; }
    // Seconds.
    double Length() const { return SampleRate > 0 ? static_cast<double>(FrameCount()) / SampleRate : 0.0; }
};

} // namespace bl

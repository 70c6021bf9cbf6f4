#pragma once
// Shared helpers of the audio tests.
#include <cmath>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavData.h"

namespace bl::test {

// A mono sine clip of `seconds` at `rate` Hz.
inline std::shared_ptr<AudioClip> SineClip(const std::string& name, double seconds, int rate = 8000) {
    WavData d;
    d.SampleRate = rate;
    d.Channels = 1;
    d.Samples.resize(static_cast<std::size_t>(std::lround(seconds * rate)));
    for (std::size_t i = 0; i < d.Samples.size(); ++i)
        d.Samples[i] =
            static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / rate));
    return AudioClip::Create(name, std::move(d));
}

} // namespace bl::test

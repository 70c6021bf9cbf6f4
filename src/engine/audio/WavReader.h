#pragma once
// Decodes RIFF/WAVE files into 16-bit samples. Accepts integer PCM of 8, 16, 24 or
// 32 bits and 32-bit float, plain or in the "extensible" header, any channel count.
// Every failure names what is wrong, so a broken asset can be fixed from the log.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/WavData.h"

namespace bl {

class WavReader {
public:
    // False with a reason in `error` when the bytes are not a WAV file we can play.
    static bool Parse(std::span<const std::uint8_t> bytes, WavData& out, std::string& error);
    // As Parse; `error` also covers a file that cannot be read.
    static bool ReadFile(const std::filesystem::path& path, WavData& out, std::string& error);
};

} // namespace bl

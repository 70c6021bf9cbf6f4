/*
 * Turns the bytes of a RIFF/WAVE file into interleaved 16-bit samples. Parse first walks the chunk
 * list, noting the format fields and where the sample bytes lie, then checks the format as a
 * whole, and only after that writes to the output and converts sample by sample. ReadFile loads
 * the whole file into memory and hands it to Parse. On failure the output keeps its old contents
 * and the error text says why.
 */
#include "engine/audio/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace bl {
namespace {

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the pointer's
// alignment matters. The top byte is made unsigned before its shift, since 0x80 or more shifted by
// 24 does not fit a signed int.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::int16_t FromFloat(float v) {
    // Has to come before the clamp, which would pass a NaN on to lround.
    if (!(v == v)) v = 0; // NaN
    v = std::clamp(v, -1.0f, 1.0f);
    // The scale is symmetric: 1 gives 32767, -1 gives -32767, and 0.5 gives 16383.5, which rounds
    // to 16384.
    return static_cast<std::int16_t>(std::lround(v * 32767.0f));
}

} // namespace

bool WavReader::Parse(std::span<const std::uint8_t> bytes, WavData& out, std::string& error) {
    const std::uint8_t* d = bytes.data();
    const std::size_t size = bytes.size();
    // The size field at offset 4 is not consulted; the walk below is bounded by the real byte
    // count.
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFmt = false;
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;

    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = d + pos;
        std::size_t len = U32(chunk + 4);
        std::size_t body = pos + 8;
        // A truncated last chunk is cut to what is there rather than rejected:
        // some writers leave a wrong data size behind.
        std::size_t avail = std::min(len, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (avail < 16) {
                error = "fmt chunk too short";
                return false;
            }
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            blockAlign = U16(chunk + 20);
            bits = U16(chunk + 22);
            if (format == kFormatExtensible) {
                if (avail < 40) {
                    error = "extensible fmt chunk too short";
                    return false;
                }
                // The GUID starts 24 bytes into the chunk body, hence the longer minimum checked
                // above.
                format = U16(chunk + 8 + 24); // first two bytes of the sub-format GUID
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = d + body;
            dataSize = avail;
        }
        // Steps by the stated length, not the cut one, so a chunk that overruns the file ends the
        // loop. A length of 5 moves on by 8 + 5 + 1 = 14 bytes.
        pos = body + len + (len & 1); // chunks are padded to even sizes
        if (pos < body) break;        // overflow on a garbage length
    }
    if (!haveFmt) {
        error = "no fmt chunk";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    if (format != kFormatPcm && format != kFormatFloat) {
        error = "unsupported sample format " + std::to_string(format) + " (want PCM or float)";
        return false;
    }
    bool bitsOk = format == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) {
        error = "unsupported bits per sample " + std::to_string(bits);
        return false;
    }
    if (channels == 0 || rate == 0 || rate > 384000) {
        error = "bad channel count or sample rate (" + std::to_string(channels) + " ch, " +
                std::to_string(rate) + " Hz)";
        return false;
    }
    // At least 1 after the check on bits, so the divisions below have no zero divisor.
    const std::size_t bytesPerSample = bits / 8;
    if (blockAlign != bytesPerSample * channels) {
        error = "block align " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                " channels of " + std::to_string(bits) + " bits";
        return false;
    }

    // Drops a partial last frame: 10 bytes of 16-bit stereo hold 5 samples, and 5 / 2 * 2 leaves
    // 4.
    const std::size_t count = dataSize / bytesPerSample / channels * channels;
    out.SampleRate = static_cast<int>(rate);
    out.Channels = channels;
    out.Samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = data + i * bytesPerSample;
        std::int16_t v = 0;
        if (format == kFormatFloat) {
            float f;
            std::memcpy(&f, s, 4);
            v = FromFloat(f);
        } else if (bits == 8) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            v = static_cast<std::int16_t>((s[0] - 128) << 8);
        } else if (bits == 16) {
            v = static_cast<std::int16_t>(U16(s));
        } else {
            // 24 and 32 bit: keep the top 16 bits.
            v = static_cast<std::int16_t>(U16(s + bytesPerSample - 2));
        }
        out.Samples[i] = v;
    }
    return true;
}

bool WavReader::ReadFile(const std::filesystem::path& path, WavData& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot open file";
        return false;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) {
        error = "read error";
        return false;
    }
    return Parse(bytes, out, error);
}

} // namespace bl

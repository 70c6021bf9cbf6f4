#pragma once
// A decoded sound: 16-bit samples kept in memory (clips are short effects), its
// name and its length. Clips are shared: sources and the clip cache hold them by
// shared_ptr. The playing backend makes its own device copy on first play and
// drops it when the clip goes away.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/WavData.h"

namespace bl {

class AudioClip {
public:
    // Resource folder clips are looked up in by Load (below the asset root).
    static constexpr std::string_view kResourceFolder = "AudioClip";

    // A clip from decoded samples (tests and procedural sounds).
    static std::shared_ptr<AudioClip> Create(std::string name, WavData data);

    // Loads a WAV file; the clip is named after the file's stem. A missing or
    // broken file is logged once per path (with the path and the reason) and gives
    // nullptr, so the caller just skips the sound.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path);

    // Loads by resource path, the way scenes and game code name clips:
    // Load("AudioClip/car_contact") reads <asset root>/AudioClip/car_contact.wav.
    // Loaded clips are cached, so each is read once; a miss is reported once but
    // looked for again next time. Paths that leave
    // the asset folder (absolute, or with "..") are refused.
    static std::shared_ptr<AudioClip> Load(std::string_view resourcePath);

    // Forgets cached clips and which failures were already reported (tests, asset
    // root changes).
    static void ClearCache();

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return m_name; }
    // Seconds.
    float Length() const { return m_length; }
    int SampleRate() const { return m_data.SampleRate; }
    int Channels() const { return m_data.Channels; }
    int FrameCount() const { return m_data.FrameCount(); }
    // Interleaved 16-bit samples.
    const std::vector<std::int16_t>& Samples() const { return m_data.Samples; }
    // Unique for the process; backends key their device copies by it.
    std::uint32_t Id() const { return m_id; }

private:
    AudioClip(std::string name, WavData data);

    std::string m_name;
    WavData m_data;
    float m_length = 0;
    std::uint32_t m_id = 0;
};

} // namespace bl

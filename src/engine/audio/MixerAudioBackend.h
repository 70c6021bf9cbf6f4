#pragma once
// Plays through SDL_mixer. Each clip is converted once to the device format on
// first play; channels are allocated on demand, so overlapping sounds never steal
// each other's channel.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace bl {

class MixerAudioBackend final : public AudioBackend {
public:
    // Opens the audio device (initialising SDL's audio subsystem). nullptr with the
    // reason in `error` when there is no usable device.
    static std::unique_ptr<MixerAudioBackend> Open(std::string& error);
    ~MixerAudioBackend() override;

    AudioBackendKind Kind() const override { return AudioBackendKind::Mixer; }
    VoiceHandle Play(const AudioClip& clip, bool loop, float volume) override;
    void Stop(VoiceHandle voice) override;
    bool IsPlaying(VoiceHandle voice) const override;
    void SetVolume(VoiceHandle voice, float volume) override;
    void SetMasterVolume(float volume) override;
    float EffectiveVolume(VoiceHandle voice) const override;
    int PlayingCount() const override;
    void StopAll() override;
    void SetPaused(bool paused) override;
    void ReleaseClip(std::uint32_t clipId) override;

private:
    MixerAudioBackend(int freq, unsigned short format, int channels);

    struct DeviceClip {
        std::vector<unsigned char> bytes; // owned here; the chunk only points at it
        Mix_Chunk* chunk = nullptr;
    };
    struct Channel {
        std::uint32_t generation = 0;
        std::uint32_t clipId = 0;
        float volume = 0;
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    bool Owns(VoiceHandle voice) const;
    void ApplyVolume(int channel);

    int m_freq;
    unsigned short m_format;
    int m_deviceChannels;
    std::unordered_map<std::uint32_t, std::unique_ptr<DeviceClip>> m_clips;
    std::vector<Channel> m_channels;
    std::uint32_t m_nextGeneration = 0;
    float m_master = 1;
    bool m_paused = false;
};

} // namespace bl

#pragma once
// Plays nothing, but tracks every voice against a clock so "is playing" ends when
// the clip would have ended on a device. The headless default, so game logic that
// waits for sounds behaves the same with and without a sound card.
#include <functional>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace bl {

class NullAudioBackend final : public AudioBackend {
public:
    // `clock` returns seconds; AudioSystem passes the engine's unscaled game time.
    explicit NullAudioBackend(std::function<double()> clock);

    AudioBackendKind Kind() const override { return AudioBackendKind::Null; }
    VoiceHandle Play(const AudioClip& clip, bool loop, float volume) override;
    void Stop(VoiceHandle voice) override;
    bool IsPlaying(VoiceHandle voice) const override;
    void SetVolume(VoiceHandle voice, float volume) override;
    void SetMasterVolume(float volume) override { m_master = volume; }
    float EffectiveVolume(VoiceHandle voice) const override;
    int PlayingCount() const override;
    void StopAll() override;
    void SetPaused(bool paused) override;
    void ReleaseClip(std::uint32_t clipId) override;

private:
    struct Voice {
        std::uint32_t generation = 0;
        std::uint32_t clipId = 0;
        double start = 0;
        double length = 0;
        float volume = 0;
        bool loop = false;
        bool active = false;
    };
    bool Live(const Voice& v) const;
    const Voice* Find(VoiceHandle voice) const;
    // The clock with the paused stretches taken out: it stands still while paused,
    // so a held voice keeps the rest of its length for when it goes on.
    double Now() const;

    std::function<double()> m_clock;
    std::vector<Voice> m_voices;
    std::uint32_t m_nextGeneration = 0;
    float m_master = 1;
    bool m_paused = false;
    double m_pausedAt = 0;
    double m_pausedTotal = 0;
};

} // namespace bl

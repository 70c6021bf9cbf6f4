#pragma once
// What plays sounds: SDL_mixer on a device, or the null backend that plays
// nothing but keeps time exactly as a device would. AudioSystem owns the one
// current backend; sources talk to it through voice handles.
#include <cstdint>

namespace bl {

class AudioClip;

enum class AudioBackendKind { Null, Mixer };

// One playing sound. The generation tells a stale handle from the sound that now
// uses the same channel.
struct VoiceHandle {
    int Channel = -1;
    std::uint32_t Generation = 0;
    explicit operator bool() const { return Channel >= 0; }
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual AudioBackendKind Kind() const = 0;

    // Starts `clip` at `volume` (0..1, before the master volume). An empty handle
    // when it cannot play.
    virtual VoiceHandle Play(const AudioClip& clip, bool loop, float volume) = 0;
    virtual void Stop(VoiceHandle voice) = 0;
    virtual bool IsPlaying(VoiceHandle voice) const = 0;
    virtual void SetVolume(VoiceHandle voice, float volume) = 0;
    // Applied on top of every voice's volume, including those already playing.
    virtual void SetMasterVolume(float volume) = 0;
    // The gain the voice is heard at (volume x master), 0 when it is not playing.
    virtual float EffectiveVolume(VoiceHandle voice) const = 0;
    virtual int PlayingCount() const = 0;
    virtual void StopAll() = 0;
    // Holds every voice where it is, and starts any voice played meanwhile held
    // too; false lets them all go on from there. Voices held count as playing.
    virtual void SetPaused(bool paused) = 0;
    // The clip is going away: stop its voices and drop any device copy of it.
    virtual void ReleaseClip(std::uint32_t clipId) = 0;
};

} // namespace bl

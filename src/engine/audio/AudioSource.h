#pragma once
// A component that plays one clip at a time, in 2-D (the game's effects are not
// positional). Disabling the component or deactivating its object stops the
// sound; with PlayOnAwake set, the clip starts every time the source becomes live
// (enabled on an active object).
#include <memory>
#include <string_view>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace bl {

class AudioClip;

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    std::string_view TypeName() const override { return "AudioSource"; }

    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
    // A different clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    // 0..1 (clamped), before the master volume; a playing sound follows at once.
    float Volume() const { return m_volume; }
    void SetVolume(float volume);
    // Takes effect at the next Play.
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool PlayOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool play) { m_playOnAwake = play; }

    // Starts the clip from the beginning (restarting it if it plays). Does nothing
    // without a clip or while the source is not live.
    void Play();
    void Stop();
    // True until a one-shot has run its length (or it was stopped); a loop plays
    // until stopped.
    bool IsPlaying() const;
    // What the listener hears: Volume() x master volume while playing, else 0.
    float EffectiveVolume() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    Component* CloneInto(GameObject& target) const override;

private:
    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1;
    bool m_loop = false;
    bool m_playOnAwake = true;
    VoiceHandle m_voice;
};

} // namespace bl

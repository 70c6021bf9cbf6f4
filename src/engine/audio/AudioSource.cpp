/*
 * Drives one voice of the current audio backend on behalf of a component. Play stores the handle
 * the backend returns, and the other calls pass it back; an empty handle means there is nothing to
 * control. Enabling may start the clip, while disabling, destroying or changing the clip goes
 * through Stop.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bl {

AudioSource::~AudioSource() {
    Stop();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == m_clip) return;
    Stop();
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // Only NaN differs from itself; std::clamp would let it through, so it becomes 0 here.
    m_volume = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (m_voice) AudioSystem::Backend().SetVolume(m_voice, m_volume);
}

void AudioSource::Play() {
    if (!m_clip) return;
    if (!IsActiveAndEnabled()) {
        Log::Debugf("AudioSource: cannot play {} on a disabled source ({})", m_clip->Name(),
                    gameObject() ? gameObject()->name : std::string());
        return;
    }
    AudioBackend& backend = AudioSystem::Backend();
    // Overwriting the handle would lose the only way to stop the old voice, and a loop would play
    // on.
    if (m_voice) backend.Stop(m_voice);
    m_voice = backend.Play(*m_clip, m_loop, m_volume);
}

void AudioSource::Stop() {
    if (!m_voice) return;
    AudioSystem::Backend().Stop(m_voice);
    m_voice = {};
}

bool AudioSource::IsPlaying() const {
    return m_voice && AudioSystem::Backend().IsPlaying(m_voice);
}

float AudioSource::EffectiveVolume() const {
    return m_voice ? AudioSystem::Backend().EffectiveVolume(m_voice) : 0.0f;
}

void AudioSource::OnEnable() {
    if (m_playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

// The voice handle is not copied: a shared one would let the copy stop the original's sound.
Component* AudioSource::CloneInto(GameObject& target) const {
    auto* copy = target.AddComponent<AudioSource>();
    // Instantiate builds the copy inactive, so PlayOnAwake acts when it activates.
    copy->m_clip = m_clip;
    copy->m_volume = m_volume;
    copy->m_loop = m_loop;
    copy->m_playOnAwake = m_playOnAwake;
    return copy;
}

} // namespace bl

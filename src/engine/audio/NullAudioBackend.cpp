/*
 * Simulates playback with timestamps: a voice is its start time, length and flags, and nothing
 * runs in the background. Whether it still plays is worked out from the clock on each query, so a
 * one-shot ends without any update call. Pausing freezes the time that Now reports, which holds
 * all voices at once.
 */
#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"

namespace bl {

NullAudioBackend::NullAudioBackend(std::function<double()> clock) : m_clock(std::move(clock)) {
    m_voices.reserve(32);
}

// Clock time minus time spent paused. Paused at 10 and resumed at 14, m_pausedTotal is 4, so clock
// 15 reads as 11; during the pause it stays at 10.
double NullAudioBackend::Now() const {
    return (m_paused ? m_pausedAt : m_clock()) - m_pausedTotal;
}

bool NullAudioBackend::Live(const Voice& v) const {
    if (!v.active) return false;
    return v.loop ? v.length > 0 : Now() - v.start < v.length;
}

// Returns null for a finished voice as well as for a reused slot, so callers need no separate
// liveness check.
const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceHandle voice) const {
    if (voice.Channel < 0 || voice.Channel >= static_cast<int>(m_voices.size())) return nullptr;
    const Voice& v = m_voices[static_cast<std::size_t>(voice.Channel)];
    return v.generation == voice.Generation && Live(v) ? &v : nullptr;
}

VoiceHandle NullAudioBackend::Play(const AudioClip& clip, bool loop, float volume) {
    if (clip.Length() <= 0) return {};
    std::size_t slot = 0;
    // Takes the first slot whose voice has ended; the new generation then cuts off its old
    // handles.
    while (slot < m_voices.size() && Live(m_voices[slot]))
        ++slot;
    if (slot == m_voices.size()) m_voices.emplace_back();
    Voice& v = m_voices[slot];
    v.generation = ++m_nextGeneration;
    v.clipId = clip.Id();
    v.start = Now();
    v.length = clip.Length();
    v.volume = volume;
    v.loop = loop;
    v.active = true;
    return {static_cast<int>(slot), v.generation};
}

void NullAudioBackend::Stop(VoiceHandle voice) {
    if (Find(voice)) m_voices[static_cast<std::size_t>(voice.Channel)].active = false;
}

bool NullAudioBackend::IsPlaying(VoiceHandle voice) const {
    return Find(voice) != nullptr;
}

void NullAudioBackend::SetVolume(VoiceHandle voice, float volume) {
    if (Find(voice)) m_voices[static_cast<std::size_t>(voice.Channel)].volume = volume;
}

float NullAudioBackend::EffectiveVolume(VoiceHandle voice) const {
    const Voice* v = Find(voice);
    return v ? v->volume * m_master : 0.0f;
}

int NullAudioBackend::PlayingCount() const {
    int n = 0;
    for (const Voice& v : m_voices)
        n += Live(v) ? 1 : 0;
    return n;
}

void NullAudioBackend::StopAll() {
    for (Voice& v : m_voices)
        v.active = false;
}

void NullAudioBackend::SetPaused(bool paused) {
    // A repeated pause must not move m_pausedAt forward, or the time already held would count as
    // played.
    if (paused == m_paused) return;
    if (paused)
        m_pausedAt = m_clock();
    else
        m_pausedTotal += m_clock() - m_pausedAt;
    m_paused = paused;
}

void NullAudioBackend::ReleaseClip(std::uint32_t clipId) {
    for (Voice& v : m_voices)
        if (v.clipId == clipId) v.active = false;
}

} // namespace bl

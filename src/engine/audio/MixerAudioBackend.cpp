/*
 * Maps voice handles onto SDL_mixer channels. Play fetches or builds the clip's converted chunk,
 * takes an idle channel or grows the pool, and returns the channel number with a fresh generation.
 * Later calls check that generation before touching the mixer, so an old handle cannot affect a
 * newer sound. Entry i of m_channels describes mixer channel i, so both sides must be resized
 * together. Sample bytes belong to m_clips and must outlive any channel reading them.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace bl {
namespace {
constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 256;
} // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("Mix_OpenAudio: ") + Mix_GetError();
        // Each failure path undoes the steps that had succeeded, because no object exists yet
        // whose destructor could.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The device may have opened with another format than requested; ChunkFor converts to what is
    // reported here.
    if (Mix_QuerySpec(&freq, &format, &channels) == 0) {
        error = std::string("Mix_QuerySpec: ") + Mix_GetError();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kInitialChannels);
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(freq, format, channels));
}

// The channel table starts at the size Open has just allocated in the mixer.
MixerAudioBackend::MixerAudioBackend(int freq, unsigned short format, int channels)
    : m_freq(freq), m_format(format), m_deviceChannels(channels), m_channels(kInitialChannels) {}

MixerAudioBackend::~MixerAudioBackend() {
    // Order matters: channels halt before their chunks are freed, chunks go before the bytes they
    // point at, and the device closes last.
    Mix_HaltChannel(-1);
    for (auto& [id, dc] : m_clips)
        Mix_FreeChunk(dc->chunk);
    m_clips.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const AudioClip& clip) {
    if (auto it = m_clips.find(clip.Id()); it != m_clips.end()) return it->second->chunk;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.Channels()), clip.SampleRate(),
                          m_format, static_cast<Uint8>(m_deviceChannels), m_freq) < 0) {
        Log::Warnf("Audio: cannot convert clip {} ({} ch, {} Hz): {}", clip.Name(), clip.Channels(),
                   clip.SampleRate(), SDL_GetError());
        return nullptr;
    }
    auto dc = std::make_unique<DeviceClip>();
    const int srcLen = static_cast<int>(clip.Samples().size() * sizeof(std::int16_t));
    // SDL converts in place, so the buffer needs room for the largest intermediate size: 1000
    // source bytes with len_mult 4 take 4000.
    dc->bytes.resize(static_cast<std::size_t>(srcLen) * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(dc->bytes.data(), clip.Samples().data(), static_cast<std::size_t>(srcLen));
    cvt.len = srcLen;
    cvt.buf = dc->bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warnf("Audio: cannot convert clip {}: {}", clip.Name(), SDL_GetError());
        return nullptr;
    }
    const Uint32 outLen = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : srcLen);
    // Mix_QuickLoad_RAW keeps the pointer without copying, so the bytes must not be resized or
    // released while the chunk exists.
    dc->chunk = Mix_QuickLoad_RAW(dc->bytes.data(), outLen);
    if (!dc->chunk) {
        Log::Warnf("Audio: cannot create a chunk for clip {}: {}", clip.Name(), Mix_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = dc->chunk;
    m_clips.emplace(clip.Id(), std::move(dc));
    return chunk;
}

VoiceHandle MixerAudioBackend::Play(const AudioClip& clip, bool loop, float volume) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return {};
    // Set the volume before the channel starts, so no first buffer plays too loud.
    int ch = -1;
    // Mix_Playing also counts paused channels, so a held sound does not lose its channel here.
    for (int i = 0; i < static_cast<int>(m_channels.size()); ++i)
        if (!Mix_Playing(i)) {
            ch = i;
            break;
        }
    if (ch < 0) {
        int count = static_cast<int>(m_channels.size());
        if (count >= kMaxChannels) {
            Log::Warnf("Audio: all {} channels busy; {} not played", kMaxChannels, clip.Name());
            return {};
        }
        // Doubles the pool: 16 busy channels become 32, and the sound takes index 16, the first
        // new one.
        count = std::min(kMaxChannels, count * 2);
        Mix_AllocateChannels(count);
        ch = static_cast<int>(m_channels.size());
        m_channels.resize(static_cast<std::size_t>(count));
    }
    Channel& c = m_channels[static_cast<std::size_t>(ch)];
    // From here on, handles to whatever this channel played before fail Owns.
    c.generation = ++m_nextGeneration;
    c.clipId = clip.Id();
    c.volume = volume;
    // Starting a channel un-pauses it, so while paused it starts silent and is held
    // before it gets its volume: whatever the mixer thread takes from it in between
    // is not heard.
    if (m_paused)
        Mix_Volume(ch, 0);
    else
        ApplyVolume(ch);
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        Log::Warnf("Audio: cannot play {}: {}", clip.Name(), Mix_GetError());
        c.generation = ++m_nextGeneration; // invalidate
        return {};
    }
    if (m_paused) {
        Mix_Pause(ch);
        ApplyVolume(ch);
    }
    return {ch, c.generation};
}

// Generations are issued from 1, so a handle never matches an unused channel's 0. A finished sound
// is still owned until its channel is reused, which is why IsPlaying also asks the mixer.
bool MixerAudioBackend::Owns(VoiceHandle voice) const {
    return voice.Channel >= 0 && voice.Channel < static_cast<int>(m_channels.size()) &&
           m_channels[static_cast<std::size_t>(voice.Channel)].generation == voice.Generation;
}

void MixerAudioBackend::ApplyVolume(int channel) {
    // Voice 0.5 with master 0.5 gives 0.25, which is 32 on the mixer's scale of 128.
    float v = std::clamp(m_channels[static_cast<std::size_t>(channel)].volume * m_master, 0.0f, 1.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::Stop(VoiceHandle voice) {
    if (Owns(voice)) Mix_HaltChannel(voice.Channel);
}

bool MixerAudioBackend::IsPlaying(VoiceHandle voice) const {
    return Owns(voice) && Mix_Playing(voice.Channel);
}

void MixerAudioBackend::SetVolume(VoiceHandle voice, float volume) {
    if (!Owns(voice)) return;
    m_channels[static_cast<std::size_t>(voice.Channel)].volume = volume;
    ApplyVolume(voice.Channel);
}

void MixerAudioBackend::SetMasterVolume(float volume) {
    m_master = volume;
    for (int i = 0; i < static_cast<int>(m_channels.size()); ++i)
        ApplyVolume(i);
}

float MixerAudioBackend::EffectiveVolume(VoiceHandle voice) const {
    if (!IsPlaying(voice)) return 0.0f;
    // Passing -1 reads the volume without changing it. The result carries the mixer's rounding: a
    // gain of 0.3 was stored as 38 and reads back as about 0.297.
    return static_cast<float>(Mix_Volume(voice.Channel, -1)) / MIX_MAX_VOLUME;
}

int MixerAudioBackend::PlayingCount() const {
    return Mix_Playing(-1);
}

void MixerAudioBackend::StopAll() {
    Mix_HaltChannel(-1);
}

void MixerAudioBackend::SetPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void MixerAudioBackend::ReleaseClip(std::uint32_t clipId) {
    auto it = m_clips.find(clipId);
    if (it == m_clips.end()) return;
    // clipId stays set after a sound ends, so the mixer's own chunk is compared as well. Channels
    // must stop before the chunk is freed, and the chunk is freed before erase releases its bytes.
    for (int i = 0; i < static_cast<int>(m_channels.size()); ++i)
        if (m_channels[static_cast<std::size_t>(i)].clipId == clipId && Mix_GetChunk(i) == it->second->chunk)
            Mix_HaltChannel(i);
    Mix_FreeChunk(it->second->chunk);
    m_clips.erase(it);
}

} // namespace bl

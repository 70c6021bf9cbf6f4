/*
 * Owns the single current backend and the settings that must outlast it. Master volume and pause
 * live in the state and are pushed into each new backend, whether Init makes it or Backend creates
 * a null one on demand. Setters store the value first and forward it only if a backend exists.
 * Shutdown drops the backend but leaves the state, so a later one picks up the same settings.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace bl {
namespace {

struct State {
    std::unique_ptr<AudioBackend> backend;
    std::function<double()> clock;
    float master = 1;
    bool paused = false;
    bool deviceFailureLogged = false;
};

// Never destroyed: clips held by statics elsewhere may be released after this
// translation unit's statics would be gone.
State& S() {
    static auto* s = new State;
    return *s;
}

// Returns a copy that the null backend keeps, so a later SetClock does not reach a backend already
// running.
std::function<double()> Clock() {
    if (S().clock) return S().clock;
    // Without an engine (tools, bare tests) there is no game clock; the steady wall
    // clock still lets one-shots end.
    return [] {
        if (Engine::HasCurrent()) return Time::UnscaledTime();
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
}

std::unique_ptr<AudioBackend> MakeNull() {
    return std::make_unique<NullAudioBackend>(Clock());
}

} // namespace

bool AudioSystem::Init(AudioBackendKind kind) {
    State& s = S();
    // The old backend goes first, so its voices stop and its device closes before a new one is
    // opened.
    s.backend.reset();
    bool ok = true;
    if (kind == AudioBackendKind::Mixer) {
        std::string error;
        s.backend = MixerAudioBackend::Open(error);
        if (!s.backend) {
            ok = false;
            if (!s.deviceFailureLogged) {
                s.deviceFailureLogged = true;
                Log::Warnf("Audio: cannot open the audio device ({}); continuing without sound", error);
            }
        }
    }
    if (!s.backend) s.backend = MakeNull();
    // A new backend starts at full volume and unpaused, so both stored settings must be applied
    // before it is used.
    s.backend->SetMasterVolume(s.master);
    s.backend->SetPaused(s.paused);
    return ok;
}

void AudioSystem::Shutdown() {
    S().backend.reset();
}

AudioBackendKind AudioSystem::BackendKind() {
    return Backend().Kind();
}

AudioBackend& AudioSystem::Backend() {
    State& s = S();
    if (!s.backend) {
        s.backend = MakeNull();
        s.backend->SetMasterVolume(s.master);
        s.backend->SetPaused(s.paused);
    }
    return *s.backend;
}

float AudioSystem::MasterVolume() {
    return S().master;
}

void AudioSystem::SetMasterVolume(float volume) {
    State& s = S();
    s.master = std::clamp(volume, 0.0f, 1.0f);
    // std::clamp passes NaN through because its comparisons are false, hence the check afterwards.
    if (!(s.master == s.master)) s.master = 0; // NaN
    if (s.backend) s.backend->SetMasterVolume(s.master);
}

bool AudioSystem::IsPaused() {
    return S().paused;
}

void AudioSystem::SetPaused(bool paused) {
    State& s = S();
    s.paused = paused;
    if (s.backend) s.backend->SetPaused(paused);
}

void AudioSystem::SetClock(std::function<double()> clock) {
    S().clock = std::move(clock);
}

void AudioSystem::OnClipDestroyed(unsigned clipId) {
    // Does not go through Backend(), which would create a null backend just to release a clip, for
    // example after Shutdown.
    if (S().backend) S().backend->ReleaseClip(clipId);
}

} // namespace bl

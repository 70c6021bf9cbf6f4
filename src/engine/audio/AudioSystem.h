#pragma once
// The process's audio output: which backend plays, and the master volume.
//
// Headless runs use the null backend (the default, and what every call falls back
// to before Init). Init(Mixer) opens the device through SDL_mixer; when that fails
// (no device, no driver) the failure is logged once and the null backend takes
// over, so the game runs the same without sound. SDL_AUDIODRIVER=dummy gives a real
// mixer on a fake device.
// Main thread only.
#include <functional>

#include "engine/audio/AudioBackend.h"

namespace bl {

class AudioSystem {
public:
    // Starts `kind`. True when that backend is running; false when it fell back to
    // the null backend. Calling it again restarts audio (voices are stopped).
    static bool Init(AudioBackendKind kind = AudioBackendKind::Null);
    // Stops every sound and closes the device. Later calls use the null backend.
    static void Shutdown();

    static AudioBackendKind BackendKind();
    // The running backend; a null backend is created on first use if none is.
    static AudioBackend& Backend();

    // 0..1 (clamped), applied to every channel, also to sounds already playing.
    // Survives Init/Shutdown.
    static float MasterVolume();
    static void SetMasterVolume(float volume);

    // Holds every sound, those played meanwhile too, until resumed (the game's
    // pause). Separate from the master volume, which the player's sound switch
    // owns. Survives Init/Shutdown.
    static bool IsPaused();
    static void SetPaused(bool paused);

    // The clock (seconds) the null backend measures clip lengths against. The
    // default is the engine's unscaled game time: sounds are not slowed by the time
    // scale, like on a device (the steady wall clock while no engine
    // exists). Tests pass their own; an empty function restores the
    // default. Takes effect for the next Init and for a lazily created backend.
    static void SetClock(std::function<double()> clock);

    // Called by AudioClip's destructor.
    static void OnClipDestroyed(unsigned clipId);
};

} // namespace bl

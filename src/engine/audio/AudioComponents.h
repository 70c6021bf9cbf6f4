#pragma once
// Makes the audio module usable from scene and template files: registers
// "AudioSource" with its fields and the resource loader for clips, so a field
// holding "AudioClip/Win" loads <asset root>/AudioClip/Win.wav.
//
// Scene fields of "AudioSource": "clip" (resource path or null), "volume" (0..1),
// "loop" (bool), "playOnAwake" (bool), plus the registry's own enabled switch.
namespace bl {

class ComponentRegistry;

void RegisterAudioComponents(ComponentRegistry& registry);

} // namespace bl

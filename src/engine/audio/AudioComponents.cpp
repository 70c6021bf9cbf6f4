/*
 * Connects clips and sources to scene loading: clip fields resolve through AudioClip::Load and its
 * cache, so sources naming the same path share one clip.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"

namespace bl {

void RegisterAudioComponents(ComponentRegistry& registry) {
    Resources::RegisterLoader<AudioClip>([](const std::string& path) { return AudioClip::Load(path); });
    registry.Register<AudioSource>("AudioSource", [](FieldSet<AudioSource>& f) {
        // Fields are bound to the setters, not the members, so a volume of 1.5 is stored as 1.
        f.Property<std::shared_ptr<AudioClip>>("clip", &AudioSource::Clip, &AudioSource::SetClip);
        f.Property<float>("volume", &AudioSource::Volume, &AudioSource::SetVolume);
        f.Property<bool>("loop", &AudioSource::Loop, &AudioSource::SetLoop);
        f.Property<bool>("playOnAwake", &AudioSource::PlayOnAwake, &AudioSource::SetPlayOnAwake);
    });
}

} // namespace bl

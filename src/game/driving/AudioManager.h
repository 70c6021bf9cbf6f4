#pragma once
// Plays the game's sound effects by clip name from a small pool of sources.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace bl {
class AudioClip;
class AudioSource;
} // namespace bl

class AudioManager : public bl::Behaviour {
public:
    static AudioManager* Instance() { return s_instance.Get(); }
    std::string_view TypeName() const override { return "AudioManager"; }

    std::vector<std::shared_ptr<bl::AudioClip>> audioClips;
    std::string clipResourcePath = "AudioClip";
    int emptySourceCount = 3;

    void PlaySound(const std::string& clipName, float volume);
    void PlaySound(const std::string& clipName, const bl::Vec3& position, float volume);
    void PlaySound(const std::shared_ptr<bl::AudioClip>& clip, const bl::Vec3& position, float volume);
    bl::AudioSource* PlaySoundLoop(const std::string& clipName, float volume);
    bl::AudioSource* PlaySoundLoop(const std::string& clipName, const bl::Vec3& position, float volume);
    std::shared_ptr<bl::AudioClip> GetClipByName(const std::string& clipName);
    void PlayButtonSound();

    // The pool's steps: a free (disabled) source is taken, played, and given back
    // once it has stopped; past `emptySourceCount` sources the idle ones are dropped.
    bl::AudioSource* PlaySource(const std::shared_ptr<bl::AudioClip>& clip, bool loop,
                                const bl::Vec3& position, float volume);
    bl::AudioSource* GetOneEmptySource();
    bl::Task DisableSource(bl::Ref<bl::AudioSource> source);
    void DestroyEmptySource();

    bl::Ref<bl::AudioSource> baseSource;
    std::vector<bl::Ref<bl::AudioSource>> audioSourceList;
    // std::less<> so a lookup by name never builds a temporary string.
    std::map<std::string, std::shared_ptr<bl::AudioClip>, std::less<>> audioClipDic;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void EnsureBaseSource();
    static inline bl::Ref<AudioManager> s_instance;
};

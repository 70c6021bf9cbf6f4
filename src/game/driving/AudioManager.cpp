/*
 * Plays clips through pooled audio sources cloned from one template. GetClipByName resolves a
 * name, PlaySource sets up a free source, and a DisableSource task waits for playback to end
 * before disabling it. The enabled flag is what marks a source as taken, so a source must stay
 * enabled while it is in use. Idle sources are trimmed when such a task finishes.
 */
#include "game/driving/AudioManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/Resources.h"

void AudioManager::Awake() {
    bl::Log::Debug("[AudioManager] Awake");
    s_instance = this;
}

void AudioManager::Start() {
    EnsureBaseSource();
    // emplace keeps an existing entry, so of two clips with the same name the earlier one wins,
    // and a clip already loaded by name stays.
    for (auto& clip : audioClips)
        if (clip) audioClipDic.emplace(clip->Name(), clip);
}

void AudioManager::EnsureBaseSource() {
    // Start and GetOneEmptySource both call this, so whichever comes first creates the source and
    // an assigned one is kept.
    if (baseSource) return;
    bl::GameObject* base = bl::GameObject::Create("BaseAudioSource", transform());
    auto* source = base->AddComponent<bl::AudioSource>();
    source->SetPlayOnAwake(true);
    source->SetLoop(false);
    baseSource = source;
}

void AudioManager::OnDestroy() {
    if (baseSource) bl::GameObject::Destroy(baseSource->gameObject());
    // Only the registered instance clears the pointer, so destroying an older manager leaves a
    // newer one in place.
    if (s_instance.Get() == this) s_instance.Reset();
}

// Looks in the dictionary first, then in Resources. A successful load is cached; a failed one is
// not, so a missing name is tried and logged again on each request.
std::shared_ptr<bl::AudioClip> AudioManager::GetClipByName(const std::string& clipName) {
    if (auto it = audioClipDic.find(clipName); it != audioClipDic.end()) return it->second;
    bl::Log::Debugf("<color=blue> 未序列化该音效 </color>{}", clipName);
    if (clipResourcePath.empty()) {
        bl::Log::Debugf("<color=blue> Resources路径为空 </color>{}", clipName);
        return nullptr;
    }
    auto clip = bl::Resources::Load<bl::AudioClip>(clipResourcePath + "/" + clipName);
    if (!clip) {
        bl::Log::Debugf("<color=red> Resources加载失败 </color>{}", clipName);
        return nullptr;
    }
    audioClipDic.emplace(clipName, clip);
    return clip;
}

void AudioManager::PlaySound(const std::string& clipName, float volume) {
    PlaySound(GetClipByName(clipName), bl::Vec3(0), volume);
}

void AudioManager::PlaySound(const std::string& clipName, const bl::Vec3& position, float volume) {
    PlaySound(GetClipByName(clipName), position, volume);
}

void AudioManager::PlaySound(const std::shared_ptr<bl::AudioClip>& clip, const bl::Vec3& position,
                             float volume) {
    if (!clip) return;
    bl::AudioSource* source = PlaySource(clip, false, position, volume);
    if (source) StartTask(DisableSource(source));
}

bl::AudioSource* AudioManager::PlaySoundLoop(const std::string& clipName, float volume) {
    return PlaySoundLoop(clipName, bl::Vec3(0), volume);
}

bl::AudioSource* AudioManager::PlaySoundLoop(const std::string& clipName, const bl::Vec3& position,
                                             float volume) {
    auto clip = GetClipByName(clipName);
    if (!clip) return nullptr;
    // A looping source keeps its task waiting until the caller stops it. After that the source
    // returns to the pool, where it may serve another sound or be destroyed, so the caller should
    // let go of the pointer.
    bl::AudioSource* source = PlaySource(clip, true, position, volume);
    if (source) StartTask(DisableSource(source));
    return source;
}

void AudioManager::PlayButtonSound() {
    PlaySound("Button_01", 1);
}

bl::AudioSource* AudioManager::PlaySource(const std::shared_ptr<bl::AudioClip>& clip, bool loop,
                                          const bl::Vec3& position, float volume) {
    bl::AudioSource* source = GetOneEmptySource();
    if (!source) return nullptr;
    source->transform()->SetPosition(position);
    source->SetLoop(loop);
    source->SetClip(clip);
    source->SetVolume(volume);
    source->Play();
    return source;
}

bl::AudioSource* AudioManager::GetOneEmptySource() {
    for (auto& entry : audioSourceList) {
        bl::AudioSource* source = entry.Get();
        if (source && !source->Enabled()) {
            // Forget the last clip first, so enabling does not replay it.
            source->SetClip(nullptr);
            source->SetEnabled(true);
            return source;
        }
    }
    EnsureBaseSource(); // a sound asked for before Start still plays
    // The template stays out of audioSourceList, so the pool clones it but does not hand it out.
    bl::GameObject* copy = bl::GameObject::Instantiate(baseSource->gameObject(), transform());
    auto* source = copy ? copy->GetComponent<bl::AudioSource>() : nullptr;
    if (!source) return nullptr;
    source->SetEnabled(true);
    audioSourceList.emplace_back(source);
    return source;
}

// Holds a Ref across the waits because the source can be destroyed between frames; it is tested
// again after each one.
bl::Task AudioManager::DisableSource(bl::Ref<bl::AudioSource> source) {
    while (source && source->IsPlaying())
        co_await bl::EndOfFrame();
    if (source) source->SetEnabled(false);
    DestroyEmptySource();
}

void AudioManager::DestroyEmptySource() {
    // The limit decides when to trim, not how many remain: with a limit of 3 and four sources, two
    // of them idle, both idle ones go and two are left.
    if (static_cast<int>(audioSourceList.size()) <= emptySourceCount) return;
    std::erase_if(audioSourceList, [](const bl::Ref<bl::AudioSource>& entry) {
        bl::AudioSource* source = entry.Get();
        if (!source) return true; // already gone with its object
        if (source->Enabled()) return false;
        bl::GameObject::Destroy(source->gameObject());
        return true;
    });
}

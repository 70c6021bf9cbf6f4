// The sound-effect manager: clip lookup with its log lines and cache, and the
// source pool that grows under overlapping sounds and trims itself.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "game/driving/AudioManager.h"

using namespace bl;

namespace {

// Builds a silent mono clip in memory, so no file is needed. At 1000 samples a second its length
// follows directly from the sample count: 0.2 s is 200 samples.
std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
    WavData data;
    data.SampleRate = 1000;
    data.Channels = 1;
    data.Samples.assign(static_cast<size_t>(seconds * 1000), 0);
    return AudioClip::Create(name, data);
}

// The manager's object starts inactive, which holds back Awake when the component is added. A test
// can therefore fill audioClips first and then call Activate. Start follows on the first engine
// frame, and only then do the listed clips enter the name map.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local is initialised once per process, so the loader is registered a single
        // time however many tests use the fixture. The comma expression only supplies a value to
        // initialise it with.
        static const bool loader =
            (RegisterAudioComponents(ComponentRegistry::Get()), true); // the clip loader
        (void)loader;
        // The asset root is shared by the process, so the old one is kept for TearDown. The cache
        // is cleared after each switch so that nothing loaded under the other root is handed out.
        m_savedAssets = Paths::AssetRoot();
        Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
        Resources::ClearCache();
        managerObject = GameObject::Create("AudioManager");
        managerObject->SetActive(false);
        audio = managerObject->AddComponent<AudioManager>();
    }
    void TearDown() override {
        Paths::SetAssetRoot(m_savedAssets);
        Resources::ClearCache();
    }
    void Activate() {
        // Lives only for this call, so the Awake line does not count in the captures that the
        // tests open afterwards.
        LogCapture log;
        managerObject->SetActive(true);
        EXPECT_TRUE(log.Contains("[AudioManager] Awake"));
        EXPECT_EQ(AudioManager::Instance(), audio);
    }
    // A pooled source is enabled while in use and disabled once free, so the enabled ones are the
    // busy ones.
    int Busy() const {
        int n = 0;
        for (auto& s : audio->audioSourceList)
            n += s->Enabled() ? 1 : 0;
        return n;
    }

    Engine engine;
    GameObject* managerObject = nullptr;
    AudioManager* audio = nullptr;

private:
    std::filesystem::path m_savedAssets;
};

TEST_F(AudioManagerTest, UnregisteredClipIsLoadedFromTheResourceFolderOnceAndCached) {
    Activate(); // awake, not yet started: nothing registered
    LogCapture log;
    audio->PlaySound("car_contact", 1);
    EXPECT_EQ(log.Count("<color=blue> 未序列化该音效 </color>car_contact"), 1);
    ASSERT_TRUE(audio->audioClipDic.contains("car_contact"));
    auto clip = audio->audioClipDic["car_contact"];
    // A direct load gives the same pointer, which shows that the manager put the folder in front
    // of the name and went through the shared resource cache.
    EXPECT_EQ(clip, AudioClip::Load("AudioClip/car_contact"));
    ASSERT_EQ(audio->audioSourceList.size(), 1u) << "a sound asked for before start still plays";
    EXPECT_TRUE(audio->audioSourceList[0]->IsPlaying());

    EXPECT_EQ(audio->GetClipByName("car_contact"), clip);
    EXPECT_EQ(log.Count("未序列化该音效"), 1) << "served from the map the second time";
}

TEST_F(AudioManagerTest, RegisteredClipsNeedNoLookupAndMissingOnesPlayNothing) {
    // The order matters below: index 0 is the clip that PlayButtonSound plays, and index 1 is
    // looked up as Win.
    audio->audioClips = {Clip("Button_01", 0.2f), Clip("Win", 1)};
    Activate();
    engine.Run(1); // Start registers them
    LogCapture log;
    EXPECT_EQ(audio->GetClipByName("Win"), audio->audioClips[1]);
    audio->PlayButtonSound();
    EXPECT_EQ(log.lines.size(), 0u);
    ASSERT_EQ(audio->audioSourceList.size(), 1u);
    EXPECT_EQ(audio->audioSourceList[0]->Clip(), audio->audioClips[0]);

    // A miss leaves two lines: first that the clip is not registered on the manager, then that
    // loading it from the resources failed.
    audio->PlaySound("no_such_clip", 1);
    EXPECT_EQ(log.Count("<color=blue> 未序列化该音效 </color>no_such_clip"), 1);
    EXPECT_EQ(log.Count("<color=red> Resources加载失败 </color>no_such_clip"), 1);
    // With no resource folder the lookup reports the empty path and returns null.
    audio->clipResourcePath.clear();
    EXPECT_EQ(audio->GetClipByName("other"), nullptr);
    EXPECT_EQ(log.Count("<color=blue> Resources路径为空 </color>other"), 1);
    EXPECT_EQ(audio->audioSourceList.size(), 1u) << "no sound for a missing clip";
    // Passes a null clip directly, past the lookup by name. It must not take a source from the
    // pool or add one.
    audio->PlaySound(std::shared_ptr<AudioClip>(), Vec3(0), 1);
    EXPECT_EQ(audio->audioSourceList.size(), 1u);
}

TEST_F(AudioManagerTest, PoolGrowsWithOverlapsAndDropsIdleSourcesPastThree) {
    Activate();
    engine.Run(1);
    ASSERT_TRUE(audio->baseSource);
    EXPECT_EQ(audio->baseSource->gameObject()->name, "BaseAudioSource");
    EXPECT_EQ(audio->baseSource->transform()->Parent(), managerObject->transform());

    // One after another: the same source is reused.
    audio->PlaySound(Clip("a", 0.05f), Vec3(0), 1);
    // Six frames of 1/60 s are 0.1 s, longer than the 0.05 s clip, so the source is free again
    // before the next sound asks for one.
    engine.Run(6);
    audio->PlaySound(Clip("b", 0.05f), {3, 0, 4}, 0.5f);
    ASSERT_EQ(audio->audioSourceList.size(), 1u);
    EXPECT_EQ(audio->audioSourceList[0]->transform()->Position(), Vec3(3, 0, 4));
    EXPECT_FLOAT_EQ(audio->audioSourceList[0]->Volume(), 0.5f);
    engine.Run(6);
    EXPECT_EQ(Busy(), 0);

    // Four at once: a fourth source; the first to end takes every idle one with it.
    const float lengths[] = {0.1f, 0.3f, 2, 2};
    for (float s : lengths)
        audio->PlaySound(Clip("x", s), Vec3(0), 1);
    ASSERT_EQ(audio->audioSourceList.size(), 4u);
    EXPECT_EQ(Busy(), 4);
    // Only the 0.1 s clip has ended by now. The pool holds four, one more than it keeps, so the
    // idle source is dropped and the three left are all busy.
    engine.Run(9); // 0.15 s
    EXPECT_EQ(audio->audioSourceList.size(), 3u);
    EXPECT_EQ(Busy(), 3);
    // At three sources an idle one is kept, and reused by the next sound.
    engine.Run(12);
    EXPECT_EQ(audio->audioSourceList.size(), 3u);
    EXPECT_EQ(Busy(), 2);
    audio->PlaySound(Clip("y", 1), Vec3(0), 1);
    EXPECT_EQ(audio->audioSourceList.size(), 3u);
    EXPECT_EQ(Busy(), 3);
    EXPECT_EQ(managerObject->transform()->ChildCount(), 4) << "the base and three pooled sources";
}

TEST_F(AudioManagerTest, LoopsPlayUntilStoppedAndTheManagerCleansUp) {
    Activate();
    engine.Run(1);
    audio->audioClips.clear();
    // Put into the name map directly, so the loop needs neither a registered clip nor a file.
    audio->audioClipDic["hum"] = Clip("hum", 0.1f);
    AudioSource* loop = audio->PlaySoundLoop("hum", 1);
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->Loop());
    // 30 frames are 0.5 s, five times the length of the clip, so a source still playing must have
    // started over.
    engine.Run(30);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_TRUE(loop->Enabled());
    loop->Stop();
    // The manager needs a frame after Stop to notice that the source has ended and disable it.
    engine.Run(1);
    EXPECT_FALSE(loop->Enabled()) << "free again";
    EXPECT_EQ(audio->PlaySoundLoop("missing_loop", 1), nullptr);

    // Held as a Ref because it is looked at after its object is gone. The base source is a child
    // of the manager and is destroyed with it, and the Ref then tests as empty where a raw pointer
    // would dangle.
    Ref<AudioSource> base = audio->baseSource;
    GameObject::Destroy(managerObject);
    engine.Run(1);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_FALSE(base);
}

} // namespace

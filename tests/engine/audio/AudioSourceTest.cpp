/*
 * Drives an AudioSource through activation, enabling, volume changes, clip changes, copying and
 * destruction on the null backend, and checks what it reports as playing. Time moves only when a
 * test runs engine frames, so the length of a sound is measured in frames of kDt. MakeSource hands
 * out a configured source on an inactive object, and each test decides when to activate it.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace bl {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Uses the default clock (the engine's game time), as the game does.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is shared state of AudioSystem, so one set by another test has to be cleared
        // before the backend starts.
        AudioSystem::SetClock({});
        AudioSystem::Init(AudioBackendKind::Null);
        AudioSystem::SetMasterVolume(1);
    }
    void TearDown() override { AudioSystem::Shutdown(); }

    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, bool playOnAwake) {
        GameObject* go = GameObject::Create("Speaker");
        // Deactivating comes before adding the component, so the clip and the play-on-awake flag
        // are in place when the object first becomes active.
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        s->SetPlayOnAwake(playOnAwake);
        return s;
    }
    Engine engine;
};

TEST_F(AudioSourceTest, OneShotStopsPlayingAfterItsLengthOfFrames) {
    AudioSource* s = MakeSource(test::SineClip("tenth", 0.1), false);
    s->gameObject()->SetActive(true);
    EXPECT_FALSE(s->IsPlaying()) << "without PlayOnAwake activation stays silent";
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // Six frames would land on 0.1 s itself, so the test looks after five and after seven and does
    // not depend on rounding at the edge.
    engine.Run(5, kDt); // 0.083 s
    EXPECT_TRUE(s->IsPlaying());
    engine.Run(2, kDt); // 0.117 s
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, TimeScaleDoesNotStretchSounds) {
    AudioSource* s = MakeSource(test::SineClip("tenth", 0.1), false);
    s->gameObject()->SetActive(true);
    // At scale 0 the scaled game time stands still, so the sound can only end if its length is
    // counted in unscaled time.
    Time::SetTimeScale(0);
    s->Play();
    engine.Run(7, kDt);
    Time::SetTimeScale(1);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysOnEveryActivationAndDeactivationStops) {
    AudioSource* s = MakeSource(test::SineClip("long", 10), true);
    // Looping rules out that the sound simply runs out, so each stop below comes from deactivating
    // or disabling.
    s->SetLoop(true);
    EXPECT_FALSE(s->IsPlaying());
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_FALSE(s->IsPlaying()) << "a disabled source does not play";
    // Enabling starts the sound just as activating the object does.
    s->SetEnabled(true);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioSourceTest, VolumeFollowsLiveAndMasterApplies) {
    AudioSource* s = MakeSource(test::SineClip("long", 10), false);
    s->gameObject()->SetActive(true);
    s->SetVolume(0.5f);
    s->Play();
    AudioSystem::SetMasterVolume(0.5f);
    // The source's 0.5 times the master's 0.5, although the master was changed after Play.
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 0.25f);
    // Clamped to 1 when set, so the effective volume below is 1 times 0.5.
    s->SetVolume(2.0f);
    EXPECT_FLOAT_EQ(s->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 0.5f);
    s->Stop();
    EXPECT_FLOAT_EQ(s->EffectiveVolume(), 0.0f);
}

TEST_F(AudioSourceTest, ChangingTheClipOrDestroyingStops) {
    AudioSource* s = MakeSource(test::SineClip("a", 10), true);
    s->gameObject()->SetActive(true);
    ASSERT_TRUE(s->IsPlaying());
    // A new clip ends the current sound and does not start by itself, even with play-on-awake set.
    s->SetClip(test::SineClip("b", 10));
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_EQ(AudioSystem::Backend().PlayingCount(), 1)
        << "restarting a source must not leave its old voice playing";
    s->Play();
    EXPECT_EQ(AudioSystem::Backend().PlayingCount(), 1);
    GameObject::Destroy(s->gameObject());
    // The voice is counted after a full frame, which gives the destruction time to take effect.
    engine.Step(kDt);
    EXPECT_EQ(AudioSystem::Backend().PlayingCount(), 0);
}

TEST_F(AudioSourceTest, InstantiatedCopyKeepsSettingsAndPlaysOnActivation) {
    AudioSource* s = MakeSource(test::SineClip("a", 10), true);
    s->SetVolume(0.3f);
    s->SetLoop(true);
    GameObject* copyGo = GameObject::Instantiate(s->gameObject());
    auto* c = copyGo->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    // The copy refers to the same clip object and does not duplicate its samples.
    EXPECT_EQ(c->Clip(), s->Clip());
    EXPECT_FLOAT_EQ(c->Volume(), 0.3f);
    EXPECT_TRUE(c->Loop());
    EXPECT_FALSE(c->IsPlaying()) << "the original is inactive, so is the copy";
    copyGo->SetActive(true);
    EXPECT_TRUE(c->IsPlaying());
    // Playing state belongs to each source: starting the copy leaves the inactive original silent.
    EXPECT_FALSE(s->IsPlaying());
}

} // namespace
} // namespace bl

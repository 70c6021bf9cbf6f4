/*
 * Checks the backend that makes no sound and only keeps track of which voices would be playing.
 * Time comes from the fixture's now, which a test moves by hand, so ends of clips and pauses are
 * exact and nothing waits. Volume, pause flag and clock belong to AudioSystem and outlive a
 * backend, which is why TearDown resets them and why some tests restart the backend to see them
 * carried over.
 */
#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace bl {
namespace {

class NullAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reads a member of the fixture, so TearDown has to replace it before the
        // fixture is destroyed.
        AudioSystem::SetClock([this] { return now; });
        AudioSystem::Init(AudioBackendKind::Null);
        AudioSystem::SetMasterVolume(1);
    }
    void TearDown() override {
        AudioSystem::Shutdown();
        AudioSystem::SetClock({});
        AudioSystem::SetMasterVolume(1);
        AudioSystem::SetPaused(false);
    }
    // Starting away from zero matters: a backend that took the clip length as an absolute end time
    // would see every sound as already over.
    double now = 100;
};

TEST_F(NullAudioTest, OneShotPlaysForExactlyTheClipLength) {
    auto clip = test::SineClip("half", 0.5);
    ASSERT_FLOAT_EQ(clip->Length(), 0.5f);
    AudioBackend& b = AudioSystem::Backend();
    VoiceHandle v = b.Play(*clip, false, 1);
    ASSERT_TRUE(v);
    EXPECT_TRUE(b.IsPlaying(v));
    // The checks sit one millisecond either side of the end, at 0.499 s and 0.501 s, and so avoid
    // the exact boundary.
    now += 0.499;
    EXPECT_TRUE(b.IsPlaying(v));
    now += 0.002;
    EXPECT_FALSE(b.IsPlaying(v));
    EXPECT_EQ(b.PlayingCount(), 0);
}

TEST_F(NullAudioTest, LoopPlaysUntilStoppedAndStaleHandlesStayStopped) {
    auto loop = test::SineClip("loop", 0.25);
    auto shot = test::SineClip("shot", 1.0);
    AudioBackend& b = AudioSystem::Backend();
    VoiceHandle l = b.Play(*loop, true, 1);
    VoiceHandle s = b.Play(*shot, false, 1);
    EXPECT_NE(l.Channel, s.Channel) << "overlapping sounds need their own voices";
    // Ten seconds is forty rounds of the loop and ten times the length of the shot.
    now += 10;
    EXPECT_TRUE(b.IsPlaying(l));
    EXPECT_FALSE(b.IsPlaying(s));
    b.Stop(l);
    EXPECT_FALSE(b.IsPlaying(l));

    // The freed voice is reused; the old handle must not see the new sound.
    VoiceHandle again = b.Play(*shot, false, 1);
    EXPECT_TRUE(b.IsPlaying(again));
    // When a channel number is used again, the old and new handles must differ in something other
    // than Channel.
    EXPECT_FALSE(b.IsPlaying(l));
    EXPECT_FALSE(b.IsPlaying(s));
    b.Stop(l); // stale stop leaves the new sound alone
    b.Stop(s);
    EXPECT_TRUE(b.IsPlaying(again));
}

TEST_F(NullAudioTest, MasterVolumeScalesEveryVoiceIncludingPlayingOnes) {
    auto clip = test::SineClip("c", 2.0);
    AudioBackend& b = AudioSystem::Backend();
    AudioSystem::SetMasterVolume(0.5f);
    VoiceHandle a = b.Play(*clip, false, 0.8f);
    VoiceHandle c = b.Play(*clip, true, 0.2f);
    // 0.8 times 0.5; the other voice gets 0.2 times 0.5 = 0.1.
    EXPECT_FLOAT_EQ(b.EffectiveVolume(a), 0.4f);
    EXPECT_FLOAT_EQ(b.EffectiveVolume(c), 0.1f);
    // Silencing must not overwrite the voices' own volumes: with the master back at 1, c returns
    // to its 0.2.
    AudioSystem::SetMasterVolume(0);
    EXPECT_FLOAT_EQ(b.EffectiveVolume(a), 0.0f);
    AudioSystem::SetMasterVolume(1);
    b.SetVolume(a, 0.3f);
    EXPECT_FLOAT_EQ(b.EffectiveVolume(a), 0.3f);
    EXPECT_FLOAT_EQ(b.EffectiveVolume(c), 0.2f);
}

TEST_F(NullAudioTest, MasterVolumeIsClampedAndSurvivesRestart) {
    struct Case {
        float in, out;
    };
    // The order counts: the last case leaves the master at 0.25, which the check after the restart
    // relies on.
    for (Case k : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.25f, 0.25f}}) {
        AudioSystem::SetMasterVolume(k.in);
        EXPECT_FLOAT_EQ(AudioSystem::MasterVolume(), k.out) << k.in;
    }
    AudioSystem::Init(AudioBackendKind::Null);
    auto clip = test::SineClip("c", 1.0);
    VoiceHandle v = AudioSystem::Backend().Play(*clip, false, 1);
    EXPECT_FLOAT_EQ(AudioSystem::Backend().EffectiveVolume(v), 0.25f);
}

TEST_F(NullAudioTest, PauseHoldsEveryVoiceWithTheRestOfItsLength) {
    auto clip = test::SineClip("c", 1.0);
    AudioBackend& b = AudioSystem::Backend();
    VoiceHandle early = b.Play(*clip, false, 1);
    // Three quarters of the one-second clip have been played, so 0.25 s is left when the pause
    // begins.
    now += 0.75;
    AudioSystem::SetPaused(true);
    AudioSystem::SetPaused(true); // a second pause must not restart the held stretch
    VoiceHandle held = b.Play(*clip, false, 1);
    now += 60;
    EXPECT_TRUE(AudioSystem::IsPaused());
    EXPECT_TRUE(b.IsPlaying(early));
    EXPECT_TRUE(b.IsPlaying(held)) << "played while paused: starts held";
    EXPECT_EQ(b.PlayingCount(), 2);
    EXPECT_FLOAT_EQ(AudioSystem::MasterVolume(), 1) << "the sound switch's volume is left alone";

    AudioSystem::SetPaused(false);
    // 0.2 s of the remaining 0.25 s; the next step brings it to 0.3 s and past the end.
    now += 0.2;
    EXPECT_TRUE(b.IsPlaying(early));
    now += 0.1;
    EXPECT_FALSE(b.IsPlaying(early)) << "a quarter second was left when it was paused";
    EXPECT_TRUE(b.IsPlaying(held));
    // The held voice had its full second left, and 0.2 + 0.1 + 0.71 = 1.01 s has now run since the
    // pause ended.
    now += 0.71;
    EXPECT_FALSE(b.IsPlaying(held));
}

TEST_F(NullAudioTest, PauseSurvivesRestart) {
    AudioSystem::SetPaused(true);
    for (bool lazily : {false, true}) {
        SCOPED_TRACE(lazily ? "created on first use" : "Init");
        AudioSystem::Shutdown();
        // In the lazy round nothing calls Init, so the Backend() call below has to create the
        // backend with the pause flag already applied.
        if (!lazily) AudioSystem::Init(AudioBackendKind::Null);
        auto clip = test::SineClip("c", 0.5);
        VoiceHandle v = AudioSystem::Backend().Play(*clip, false, 1);
        // Twenty times the length of the clip, so only the pause can keep it playing.
        now += 10;
        EXPECT_TRUE(AudioSystem::Backend().IsPlaying(v));
    }
    AudioSystem::SetPaused(false);
    auto clip = test::SineClip("c", 0.5);
    VoiceHandle v = AudioSystem::Backend().Play(*clip, false, 1);
    now += 1;
    EXPECT_FALSE(AudioSystem::Backend().IsPlaying(v));
}

TEST_F(NullAudioTest, DestroyingAClipStopsItsVoices) {
    auto clip = test::SineClip("c", 5.0);
    auto other = test::SineClip("o", 5.0);
    AudioBackend& b = AudioSystem::Backend();
    // Both voices loop, so time cannot end them; only the destruction of the clip can.
    VoiceHandle v = b.Play(*clip, true, 1);
    VoiceHandle w = b.Play(*other, true, 1);
    clip.reset();
    EXPECT_FALSE(b.IsPlaying(v));
    EXPECT_TRUE(b.IsPlaying(w));
}

TEST_F(NullAudioTest, EmptyClipDoesNotPlay) {
    WavData empty;
    empty.SampleRate = 44100;
    empty.Channels = 1;
    auto clip = AudioClip::Create("empty", empty);
    // Looping is requested on purpose: a clip without samples must yield no voice, not one that
    // lasts for ever.
    EXPECT_FALSE(AudioSystem::Backend().Play(*clip, true, 1));
}

} // namespace
} // namespace bl

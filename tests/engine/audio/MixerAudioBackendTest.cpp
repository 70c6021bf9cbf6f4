/*
 * Runs the SDL_mixer backend for real, with sound going to SDL's dummy driver, and checks volumes,
 * pausing, the number of channels and the fallback when no device opens. The fixture selects the
 * driver through an environment variable, which must be set before AudioSystem::Init opens the
 * device. Time here is real time, so most voices loop to keep them from running out during a test.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace bl {
namespace {

// Runs SDL_mixer on SDL's dummy driver: a real mixer thread without a sound card.
class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        // Copied at once, because the pointer from getenv may not survive the setenv below.
        m_oldDriver = old ? old : "";
        // Tells a variable that was unset from one that was set but empty, so that TearDown
        // restores exactly what was there.
        m_hadDriver = old != nullptr;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioSystem::SetMasterVolume(1);
    }
    void TearDown() override {
        AudioSystem::Shutdown();
        // Master volume and the pause flag outlast a shutdown, so they are put back by hand for
        // the next test.
        AudioSystem::SetMasterVolume(1);
        AudioSystem::SetPaused(false);
        if (m_hadDriver)
            setenv("SDL_AUDIODRIVER", m_oldDriver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::string m_oldDriver;
    bool m_hadDriver = false;
};

TEST_F(MixerAudioTest, PlaysStopsAndAppliesVolumes) {
    ASSERT_TRUE(AudioSystem::Init(AudioBackendKind::Mixer));
    ASSERT_EQ(AudioSystem::BackendKind(), AudioBackendKind::Mixer);
    auto clip = test::SineClip("tone", 1.0, 22050); // resampled to the device rate
    AudioBackend& b = AudioSystem::Backend();
    AudioSystem::SetMasterVolume(0.5f);
    VoiceHandle v = b.Play(*clip, true, 0.5f);
    ASSERT_TRUE(v);
    EXPECT_TRUE(b.IsPlaying(v));
    // Master 0.5 times the voice's own 0.5.
    EXPECT_FLOAT_EQ(b.EffectiveVolume(v), 0.25f);
    AudioSystem::SetMasterVolume(1);
    EXPECT_FLOAT_EQ(b.EffectiveVolume(v), 0.5f) << "master changes reach playing channels";
    b.Stop(v);
    EXPECT_FALSE(b.IsPlaying(v));
}

TEST_F(MixerAudioTest, PauseHoldsPlayingChannelsAndThosePlayedMeanwhile) {
    ASSERT_TRUE(AudioSystem::Init(AudioBackendKind::Mixer));
    auto clip = test::SineClip("tone", 1.0);
    AudioBackend& b = AudioSystem::Backend();
    VoiceHandle before = b.Play(*clip, true, 0.5f);
    AudioSystem::SetPaused(true);
    // Not looped, yet it cannot run out while it is held.
    VoiceHandle during = b.Play(*clip, false, 0.5f);
    ASSERT_TRUE(before && during);
    for (VoiceHandle v : {before, during}) {
        // Asks SDL_mixer directly, because IsPlaying is true for held and for running voices alike
        // and cannot tell them apart.
        EXPECT_EQ(Mix_Paused(v.Channel), 1) << v.Channel;
        EXPECT_TRUE(b.IsPlaying(v)) << "a held voice still counts as playing";
        EXPECT_FLOAT_EQ(b.EffectiveVolume(v), 0.5f) << "held at its own volume, not silenced";
    }
    AudioSystem::SetPaused(false);
    for (VoiceHandle v : {before, during})
        EXPECT_EQ(Mix_Paused(v.Channel), 0) << v.Channel;

    // A device opened while paused starts held.
    AudioSystem::SetPaused(true);
    // Starts the backend again while the pause flag is set, so the new device has to take the flag
    // over.
    ASSERT_TRUE(AudioSystem::Init(AudioBackendKind::Mixer));
    VoiceHandle reopened = AudioSystem::Backend().Play(*clip, true, 1);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(Mix_Paused(reopened.Channel), 1);
}

TEST_F(MixerAudioTest, ManyOverlappingSoundsEachGetAChannel) {
    ASSERT_TRUE(AudioSystem::Init(AudioBackendKind::Mixer));
    auto clip = test::SineClip("tone", 1.0);
    AudioBackend& b = AudioSystem::Backend();
    std::vector<VoiceHandle> voices;
    // Far more than the eight channels SDL_mixer starts with, so the backend has to make room for
    // the rest.
    for (int i = 0; i < 40; ++i)
        voices.push_back(b.Play(*clip, true, 1));
    for (VoiceHandle v : voices)
        EXPECT_TRUE(b.IsPlaying(v));
    EXPECT_EQ(b.PlayingCount(), 40);
    clip.reset();
    EXPECT_EQ(b.PlayingCount(), 0) << "a released clip must not keep playing from freed memory";
}

TEST_F(MixerAudioTest, DeviceFailureFallsBackToNullAndIsLoggedOnce) {
    // Replaces the dummy driver chosen in SetUp; TearDown still restores the value from before the
    // test.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    LogCapture log;
    EXPECT_FALSE(AudioSystem::Init(AudioBackendKind::Mixer));
    EXPECT_EQ(AudioSystem::BackendKind(), AudioBackendKind::Null);
    // The second attempt fails in the same way but must add no further log line.
    EXPECT_FALSE(AudioSystem::Init(AudioBackendKind::Mixer));
    EXPECT_EQ(log.Count("cannot open the audio device"), 1);
    auto clip = test::SineClip("tone", 1.0);
    EXPECT_TRUE(AudioSystem::Backend().IsPlaying(AudioSystem::Backend().Play(*clip, false, 1)))
        << "the fallback still tracks playing state";
}

} // namespace
} // namespace bl

/*
 * Checks that an audio source described in JSON comes out of the scene loader as a working
 * component, or as an error that says what is wrong. The fixture registers the audio components
 * and starts the null backend; Build then wraps one component description in a one-object template
 * and instantiates it. Problems are collected in the LoadResult that the caller passes in.
 */
#include "engine/audio/AudioComponents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"

namespace bl {
namespace {

class AudioComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAudioComponents(ComponentRegistry::Get());
        AudioSystem::Init(AudioBackendKind::Null);
    }
    void TearDown() override { AudioSystem::Shutdown(); }

    GameObject* Build(const nlohmann::json& source, LoadResult& result) {
        Template t;
        t.path = "Test/Speaker";
        t.file = "Test/Speaker.json";
        // The braces become a JSON object because each entry is a pair that begins with a string.
        // json::array states outright that the components are a list, here with one element.
        t.root = {{"name", "Speaker"}, {"components", nlohmann::json::array({source})}};
        return SceneFormat::Instantiate(t, nullptr, &result);
    }
    Engine engine;
};

TEST_F(AudioComponentsTest, SourceFromFileLoadsItsClipAndPlaysOnActivation) {
    LoadResult result;
    GameObject* go = Build({{"type", "AudioSource"},
                            {"clip", "AudioClip/Button_01"},
                            {"volume", 0.5},
                            {"loop", true},
                            {"playOnAwake", true}},
                           result);
    // The fatal checks guard the pointers that the later lines dereference.
    ASSERT_NE(go, nullptr) << result.ToString();
    auto* s = go->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Clip());
    EXPECT_EQ(s->Clip()->Name(), "Button_01");
    // Compares pointers, so a second clip with equal contents would fail.
    EXPECT_EQ(s->Clip(), AudioClip::Load("AudioClip/Button_01")) << "one clip object per resource";
    EXPECT_FLOAT_EQ(s->Volume(), 0.5f);
    EXPECT_TRUE(s->Loop());
    EXPECT_TRUE(s->IsPlaying()) << "fields are set before the object wakes";
}

TEST_F(AudioComponentsTest, BadFieldsAreErrorsNamingTheField) {
    struct Case {
        nlohmann::json source;
        const char* fragment;
    };
    // A clip that cannot be found, a string where a number belongs, and a field that is refused.
    const Case cases[] = {
        {{{"type", "AudioSource"}, {"clip", "AudioClip/no_such_clip"}}, "clip"},
        {{{"type", "AudioSource"}, {"volume", "loud"}}, "volume"},
        {{{"type", "AudioSource"}, {"pitch", 2}}, "pitch"},
    };
    for (const Case& c : cases) {
        LoadResult result;
        Build(c.source, result);
        EXPECT_FALSE(result.Ok()) << c.source.dump();
        // Only the field name is matched, which leaves the wording of the message free to change.
        EXPECT_NE(result.ToString().find(c.fragment), std::string::npos) << result.ToString();
    }
}

} // namespace
} // namespace bl

/*
 * Checks that captions built from a scene file switch with the current language, and that texts
 * which are not translatable captions keep their characters. The fixture writes an English and a
 * German table to a temporary folder, loads them into the shared Localization state and builds a
 * scene holding captions of different kinds. The test then changes the language back and forth and
 * compares each text's Content, without running a frame in between.
 */
#include "engine/ui/TextLocalizer.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "UiTestScene.h"
#include "engine/core/Scene.h"
#include "engine/i18n/Localization.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

class TextLocalizerTest : public UiScene {
protected:
    // The scene names its components by type, so "Text" and "RectTransform" are registered before
    // the first scene is built.
    static void SetUpTestSuite() { RegisterUIComponents(ComponentRegistry::Get()); }
    void SetUp() override {
        UiScene::SetUp();
        m_dir = fs::temp_directory_path() / ("busline-text-i18n-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "en.json")
            << R"({"language":"en","name":"English","strings":{"Sound":"Sound","settings.title":"SETTINGS"}})";
        std::ofstream(m_dir / "de.json")
            << R"({"language":"de","name":"Deutsch","strings":{"Sound":"Ton","settings.title":"EINSTELLUNGEN"}})";
        ASSERT_TRUE(Localization::Load(m_dir));
        scene = engine.CreateScene("texts");
        // Label has no key, so its text serves as one: "Sound" gives "Ton" in German. Title names
        // its key, since "SETTINGS" itself is not in the tables.
        const LoadResult r = SceneFormat::BuildScene(Json::parse(R"({"objects": [
          {"name": "Root", "components": [{"type": "RectTransform"}], "children": [
            {"name": "Label", "components": [{"type": "Text", "text": "Sound"}]},
            {"name": "Title", "components": [{"type": "Text", "text": "SETTINGS", "key": "settings.title"}]},
            {"name": "Hidden", "active": false, "children": [
              {"name": "Label", "components": [{"type": "Text", "text": "Sound"}]}]},
            {"name": "Price", "components": [{"type": "Text", "text": "+300"}]},
            {"name": "Player", "components": [{"type": "Text", "text": "Sound", "translate": false}]},
            {"name": "Code", "components": [{"type": "Text", "text": "Sound"}]}]}]})"),
                                                     "texts.json", *scene);
        ASSERT_TRUE(r.Ok()) << r.ToString();
    }
    void TearDown() override {
        Localization::Reset();
        fs::remove_all(m_dir);
        UiScene::TearDown();
    }
    // Paths start below Root, as in "Hidden/Label". A path that is not found gives null, which the
    // tests do not check for.
    Text* At(const char* path) {
        Transform* t = scene->GetRootGameObjects()[0]->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<Text>() : nullptr;
    }

    fs::path m_dir;
    Scene* scene = nullptr;
};

TEST_F(TextLocalizerTest, SceneCaptionsFollowTheLanguageAtOnce) {
    // The characters equal the scene's, so only the call itself sets this text apart from Label.
    At("Code")->SetText("Sound"); // the code's own text, e.g. a formatted count
    At("Title")->gameObject()->SetActive(false);
    Localization::SetLanguage("de");
    EXPECT_EQ(At("Label")->Content, "Ton");
    EXPECT_EQ(At("Title")->Content, "EINSTELLUNGEN") << "by its id, and while inactive";
    scene->GetRootGameObjects()[0]->transform()->Find("Hidden")->gameObject()->SetActive(true);
    EXPECT_EQ(At("Hidden/Label")->Content, "Ton") << "woken after the change";
    EXPECT_EQ(At("Price")->Content, "+300") << "no letter: no key";
    EXPECT_EQ(At("Player")->Content, "Sound") << "marked not translatable";
    EXPECT_EQ(At("Code")->Content, "Sound") << "set by code: left to the code";

    // Copied while German is current, so "Ton" could be just the copied characters; the switch to
    // English below proves the key came along.
    GameObject* copy = GameObject::Instantiate(At("Label")->gameObject(), canvasRect);
    EXPECT_EQ(copy->GetComponent<Text>()->Content, "Ton");
    Localization::SetLanguage("en");
    EXPECT_EQ(At("Label")->Content, "Sound");
    EXPECT_EQ(At("Title")->Content, "SETTINGS");
    EXPECT_EQ(copy->GetComponent<Text>()->Content, "Sound") << "a copy keeps its key";

    Text* built = GameObject::Create("Built", canvasRect)->AddComponent<Text>();
    // The key resolves at once in the current language, English here, with no language change
    // needed.
    built->SetCaptionKey("settings.title");
    EXPECT_EQ(built->Content, "SETTINGS");
    Localization::SetLanguage("de");
    EXPECT_EQ(built->Content, "EINSTELLUNGEN") << "a caption code builds by key follows too";
}

} // namespace
} // namespace bl::test

/*
 * Checks how a vehicle config is loaded and how it hands out its bus templates. Each case writes
 * small JSON assets into a temporary folder, points the asset root there and loads through the
 * Resources cache, so the root and the cache are shared state that has to be reset. Loading the
 * config checks its list of paths, while the content of a bus file is parsed only when that bus is
 * asked for. A path without a file therefore fails the whole config, but a malformed bus file
 * fails only its own index.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Paths.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneFormat.h"
#include "game/core/GameConfigs.h"

namespace fs = std::filesystem;

namespace {

class GameConfigsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_dir = fs::temp_directory_path() / ("busline_configs_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "Config");
        fs::create_directories(m_dir / "cars");
        bl::Paths::SetAssetRoot(m_dir);
        // The cache is keyed by asset path, so entries loaded under another root could otherwise
        // answer for the files written here.
        bl::Resources::ClearCache();
        RegisterGameConfigLoaders();
        Write("cars/Bus_A.json",
              R"({"name": "BusA", "position": [1, 2, 3], "children": [{"name": "Door"}]})");
        Write("cars/Bus_B.json", R"({"name": "BusB", "scale": [0.5, 0.5, 0.5]})");
        // The text is cut off on purpose: the file exists but cannot be parsed.
        Write("cars/Broken.json", R"({"name": "Broken", )");
    }
    void TearDown() override {
        bl::Resources::ClearCache();
        // The root is global, so it is set back before the folder it names is deleted.
        bl::Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
        fs::remove_all(m_dir);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(m_dir / rel) << text; }

    fs::path m_dir;
};

// A bus read when first asked for is the template an eager load gives: the same
// document, and the one Resources keeps, so it is read once.
TEST_F(GameConfigsTest, ABusTemplateIsReadWhenAskedForAndIsTheLoadedTemplate) {
    Write("Config/Vehicles.json", R"({"PlayerBuses": ["cars/Bus_A", "cars/Broken", "cars/Bus_B"]})");
    auto config = bl::Resources::Load<VehicleConfig>("Config/Vehicles");
    ASSERT_TRUE(config);
    ASSERT_EQ(config->BusCount(), 3);
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        auto lazy = config->Bus(i);
        ASSERT_TRUE(lazy);
        // This compares pointers, not contents: both ways must reach the one cached object.
        EXPECT_EQ(lazy, bl::Resources::Load<bl::Template>(config->PlayerBuses[size_t(i)]));
        EXPECT_EQ(lazy, config->Bus(i));
        nlohmann::json eager;
        bl::LoadResult result;
        // Parses the file directly, past the cache, to get an independent document to compare
        // with.
        ASSERT_TRUE(bl::SceneFormat::ParseFile((m_dir / (config->PlayerBuses[size_t(i)] + ".json")).string(),
                                               eager, result));
        EXPECT_EQ(lazy->root, eager);
    }
    EXPECT_EQ(config->Bus(0)->root["name"], "BusA");
    // A broken bus fails when it is read, naming its file; the others are not affected.
    EXPECT_FALSE(config->Bus(1));
    EXPECT_NE(bl::Resources::WhyMissing("Template", "cars/Broken").find("Broken.json"), std::string::npos);
    // Valid indices here are 0 to 2; one step outside at either end gives null.
    EXPECT_FALSE(config->Bus(-1));
    EXPECT_FALSE(config->Bus(3));
}

// What the asset itself can tell is still a load error naming the file and field.
TEST_F(GameConfigsTest, AVehicleConfigNamingNoBusFileIsALoadError) {
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {R"({"PlayerBuses": ["cars/Bus_A", "cars/Bus_None"]})", "/PlayerBuses/1: template 'cars/Bus_None'"},
        {R"({"PlayerBuses": ["cars/Bus_A", 7]})", "/PlayerBuses/1: expected a template path"},
        {R"({"PlayerBuses": []})", "/PlayerBuses: at least one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Every row uses the same path, so the outcome of the previous row has to be forgotten
        // first.
        bl::Resources::ClearCache();
        Write("Config/Vehicles.json", c.text);
        EXPECT_FALSE(bl::Resources::Load<VehicleConfig>("Config/Vehicles"));
        const std::string why = bl::Resources::WhyMissing("VehicleConfig", "Config/Vehicles");
        EXPECT_NE(why.find("Config/Vehicles"), std::string::npos) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

} // namespace

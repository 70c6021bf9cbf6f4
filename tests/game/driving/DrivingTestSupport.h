#pragma once
// A headless stage for the driving tests: a profile store with the services, the
// registered components, the game controller (awake but never started, so no level
// loads), and a minimal screen manager whose HUD holds the wheel and the tutorial
// overlay the bus reads.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/content/EngineComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/vehicle/OnScreenControls.h"
#include "game/core/Game.h"
#include "game/core/GameCoreComponents.h"
#include "game/core/GamePlay.h"
#include "game/driving/DrivingComponents.h"
#include "game/driving/GameScreen.h"
#include "game/driving/RouteComponents.h"
#include "game/driving/GuideScreen.h"
#include "game/driving/UISteeringWheel.h"
#include "game/screens/UIManager.h"
#include "services/analytics/RecordedEvents.h"
#include "services/hub/Services.h"

namespace drivingtest {

inline void RegisterOnce() {
    static const bool done = [] {
        auto& r = bl::ComponentRegistry::Get();
        bl::RegisterEngineComponents(r);
        RegisterGameCoreComponents(r);
        RegisterDrivingComponents(r);
        RegisterRouteComponents(r); // the shipped worlds carry pedestrians and props
        return true;
    }();
    (void)done;
}

class Stage : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("busline-driving-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        bl::SceneManager::Reset();
        bl::Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
        bl::Resources::ClearCache();
        bl::PersistentStore::SetCurrent(bl::PersistentStore::Open(m_dir / "profile.db"));
        GGame::Game::Reset();
        bl::svc::Services::Start({m_dir / "profile.db", "", ""});
        RegisterOnce();
        engine = std::make_unique<bl::Engine>();
    }

    void TearDown() override {
        engine.reset();
        bl::svc::Services::Stop();
        bl::SceneManager::Reset();
        GGame::Game::Reset();
        bl::PersistentStore::SetCurrent(nullptr);
        bl::Paths::SetAssetRoot(m_savedAssets);
        bl::Resources::ClearCache();
        std::filesystem::remove_all(m_dir);
    }

    // The controller with its Awake only: flags and hearts work, no attempt runs.
    GamePlay* AddGamePlay() {
        game = bl::GameObject::Create("GamePlay")->AddComponent<GamePlay>();
        game->SetEnabled(false);
        return game;
    }

    // UIManager -> GameScreen -> (UISteeringWheel, GuideScreen with a gear hint).
    void AddHud() {
        auto* root = bl::GameObject::Create("UIRoot");
        ui = root->AddComponent<UIManager>();
        auto* hudObject = bl::GameObject::Create("GameScreen", root->transform());
        hud = hudObject->AddComponent<GameScreen>();
        hud->SetEnabled(false);
        wheel = bl::GameObject::Create("Wheel", hudObject->transform())->AddComponent<UISteeringWheel>();
        wheel->SetEnabled(false);
        auto* guideObject = bl::GameObject::Create("GuideScreen", hudObject->transform());
        guide = guideObject->AddComponent<GuideScreen>();
        guide->SetEnabled(false);
        guide->GearGuide = bl::GameObject::Create("GearGuide", guideObject->transform());
        guide->GearGuide->SetActive(false);
        hud->UISteeringWheel = wheel;
        hud->Guide = guide;
        ui->GameScreen = hud;
    }

    bl::OnScreenControls* AddSharedInput() {
        controls = bl::GameObject::Create("OnScreenControls")->AddComponent<bl::OnScreenControls>();
        controls->SetEnabled(false); // the game keeps it disabled and writes the record itself
        return controls;
    }

    void Frames(int n) { engine->Run(n, 1.0f / 60.0f); }
    void Seconds(double s) {
        const double until = engine->GetClock().time + s - 1e-6;
        while (engine->GetClock().time < until)
            engine->Step(1.0f / 60.0f);
    }

    // How many times an analytics event was recorded ("progression" ids like
    // "Complete:hitheart:times:5").
    long EventCount(const std::string& category, const std::string& id) {
        std::ostringstream out;
        EXPECT_EQ(bl::svc::PrintRecordedEvents(m_dir / "profile.db", out), 0);
        std::istringstream lines(out.str());
        long n = 0;
        for (std::string line; std::getline(lines, line);) {
            auto row = nlohmann::json::parse(line);
            if (row["category"] == category && row["event"]["event_id"] == id) ++n;
        }
        return n;
    }

    std::unique_ptr<bl::Engine> engine;
    GamePlay* game = nullptr;
    UIManager* ui = nullptr;
    GameScreen* hud = nullptr;
    UISteeringWheel* wheel = nullptr;
    GuideScreen* guide = nullptr;
    bl::OnScreenControls* controls = nullptr;

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_savedAssets = bl::Paths::AssetRoot();
};

} // namespace drivingtest

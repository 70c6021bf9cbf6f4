#include "LevelDrive.h"

#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/UISystem.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/Game.h"
#include "game/core/GameConfigs.h"
#include "game/core/GamePlay.h"
#include "game/core/ProfileKeys.h"
#include "game/driving/Bus.h"
#include "game/framework/RandomTools.h"

namespace {

// Counts the hits the bus takes by the bus's own rule: a contact with something
// solid while the attempt is played, at most one per hit duration.
class HitCounter : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "HitCounter"; }
    int Hits = 0;
    void OnCollisionEnter(const bl::Collision& collision) override {
        if (collision.ContactCount() == 0 || (collision.Other && collision.Other->IsTrigger())) return;
        GamePlay* game = GamePlay::Instance();
        if (!game || !game->IsPlaying()) return;
        const Bus* bus = gameObject()->GetComponent<Bus>();
        const float hitDura = bus && bus->CarConfig ? bus->CarConfig->HitDura : CarConfig{}.HitDura;
        const double now = bl::Time::TimeSinceStart();
        if (now - m_last < hitDura) return;
        m_last = now;
        ++Hits;
    }

private:
    double m_last = -1e9;
};

} // namespace

std::vector<LevelDriveResult> DriveLevels(const LevelDriveOptions& options) {
    std::vector<LevelDriveResult> results;
    if (options.Levels.empty()) return results;
    const auto dir =
        std::filesystem::temp_directory_path() / ("busline-levelcheck-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    bl::SceneManager::Reset();
    bl::Input::Reset();
    bl::PersistentStore::SetCurrent(bl::PersistentStore::Open(dir / "profile.db"));
    bl::PersistentStore::Current().SetInt(ProfileKeys::LevelNum.Name, options.Levels.front());
    GGame::Game::Reset();
    // Every check drives the same way.
    GamePlay::SeedFromClock = false;
    bl::Random::Seed(1);
    RandomTools::Reseed(1);
    {
        bl::Engine engine;
        engine.System<bl::InputSystem>();
        engine.System<bl::RenderSystem>().SetScreenSize(1280, 720);
        engine.System<bl::UISystem>();
        const bl::LoadResult main = bl::SceneManager::LoadSceneNow("Main");
        if (!main.Ok()) {
            for (int level : options.Levels)
                results.push_back({level, false, 0, 0, 0, 0, 0, main.ToString()});
        } else {
            auto* autopilot = bl::GameObject::Create("Autopilot")->AddComponent<Autopilot>();
            std::string report;
            autopilot->Report = [&report](const std::string& line) { report = line; };
            GamePlay* game = GamePlay::Instance();
            bool first = true;
            for (int level : options.Levels) {
                LevelDriveResult r;
                r.Level = level;
                for (int attempt = 1; attempt <= options.MaxAttempts && !r.Completed && game; ++attempt) {
                    r.Attempts = attempt;
                    report.clear();
                    autopilot->Attempts = autopilot->Ended() + 1;
                    if (!first) game->Play(level);
                    first = false;
                    bl::Ref<Bus> bus;
                    HitCounter* hits = nullptr;
                    bool fell = false;
                    const double giveUp = bl::Time::TimeSinceStart() + options.AttemptSeconds + 30;
                    while (report.empty() && bl::Time::TimeSinceStart() < giveUp &&
                           game->LoadError().empty()) {
                        engine.Step(1.f / 60.f);
                        if (game->Bus.Get() != bus.Get()) {
                            if (hits) r.Collisions += hits->Hits;
                            bus = game->Bus;
                            hits = bus ? bus->gameObject()->AddComponent<HitCounter>() : nullptr;
                        }
                        if (bus && bus->IsFallDead) fell = true;
                    }
                    if (hits && bus) r.Collisions += hits->Hits;
                    if (fell) ++r.Falls;
                    if (!game->LoadError().empty()) {
                        r.Note = game->LoadError();
                        break;
                    }
                    if (report.empty()) {
                        r.Note = fmt::format("no end after {:.0f} s of play", options.AttemptSeconds);
                        continue;
                    }
                    const auto j = nlohmann::json::parse(report, nullptr, false);
                    r.Completed = j.is_object() && j.value("result", "") == "success";
                    r.Seconds = j.is_object() ? j.value("seconds", 0.0) : 0.0;
                    r.Resets = j.is_object() ? j.value("resets", 0) : 0;
                    if (j.is_object() && j.value("level", level) != level)
                        r.Note = fmt::format("played level {} instead", j.value("level", 0));
                }
                if (!r.Completed && r.Note.empty())
                    r.Note = r.Falls ? "the bus fell off in every attempt" : "every attempt failed";
                results.push_back(r);
            }
        }
        bl::SceneManager::Reset();
    }
    GGame::Game::Reset();
    bl::PersistentStore::SetCurrent(nullptr);
    std::filesystem::remove_all(dir, ec);
    return results;
}

std::string FormatDriveTable(const std::vector<LevelDriveResult>& results) {
    std::string out = "level  completed  attempts  seconds  resets  collisions  falls  note\n";
    for (const auto& r : results)
        out += fmt::format("{:>5}  {:<9}  {:>8}  {:>7.1f}  {:>6}  {:>10}  {:>5}  {}\n", r.Level,
                           r.Completed ? "yes" : "NO", r.Attempts, r.Seconds, r.Resets, r.Collisions, r.Falls,
                           r.Note);
    return out;
}

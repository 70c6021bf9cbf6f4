/*
 * Plays the requested levels one after another with the autopilot, stepping the engine by a fixed
 * 1/60 s, and builds one result for each. The process-wide scene, input, store and game state is
 * reset and the generators are seeded before the engine exists, so earlier drives leave no trace
 * in the figures. During an attempt a counter component on the bus writes hits straight into the
 * current result, while the path and falls go into its map. A line of JSON from the autopilot ends
 * the attempt and gives its outcome, which the formatting functions turn into text.
 */
#include "LevelDrive.h"

#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "RunSession.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/PersistentStore.h"
#include "engine/ui/UISystem.h"
#include "engine/vehicle/VehicleController.h"
#include "game/analytics/ABTest.h"
#include "game/autopilot/Autopilot.h"
#include "game/core/Game.h"
#include "game/core/GameConfigs.h"
#include "game/core/GamePlay.h"
#include "game/core/Level.h"
#include "game/core/ProfileKeys.h"
#include "game/driving/Bus.h"

namespace {

constexpr float kTrackStep = 0.5f; // metres between recorded points of the driven path

// Something solid under the bus (not the bus itself, not traffic, not a crown it drives
// under): it has not left the map.
bool OverGround(const bl::Vec3& p) {
    std::vector<bl::RaycastHit> hits;
    // The ray starts 1 m above the point and is 5 m long, so it finds ground down to 4 m below it.
    // All hits are gathered because the first may be the bus itself, which the rigidbody test
    // skips.
    bl::Physics::RaycastAll(p + bl::Vec3(0, 1, 0), bl::Vec3(0, -1, 0), hits, 5, bl::kAllLayers, false);
    for (const auto& h : hits)
        if (h.HitCollider && !h.HitCollider->IsTrigger() && !h.HitCollider->IsQueryOnly() &&
            !h.HitCollider->AttachedRigidbody())
            return true;
    return false;
}

// Counts the hits the bus takes by the bus's own rule: a contact with something
// solid while the attempt is played, at most one per hit duration.
class HitCounter : public bl::Behaviour {
public:
    std::string_view TypeName() const override { return "HitCounter"; }
    // Counted straight into the level's result: a restart destroys the bus, and this
    // component with it, in the frame the next bus arrives.
    LevelDriveResult* Into = nullptr;
    // When off, hits are still counted but their positions are not kept.
    bool Maps = false;
    void OnCollisionEnter(const bl::Collision& collision) override {
        // Contacts[0] is read further down, so a collision without contact points has to be
        // dropped here.
        if (collision.ContactCount() == 0 || (collision.Other && collision.Other->IsTrigger())) return;
        GamePlay* game = GamePlay::Instance();
        if (!game || !game->IsPlaying()) return;
        const Bus* bus = gameObject()->GetComponent<Bus>();
        const float hitDura = bus && bus->CarConfig ? bus->CarConfig->HitDura : CarConfig{}.HitDura;
        const double now = bl::Time::TimeSinceStart();
        // The time moves on only with a counted hit, so steady scraping counts once per duration:
        // with 1 s, contacts at 0, 0.6 and 1.2 s count as two.
        if (now - m_last < hitDura) return;
        m_last = now;
        if (!Into) return;
        ++Into->Collisions;
        const bl::Vec3 p = collision.Contacts[0].Point;
        if (Maps) Into->Map.Hits.push_back({p.x, p.z});
    }

private:
    // Far enough back that a new bus's first contact passes the duration test.
    double m_last = -1e9;
};

// One step of the driven path: the bus's position and speed every kTrackStep metres,
// and where it left the ground when it falls off the map.
void Track(const Bus& bus, LevelMap& map, bl::Vec3& grounded, bool alreadyFell) {
    // Needs an entry in map.Attempts, since the path is taken from its back; the caller checks
    // this.
    const bl::Vec3 p = bus.transform()->Position();
    auto& path = map.Attempts.back();
    const bl::Vec2 xz(p.x, p.z);
    // The distance is taken from the last recorded point, not the last frame. At 12 m/s a step
    // covers 0.2 m, so every third step adds a point, and a standing bus adds none.
    if (!bus.IsFallDead && (path.empty() || glm::distance(path.back().Pos, xz) >= kTrackStep)) {
        const float kmh = bus.Vehicle ? std::abs(bus.Vehicle->SpeedKmh()) : 0.f;
        path.push_back({xz, kmh});
        if (OverGround(p)) grounded = p;
    }
    // The fall is marked at the last recorded point that had ground under it, not where the bus
    // has dropped to. alreadyFell keeps the following frames from marking it again.
    if (bus.IsFallDead && !alreadyFell) map.Falls.push_back({grounded.x, grounded.z});
}

} // namespace

// Swaps the process-wide store and uses a folder named by process id, so two calls must not
// overlap. The store that was current before is not put back.
std::vector<LevelDriveResult> DriveLevels(const LevelDriveOptions& options) {
    std::vector<LevelDriveResult> results;
    if (options.Levels.empty()) return results;
    const auto dir =
        std::filesystem::temp_directory_path() / ("busline-levelcheck-" + std::to_string(::getpid()));
    std::error_code ec;
    // Clears what an earlier run under the same process id may have left, so the profile starts
    // empty.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    bl::SceneManager::Reset();
    bl::Input::Reset();
    bl::PersistentStore::SetCurrent(bl::PersistentStore::Open(dir / "profile.db"));
    // The first level is chosen through the profile, before "Main" loads; the first attempt
    // therefore makes no Play call.
    bl::PersistentStore::Current().SetInt(ProfileKeys::LevelNum.Name, options.Levels.front());
    GGame::Game::Reset();
    // Every check drives the same way: the game's generators, the toolkit's picks and
    // the sandbox ad networks all start from the seed a headless run has by default.
    GamePlay::SeedFromClock = false;
    ABTest::SeedFromClock = false;
    RunSession::SeedEveryGenerator(RunSession::DefaultSeed);
    {
        // The block ends the engine's life before the game state is reset and the store is let go.
        bl::Engine engine;
        engine.System<bl::InputSystem>();
        engine.System<bl::RenderSystem>().SetScreenSize(1280, 720);
        engine.System<bl::UISystem>();
        const bl::LoadResult main = bl::SceneManager::LoadSceneNow("Main");
        // If the scene fails to load, each level still gets a result carrying the load error, but
        // OnLevel is not called.
        if (!main.Ok()) {
            for (int level : options.Levels)
                results.push_back({level, false, 0, 0, 0, 0, 0, main.ToString()});
        } else {
            auto* autopilot = bl::GameObject::Create("Autopilot")->AddComponent<Autopilot>();
            std::string report;
            // A non-empty report is the signal that the attempt has ended, so it must be cleared
            // before the next one starts.
            autopilot->Report = [&report](const std::string& line) { report = line; };
            GamePlay* game = GamePlay::Instance();
            bool first = true;
            for (int level : options.Levels) {
                LevelDriveResult r;
                r.Level = level;
                for (int attempt = 1; attempt <= options.MaxAttempts && !r.Completed && game; ++attempt) {
                    r.Attempts = attempt;
                    report.clear();
                    // Allows one attempt more than have already ended, so retries are governed by
                    // this loop and not by the autopilot.
                    autopilot->Attempts = autopilot->Ended() + 1;
                    if (!first) game->Play(level);
                    first = false;
                    bl::Ref<Bus> bus;
                    std::vector<bl::Ref<HitCounter>> counters; // this attempt's, on each bus it drove
                    bool fell = false;
                    bl::Vec3 grounded{0};
                    // With the default AttemptSeconds of 240 the attempt is dropped after 270 s on
                    // the engine's clock.
                    const double giveUp = bl::Time::TimeSinceStart() + options.AttemptSeconds + 30;
                    while (report.empty() && bl::Time::TimeSinceStart() < giveUp &&
                           game->LoadError().empty()) {
                        engine.Step(1.f / 60.f);
                        // The bus can be replaced within an attempt. Checking right after each
                        // step puts a counter on the new one in the frame it arrives; all of them
                        // add to the same result.
                        if (game->Bus.Get() != bus.Get()) {
                            bus = game->Bus;
                            if (bus) {
                                auto* hits = bus->gameObject()->AddComponent<HitCounter>();
                                hits->Into = &r;
                                hits->Maps = options.Maps;
                                counters.emplace_back(hits);
                            }
                            if (bus && options.Maps) {
                                // Capturing replaces the whole map, so it has to come before this
                                // bus's path is added, and is skipped once there are shapes.
                                if (r.Map.Shapes.empty() && game->Level) {
                                    const int ground = bus->CarConfig ? bus->CarConfig->PlaneLayer : 8;
                                    r.Map = CaptureLevelMap(game->Level->gameObject(), ground);
                                }
                                // Each bus gets a path of its own; otherwise a restart would draw
                                // a line from the old position to the new one.
                                r.Map.Attempts.emplace_back();
                                grounded = bus->transform()->Position();
                            }
                        }
                        // Track must see the value of fell from before this frame, or the fall
                        // would never be marked.
                        if (bus && options.Maps && !r.Map.Attempts.empty())
                            Track(*bus, r.Map, grounded, fell);
                        if (bus && bus->IsFallDead) fell = true;
                    }
                    // The bus outlives the attempt: its counter must not write into a result
                    // that is done.
                    for (const bl::Ref<HitCounter>& hits : counters)
                        if (hits) hits->Into = nullptr;
                    // The flag spans the whole attempt, so several falling frames add one.
                    if (fell) ++r.Falls;
                    // A load error ends the level at once, without further attempts.
                    if (!game->LoadError().empty()) {
                        r.Note = game->LoadError();
                        break;
                    }
                    if (report.empty()) {
                        r.Note = fmt::format("no end after {:.0f} s of play", options.AttemptSeconds);
                        continue;
                    }
                    // Exceptions are off: text that is not valid JSON yields a value that is no
                    // object, which reads below as not completed, with zero seconds and resets.
                    const auto j = nlohmann::json::parse(report, nullptr, false);
                    r.Completed = j.is_object() && j.value("result", "") == "success";
                    r.Seconds = j.is_object() ? j.value("seconds", 0.0) : 0.0;
                    r.Resets = j.is_object() ? j.value("resets", 0) : 0;
                    // A report without a level defaults to the requested one and so raises no
                    // note.
                    if (j.is_object() && j.value("level", level) != level)
                        r.Note = fmt::format("played level {} instead", j.value("level", 0));
                }
                if (!r.Completed && r.Note.empty())
                    r.Note = r.Falls ? "the bus fell off in every attempt" : "every attempt failed";
                // Set only now because capturing the map would have overwritten these fields, and
                // the caption needs the final outcome and note.
                r.Map.Level = level;
                r.Map.World = game ? game->LevelData.World : "";
                r.Map.Completed = r.Completed;
                r.Map.Result = FormatDriveOutcome(r);
                // r is moved from here, so the callback reads the stored copy.
                results.push_back(std::move(r));
                if (options.OnLevel)
                    options.OnLevel(results.back(), results.size() - 1, options.Levels.size());
            }
        }
        // Unloads the scenes while the engine still exists.
        bl::SceneManager::Reset();
    }
    GGame::Game::Reset();
    // The store is let go before the folder holding its file is deleted.
    bl::PersistentStore::SetCurrent(nullptr);
    std::filesystem::remove_all(dir, ec);
    return results;
}

std::string FormatDriveOutcome(const LevelDriveResult& r) {
    // Only a count of exactly 1 is singular: "1 attempt", "0 falls".
    const std::string counts =
        fmt::format("{} attempt{}, {} collision{}, {} fall{}", r.Attempts, r.Attempts == 1 ? "" : "s",
                    r.Collisions, r.Collisions == 1 ? "" : "s", r.Falls, r.Falls == 1 ? "" : "s");
    if (r.Completed) return fmt::format("completed in {:.1f} s, {}", r.Seconds, counts);
    return fmt::format("NOT completed ({}), {}", r.Note, counts);
}

std::string FormatDriveProgress(const LevelDriveResult& r, size_t index, size_t count) {
    // Cuts the leading "completed in " off the outcome, leaving "ok, 28.4 s, ...". The length
    // removed must match the wording in FormatDriveOutcome, so change both together.
    return fmt::format("[{}/{}] level {}: {}", index + 1, count, r.Level,
                       r.Completed
                           ? "ok, " + FormatDriveOutcome(r).substr(std::string("completed in ").size())
                           : FormatDriveOutcome(r));
}

std::string FormatDriveTable(const std::vector<LevelDriveResult>& results) {
    // The widths in the row format equal the lengths of these headings (5, 9, 8, 7, 6, 10, 5) with
    // two spaces between; the note comes last because its length is free.
    std::string out = "level  completed  attempts  seconds  resets  collisions  falls  note\n";
    for (const auto& r : results)
        out += fmt::format("{:>5}  {:<9}  {:>8}  {:>7.1f}  {:>6}  {:>10}  {:>5}  {}\n", r.Level,
                           r.Completed ? "yes" : "NO", r.Attempts, r.Seconds, r.Resets, r.Collisions, r.Falls,
                           r.Note);
    return out;
}

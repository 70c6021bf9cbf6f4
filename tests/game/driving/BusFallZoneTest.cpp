// A bus dropping into the world's fall zone loses its hearts once per fall.
#include "game/driving/BusFallZone.h"
#include "DrivingTestSupport.h"
#include "engine/content/FallZone.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/Bus.h"

using namespace bl;

namespace {

// Drops two-collider bodies through a wide trigger box and checks what the fall costs the player.
// SetUp puts the attempt into play and builds the zone below the origin. Drop makes a crate or a
// bus from the same parts, so the Bus component is the difference under test. Physics runs during
// Seconds, and the outcome is read from the hearts, the attempt-ended signal and the event count.
class BusFallZoneTest : public drivingtest::Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        AddGamePlay();
        game->GameState = GameState::Gaming;
        auto* zone = GameObject::Create("FallZone");
        zone->transform()->SetPosition({0, -20, 0});
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({100, 4, 100});
        box->SetIsTrigger(true);
        zone->AddComponent<FallZone>();
        zone->AddComponent<BusFallZone>();
    }
    // A falling body of two colliders, with or without the bus behaviour.
    GameObject* Drop(const char* name, bool isBus, float y = 0) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition({0, y, 0});
        go->AddComponent<Rigidbody>()->SetMass(100);
        go->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
        auto* roof = GameObject::Create("Roof", go->transform());
        roof->transform()->SetLocalPosition({0, 1, 0});
        roof->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
        if (isBus) go->AddComponent<Bus>();
        return go;
    }
};

TEST_F(BusFallZoneTest, EachFallIntoTheZoneCostsTheHeartsOnce) {
    int ended = 0;
    Connection c = game->ConnectAttemptEnded([&](bool, int) { ++ended; });
    // Starts with its underside at 4.5, clear of the bus's roof top at 1.5, so the two bodies fall
    // one after the other without touching.
    Drop("Crate", false, 5);
    GameObject* busObject = Drop("Bus", true);
    Bus* bus = busObject->GetComponent<Bus>();
    Seconds(3);
    EXPECT_TRUE(bus->IsFallDead);
    EXPECT_EQ(game->Heart(), 0);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(EventCount("progression", "Complete:hitheart:times:1"), 1)
        << "once, though two colliders entered";

    // Put back on top (as a revive does) and fallen again: another entry.
    game->SetHeart(3);
    // The first fall left no hearts and a finished attempt. Both are put back, or the second fall
    // would have nothing left to end and `ended` would stay at 1.
    game->GameState = GameState::Gaming;
    busObject->transform()->SetPosition({0, 0, 0});
    busObject->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    Seconds(3);
    EXPECT_EQ(game->Heart(), 0);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(EventCount("progression", "Complete:hitheart:times:1"), 2);
}

} // namespace

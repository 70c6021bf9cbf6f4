// A stop on the route holds the game's bus with the stop hint, once per attempt,
// and only while the attempt is being played.
#include "game/driving/BusStop.h"
#include "DrivingTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/Bus.h"

using namespace bl;

namespace {

class BusStopTest : public drivingtest::Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        AddGamePlay();
        AddHud();
        guide->StopGuide = GameObject::Create("StopGuide", guide->transform());
        guide->StopGuide->SetActive(false);
        game->GameState = GameState::Gaming;
        auto* go = GameObject::Create("BusStop");
        go->transform()->SetPosition({0, -10, 0});
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({20, 4, 20});
        box->SetIsTrigger(true);
        stop = go->AddComponent<BusStop>();
    }
    // A body of two colliders (as the bus is) dropped through the stop's volume.
    GameObject* Drop(const char* name, bool isBus) {
        auto* go = GameObject::Create(name);
        go->AddComponent<Rigidbody>()->SetMass(100);
        go->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
        auto* roof = GameObject::Create("Roof", go->transform());
        roof->transform()->SetLocalPosition({0, 1, 0});
        roof->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
        if (isBus) go->AddComponent<Bus>();
        return go;
    }
    void DropAgain(GameObject* go) {
        go->transform()->SetPosition({0, 0, 0});
        go->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
        Seconds(2);
    }
    BusStop* stop = nullptr;
};

TEST_F(BusStopTest, TheBusArrivingDuringPlayIsHeldOnceUntilTheFingerLifts) {
    GameObject* bus = Drop("Bus", true);
    Seconds(2);
    EXPECT_TRUE(stop->Served());
    EXPECT_TRUE(guide->HasStopGuide);
    EXPECT_TRUE(guide->StopCarByGuide);
    EXPECT_TRUE(guide->StopGuide->ActiveSelf());

    guide->OnRelease();
    EXPECT_FALSE(guide->StopCarByGuide);
    DropAgain(bus); // back through the same stop in the same attempt
    EXPECT_FALSE(guide->StopCarByGuide) << "a stop holds the bus once per attempt";
    EXPECT_FALSE(guide->StopGuide->ActiveSelf());
}

TEST_F(BusStopTest, OnlyTheBusDuringPlayStops) {
    struct Case {
        const char* what;
        GameState state;
        bool isBus;
    } cases[] = {
        {"traffic car", GameState::Gaming, false},
        {"bus in the hall", GameState::Hall, true},
        {"bus after the result", GameState::Result, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->GameState = c.state;
        GameObject* body = Drop(c.what, c.isBus);
        Seconds(2);
        EXPECT_FALSE(stop->Served());
        EXPECT_FALSE(guide->StopCarByGuide);
        EXPECT_FALSE(guide->StopGuide->ActiveSelf());
        GameObject::Destroy(body);
        Frames(1);
    }
    // Then the bus arriving in play is still held: the passers-by used nothing up.
    game->GameState = GameState::Gaming;
    Drop("Bus", true);
    Seconds(2);
    EXPECT_TRUE(guide->StopCarByGuide);
}

} // namespace

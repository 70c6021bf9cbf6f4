#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/traffic/TrafficController.h"

using namespace bl;

namespace {

TEST(TrafficController, KeepsVehiclesNearTheCentrePointActiveWithHysteresis) {
    Engine engine;
    auto* traffic = GameObject::Create("Traffic")->AddComponent<TrafficController>();
    traffic->Radius = 100;
    traffic->RadiusMargin = 10;
    Transform* bus = GameObject::Create("Bus")->transform();
    traffic->SetCenterPoint(bus);
    EXPECT_EQ(traffic->CenterPoint(), bus);

    GameObject* nearCar = GameObject::Create("Near");
    nearCar->transform()->SetPosition({50, 0, 0});
    GameObject* farCar = GameObject::Create("Far");
    farCar->transform()->SetPosition({0, 0, 150});
    GameObject* rimCar = GameObject::Create("Rim");
    rimCar->transform()->SetPosition({105, 0, 0}); // inside the margin: left as it is
    for (GameObject* c : {nearCar, farCar, rimCar}) traffic->AddVehicle(c);
    engine.Step(1.f / 60.f);
    EXPECT_TRUE(nearCar->ActiveSelf());
    EXPECT_FALSE(farCar->ActiveSelf());
    EXPECT_TRUE(rimCar->ActiveSelf());
    EXPECT_EQ(traffic->ActiveVehicleCount(), 2);

    // The centre follows the bus: driving up to the far car wakes it, the others sleep.
    bus->SetPosition({0, 30, 140}); // height does not count
    engine.Step(1.f / 60.f);
    EXPECT_TRUE(farCar->ActiveSelf());
    EXPECT_FALSE(nearCar->ActiveSelf());
    EXPECT_FALSE(rimCar->ActiveSelf());
    EXPECT_TRUE(traffic->IsInRange({0, -50, 200}));

    // A destroyed vehicle or a destroyed centre is not a crash: the controller's own
    // position is the centre then.
    GameObject::Destroy(farCar);
    GameObject::Destroy(bus->gameObject());
    engine.Step(1.f / 60.f);
    engine.Step(1.f / 60.f);
    EXPECT_EQ(traffic->CenterPoint(), nullptr);
    EXPECT_TRUE(nearCar->ActiveSelf()) << "the controller sits at the origin, 50 m away";
}

} // namespace

// Route arrows scroll while the player is not driving and halt while the wheel is
// held; the road arrow wraps its offset and turns see-through under the bus.
#include "game/driving/Arrow.h"
#include "game/driving/SplineArrow.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/driving/Bus.h"
#include "game/driving/DrivingTestSupport.h"

using namespace bl;

namespace {

// Puts arrows on a driving stage with a game controller, all drawing with one shared material, so
// the tests can tell a value written for one renderer from one written to the material.
class ArrowTest : public drivingtest::Stage {
protected:
    void SetUp() override {
        // The test framework calls only the most derived SetUp, so the stage has to be set up
        // explicitly, and before anything is added to it.
        Stage::SetUp();
        AddGamePlay();
        material = Material::Create(Colors::White);
        // All four values differ, so a scroll written to the wrong component, or one that resets
        // its neighbours, shows up in the comparison.
        material->SetMainTextureST({2, 3, 0.25f, 0.75f});
        material->SetVector("_Offset", {0, 0.5f, 0, 0});
    }
    // The renderer with its mesh and material is complete before T is added, so T finds it on its
    // own object from the start.
    template <class T> T* Make(const char* name) {
        auto* go = GameObject::Create(name);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetPrimitive("Quad");
        r->SetSharedMaterial(material);
        return go->AddComponent<T>();
    }
    static MeshRenderer* RendererOf(Behaviour* b) { return b->gameObject()->GetComponent<MeshRenderer>(); }
    MaterialPtr material;
};

TEST_F(ArrowTest, HoldingStopsTheScrollWithinASecondAndReleasingRestoresIt) {
    Arrow* arrow = Make<Arrow>("Arrow");
    SplineArrow* line = Make<SplineArrow>("Line");
    Seconds(0.5);
    EXPECT_FLOAT_EQ(arrow->CurrentSpeed(), -0.5f) << "scrolls at full speed while nobody drives";
    EXPECT_FLOAT_EQ(line->CurrentSpeed(), -0.5f);

    game->SetIsHolding(true);
    Seconds(0.5);
    // The speed changes by 0.5 per second, about 0.008 per frame, so the tolerance of 0.01 allows
    // for one frame more or less.
    EXPECT_NEAR(arrow->CurrentSpeed(), -0.25f, 0.01f) << "eases down, not at once";
    Seconds(0.5);
    // One second of 1/60 s frames adds up to a hair under 0.5 in floats; the next
    // frame lands on the target exactly.
    EXPECT_NEAR(arrow->CurrentSpeed(), 0.f, 1e-6f);
    Frames(1);
    EXPECT_EQ(arrow->CurrentSpeed(), 0.f);
    EXPECT_EQ(line->CurrentSpeed(), 0.f);
    // Taken only once the speed is exactly 0; the tiny remainder of the frame before would still
    // move the offset.
    const float stoppedAt = arrow->OffsetX();
    Seconds(1);
    EXPECT_FLOAT_EQ(arrow->OffsetX(), stoppedAt) << "a halted arrow stays put while driving";

    // The way back takes the same second: -0.25 halfway, then -0.5.
    game->SetIsHolding(false);
    Seconds(0.5);
    EXPECT_NEAR(arrow->CurrentSpeed(), -0.25f, 0.01f);
    Seconds(0.5);
    EXPECT_NEAR(arrow->CurrentSpeed(), -0.5f, 1e-6f);
    Frames(1);
    EXPECT_EQ(arrow->CurrentSpeed(), -0.5f);
    EXPECT_EQ(line->CurrentSpeed(), -0.5f);
}

TEST_F(ArrowTest, RoadArrowWrapsItsTextureOffsetWhileTheRouteLineKeepsGrowing) {
    Arrow* arrow = Make<Arrow>("Arrow");
    SplineArrow* line = Make<SplineArrow>("Line");
    float lowest = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        Frames(1);
        // Watched on every frame, because the final offset alone could not show that the arrow had
        // run through a full repeat and wrapped.
        lowest = std::min(lowest, arrow->OffsetX());
        ASSERT_GT(arrow->OffsetX(), -1.f);
        ASSERT_LT(arrow->OffsetX(), 1.f);
    }
    EXPECT_LT(lowest, -0.9f) << "the arrow ran through a whole repeat";
    // The full distance would be 6 * -0.5 = -3; the bound leaves room for the start.
    EXPECT_LT(line->OffsetX(), -2.5f) << "six seconds at -0.5 per second, never wrapped";

    // Only the scrolled component moves; the material's tiling and other offsets stay.
    const Vec4 st = RendererOf(arrow)->Properties().GetVector(ShaderProperty::MainTexST());
    // The scroll takes the place of the material's 0.25 in the third component and is not added to
    // it.
    EXPECT_EQ(st, Vec4(2, 3, arrow->OffsetX(), 0.75f));
    const Vec4 offset = RendererOf(line)->Properties().GetVector(ShaderProperty::Offset());
    EXPECT_EQ(offset, Vec4(line->OffsetX(), 0.5f, 0, 0));
    // The scroll is written to each renderer's own properties, so other users of the material do
    // not move along.
    EXPECT_EQ(material->MainTextureST(), Vec4(2, 3, 0.25f, 0.75f)) << "the shared material is untouched";
}

TEST_F(ArrowTest, TheBusInTheArrowsVolumeTurnsItSeeThroughUntilItLeaves) {
    Arrow* arrow = Make<Arrow>("Arrow");
    auto* volume = arrow->gameObject()->AddComponent<BoxCollider>();
    volume->SetSize({4, 2, 4});
    // A trigger reports what enters it without pushing it away.
    volume->SetIsTrigger(true);
    auto body = [&](const char* name, bool isBus) {
        auto* go = GameObject::Create(name);
        // The volume is 2 high, reaching 1 above and below its centre, so a body at y = 20 starts
        // well outside it.
        go->transform()->SetPosition({0, 20, 0});
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(100);
        rb->SetUseGravity(false);
        // Kinematic and without gravity, a body stays exactly where the test puts it and neither
        // falls into the volume nor out of it.
        rb->SetIsKinematic(true);
        // The bus's colliders sit on child objects of the object carrying Bus.
        auto* hull = GameObject::Create("Hull", go->transform());
        hull->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        if (isBus) go->AddComponent<Bus>();
        return go;
    };
    auto dither = [&] { return RendererOf(arrow)->Properties().GetFloat(ShaderProperty::EnableDither()); };

    // Built exactly like the bus apart from the Bus component, so that component alone decides the
    // outcome.
    GameObject* car = body("Car", false);
    car->transform()->SetPosition({0, 0, 0});
    Seconds(0.2);
    EXPECT_FALSE(arrow->DitherEnabled()) << "traffic passes without effect";
    car->transform()->SetPosition({0, 20, 0});

    GameObject* bus = body("Bus", true);
    bus->transform()->SetPosition({0, 0, 0});
    // Moving a transform does not report a contact by itself; physics has to run for a few steps
    // before the arrow hears of it.
    Seconds(0.2);
    EXPECT_TRUE(arrow->DitherEnabled());
    EXPECT_FLOAT_EQ(dither(), 1.f);
    bus->transform()->SetPosition({0, 20, 0});
    Seconds(0.2);
    EXPECT_FALSE(arrow->DitherEnabled());
    EXPECT_FLOAT_EQ(dither(), 0.f);

    // Telling it what it already is writes nothing.
    const auto version = RendererOf(arrow)->Properties().Version();
    // Compares the version, not the value, because writing the same 0 again would leave the value
    // looking unchanged.
    arrow->SetDither(false);
    EXPECT_EQ(RendererOf(arrow)->Properties().Version(), version);
    arrow->SetDither(true);
    EXPECT_NE(RendererOf(arrow)->Properties().Version(), version);
}

} // namespace

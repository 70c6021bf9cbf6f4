/*
 * Checks that a component field of type AnimationCurve can be read from scene JSON, evaluated,
 * copied with its object and rejected with a precise error. The tests go through the real scene
 * builder: Build wraps a piece of curve JSON in a one-object scene, and the registered field
 * reader fills the curve in the Roll component. The result carries the load errors, while the
 * component comes back through the out parameter.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurveField.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFormat.h"

using namespace bl;

namespace {

struct Roll : Component {
    AnimationCurve Interval;
};

class AnimationCurveFieldTest : public ::testing::Test {
protected:
    // The registry is shared, so one registration serves the whole suite. It ties the type name
    // "CurveHolder" used in the JSON to Roll.
    static void SetUpTestSuite() {
        ComponentRegistry::Get().Register<Roll>(
            "CurveHolder", [](FieldSet<Roll>& f) { f.Field("Interval", &Roll::Interval); });
    }
    // Builds one object holding the curve written as `curveJson`.
    LoadResult Build(const std::string& curveJson, Roll*& out) {
        // The curve text is pasted in unquoted, so it can be a list, an object or a plain number.
        // It must still be valid JSON, since parse throws otherwise.
        const auto doc = nlohmann::json::parse(R"({"objects": [ {"name": "Shop", "components": [
            {"type": "CurveHolder", "Interval": )" +
                                               curveJson + "} ] } ] }");
        // A test may build several scenes in one engine, so the counter gives each its own name.
        Scene* scene = engine.CreateScene("Curves" + std::to_string(++count));
        LoadResult r = SceneFormat::BuildScene(doc, "Shop.json", *scene);
        // Cleared first, so a build that yields no object leaves null rather than an old pointer.
        out = nullptr;
        for (GameObject* go : scene->GetRootGameObjects())
            out = go->GetComponent<Roll>();
        return r;
    }

    Engine engine;
    int count = 0;
};

TEST_F(AnimationCurveFieldTest, BothWritingsEvaluateAndReadingsOutsideTheKeysHoldTheEnds) {
    for (const char* text : {"[[0, 0], [0.5, 0.2], [1, 1]]", R"({"keys": [[0, 0], [0.5, 0.2], [1, 1]]})"}) {
        Roll* roll = nullptr;
        ASSERT_TRUE(Build(text, roll).Ok()) << text;
        ASSERT_NE(roll, nullptr);
        const AnimationCurve& c = roll->Interval;
        // Both readings lie half way between keys: 0 to 0.2 gives 0.1, and 0.2 to 1 gives 0.6.
        EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.1f) << text;
        EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 0.6f) << text;
        EXPECT_FLOAT_EQ(c.Evaluate(13.f / 12.f), 1.f) << "beyond the last key the curve holds it";
        EXPECT_FLOAT_EQ(c.Evaluate(-1.f), 0.f);
    }
    Roll* stepped = nullptr;
    ASSERT_TRUE(Build(R"({"keys": [[0, 0], [0.5, 1]], "step": true})", stepped).Ok());
    // A stepped curve keeps the earlier key's value until the next key; a straight line would
    // already be at 0.98 here.
    EXPECT_FLOAT_EQ(stepped->Interval.Evaluate(0.49f), 0.f);
}

TEST_F(AnimationCurveFieldTest, CopiesOfTheObjectCarryTheCurve) {
    Roll* roll = nullptr;
    ASSERT_TRUE(Build("[[0, 2], [1, 4]]", roll).Ok());
    GameObject* copy = GameObject::Instantiate(roll->gameObject());
    ASSERT_NE(copy->GetComponent<Roll>(), nullptr);
    // Half way between 2 and 4, read from the copy's own component.
    EXPECT_FLOAT_EQ(copy->GetComponent<Roll>()->Interval.Evaluate(0.5f), 3.f);
}

TEST_F(AnimationCurveFieldTest, BadCurvesNameThePathAtFault) {
    // The path stops at Interval when the whole value is wrong and goes deeper when one key or
    // member is: Interval/1 is the second key, counted from 0.
    struct Case {
        const char* json;
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"[]", "/objects/0/components/0/Interval", "list of [time, value]"},
        {"0.5", "/objects/0/components/0/Interval", "list of [time, value]"},
        {"[[0, 0], [1]]", "/objects/0/components/0/Interval/1", "expected [time, value]"},
        {R"([[0, 0], ["a", 1]])", "/objects/0/components/0/Interval/1", "expected [time, value]"},
        {"[[0.5, 0], [0.2, 1]]", "/objects/0/components/0/Interval/1", "time order"},
        {R"({"points": [[0, 0]]})", "/objects/0/components/0/Interval/points", "unknown key"},
        {R"({"step": true})", "/objects/0/components/0/Interval", "needs \"keys\""},
        {R"({"keys": [[0, 0]], "step": 1})", "/objects/0/components/0/Interval/step", "true or false"},
    };
    for (const Case& c : cases) {
        Roll* roll = nullptr;
        const LoadResult r = Build(c.json, roll);
        // Exactly one error: a bad curve must not set off further reports.
        ASSERT_EQ(r.errors.size(), 1u) << c.json;
        EXPECT_EQ(r.errors[0].file, "Shop.json");
        EXPECT_EQ(r.errors[0].jsonPath, c.path) << c.json;
        EXPECT_NE(r.errors[0].message.find(c.text), std::string::npos)
            << c.json << ": " << r.errors[0].message;
    }
}

} // namespace

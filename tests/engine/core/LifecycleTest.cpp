/*
 * Steps an Engine through frames while small behaviours append "tag.Callback" strings to the
 * shared list g_calls, which the tests then compare with the expected order. The fixture supplies
 * a fresh engine and an empty list, and tests clear the list again midway to look at a single
 * switch or frame. Creation, activation, destruction, lookup and a throwing callback are covered
 * this way, and a last test without the fixture checks what engine shutdown destroys.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

using namespace bl;

namespace {

// Lives outside the engine, so callbacks made while an engine is torn down can still be recorded
// and read afterwards.
std::vector<std::string> g_calls;

class Probe : public Behaviour {
public:
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    // The engine of the previous test destroys its objects after that test's body has ended, so
    // their callbacks may still be in the list.
    void SetUp() override { g_calls.clear(); }
    Engine engine;
};

TEST_F(LifecycleTest, FirstFrameRunsInDocumentedOrder) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Probe>("a");
    // On an active object AddComponent runs Awake and OnEnable before it returns, while Start
    // waits for the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    g_calls.clear();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    g_calls.clear();
    GameObject::Destroy(go);
    EXPECT_TRUE(g_calls.empty()) << "destroy is deferred to the end of the frame";
    // The doomed object still gets a whole frame of updates. Start is absent because it already
    // ran in the first frame.
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable",
                                                 "a.OnDestroy"}));
}

class LateOnly : public Behaviour {
public:
    void LateUpdate() override { g_calls.push_back("late.LateUpdate"); }
};
// Gets its LateUpdate from the base class, so deciding which phases to skip by looking at this
// class alone would lose it.
class LateAndUpdate : public LateOnly {
public:
    void Update() override { g_calls.push_back("both.Update"); }
};
class FixedOnly : public Behaviour {
public:
    void FixedUpdate() override { g_calls.push_back("fixed.FixedUpdate"); }
};
class NoPhase : public Behaviour {};

// The engine stops calling the phases a behaviour leaves at their defaults; every
// phase a class or a base of it defines still runs in every frame, in order.
TEST_F(LifecycleTest, PhasesLeftAtTheirDefaultsAreSkippedAndDefinedOnesKeepRunning) {
    auto* go = GameObject::Create("A");
    go->AddComponent<NoPhase>();
    go->AddComponent<LateOnly>();
    go->AddComponent<LateAndUpdate>();
    go->AddComponent<FixedOnly>();
    go->AddComponent<NoPhase>();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        g_calls.clear();
        engine.Step(1.0f / 60.0f);
        // "late.LateUpdate" is expected twice, once from LateOnly and once from LateAndUpdate
        // through its base. The two NoPhase components add nothing.
        EXPECT_EQ(g_calls, (std::vector<std::string>{"fixed.FixedUpdate", "both.Update", "late.LateUpdate",
                                                     "late.LateUpdate"}));
    }
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivationOnly) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    // Adding to an inactive object records nothing, since Awake is held back until the object is
    // first activated.
    go->AddComponent<Probe>("a");
    EXPECT_TRUE(g_calls.empty());
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable"}));
}

TEST_F(LifecycleTest, HierarchyActivationEntersParentFirstAndExitsChildrenFirst) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent->transform());
    parent->SetActive(false);
    parent->AddComponent<Probe>("p");
    child->AddComponent<Probe>("c");
    EXPECT_FALSE(child->ActiveInHierarchy());
    // ActiveSelf is the object's own switch and stays true, while ActiveInHierarchy also depends
    // on the parent.
    EXPECT_TRUE(child->ActiveSelf());
    parent->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
    parent->SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable",
                                                 "c.OnDisable", "p.OnDisable"}));
    // A child switched off stays off when the parent comes back.
    g_calls.clear();
    // The parent is already off here, so the child has had its OnDisable and this switch must not
    // produce a second one.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnEnable"}));
}

// Callbacks may change hierarchies while one is being switched: a child made by a
// sibling's OnEnable joins at once, and another hierarchy switched from inside a
// callback (an activation nested inside this one) leaves the outer walk's
// remaining children and order intact.
class SideEffects : public Behaviour {
public:
    std::string tag;
    Transform* spawnUnder = nullptr;
    GameObject* toggle = nullptr;
    explicit SideEffects(std::string t) : tag(std::move(t)) {}
    void OnEnable() override {
        g_calls.push_back(tag + ".OnEnable");
        // The parent already counts as active at this point, so the new Probe wakes inside
        // AddComponent. The outer walk must not wake it again when it gets to the end of the child
        // list.
        if (spawnUnder) GameObject::Create("N", spawnUnder)->AddComponent<Probe>("n");
        if (toggle) toggle->SetActive(true);
    }
    void OnDisable() override {
        g_calls.push_back(tag + ".OnDisable");
        if (toggle) toggle->SetActive(false);
    }
};

TEST_F(LifecycleTest, CallbacksChangingHierarchiesDuringActivation) {
    auto* other = GameObject::Create("Q");
    other->SetActive(false);
    // The first and last of the 40 children have their own tags. The 38 in between share "q" and
    // are filtered out below, which keeps the expected lists short while still showing both ends
    // of the nested walk.
    for (int i = 0; i < 40; ++i)
        GameObject::Create("q", other->transform())
            ->AddComponent<Probe>(i == 0    ? "q0"
                                  : i == 39 ? "q39"
                                            : "q");
    auto* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto* a = GameObject::Create("A", parent->transform())->AddComponent<SideEffects>("a");
    // The parent is still inactive, so OnEnable has not run yet and there is time to set the
    // fields it reads.
    a->spawnUnder = parent->transform();
    auto* b = GameObject::Create("B", parent->transform())->AddComponent<SideEffects>("b");
    b->toggle = other;
    GameObject::Create("C", parent->transform())->AddComponent<Probe>("c");
    // Takes the list by value, so g_calls keeps its entries; std::erase removes every string equal
    // to the one given.
    auto without = [](std::vector<std::string> calls, const std::string& drop) {
        std::erase(calls, drop);
        return calls;
    };
    parent->SetActive(true);
    EXPECT_EQ(
        without(without(g_calls, "q.Awake"), "q.OnEnable"),
        (std::vector<std::string>{"a.OnEnable", "n.Awake", "n.OnEnable", "b.OnEnable", "q0.Awake",
                                  "q0.OnEnable", "q39.Awake", "q39.OnEnable", "c.Awake", "c.OnEnable"}));
    // A, B and C, plus the N that a's OnEnable created.
    EXPECT_EQ(parent->transform()->ChildCount(), 4);
    EXPECT_TRUE(other->transform()->GetChild(39)->gameObject()->ActiveInHierarchy());
    g_calls.clear();
    parent->SetActive(false);
    // Children leave in reverse order, so N, added last, goes first. b records its own call before
    // switching the other hierarchy off, which puts q39 down to q0 between b and a.
    EXPECT_EQ(without(g_calls, "q.OnDisable"),
              (std::vector<std::string>{"n.OnDisable", "c.OnDisable", "b.OnDisable", "q39.OnDisable",
                                        "q0.OnDisable", "a.OnDisable"}));
    EXPECT_FALSE(other->ActiveInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentGetsAwakeButNoUpdates) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>("a");
    // Disabled before the first activation: Awake depends on the object being active, whereas
    // OnEnable, Start and the updates also need the component enabled.
    p->SetEnabled(false);
    go->SetActive(true);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake"}));
    p->SetEnabled(true);
    engine.Step(1.0f / 60.0f);
    // The list was not cleared, so the single "a.Awake" at its head shows that enabling later does
    // not repeat Awake.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate",
                                                 "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, RefReadsNoneAfterDestructionAtEndOfFrame) {
    auto* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>("a");
    Ref<GameObject> goRef(go);
    Ref<Probe> pRef(p);
    // A reference converted to the base type has to go empty together with the one it was made
    // from.
    Ref<Behaviour> baseRef = pRef;
    GameObject::Destroy(go);
    EXPECT_TRUE(goRef) << "still there until the end of the frame";
    EXPECT_TRUE(go->IsDestroying());
    // Lookup by name skips an object as soon as it is marked for destruction, although references
    // to it still hold.
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(baseRef);
    EXPECT_TRUE(goRef == nullptr);
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenChildrenFirst) {
    auto* parent = GameObject::Create("P");
    parent->AddComponent<Probe>("p");
    auto* child = GameObject::Create("C", parent->transform());
    child->AddComponent<Probe>("c");
    Ref<GameObject> childRef(child);
    g_calls.clear();
    GameObject::Destroy(parent);
    // A step of zero length runs no FixedUpdate, but Start, Update and LateUpdate still run before
    // the destruction at the end of the frame. Both OnDisable calls come before the first
    // OnDestroy, with the child ahead of the parent in each pair.
    engine.Step(0);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Start", "c.Start", "p.Update", "c.Update", "p.LateUpdate",
                                                 "c.LateUpdate", "c.OnDisable", "p.OnDisable", "c.OnDestroy",
                                                 "p.OnDestroy"}));
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
    auto* go = GameObject::Create("A");
    Ref<GameObject> ref(go);
    GameObject::Destroy(go, 0.5f);
    // 20 frames are about 0.33 s, short of the 0.5 s delay; the 12 that follow bring the total to
    // about 0.53 s.
    engine.Run(20, 1.0f / 60.0f);
    EXPECT_TRUE(ref);
    engine.Run(12, 1.0f / 60.0f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyComponentOnlyRemovesThatComponent) {
    auto* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>("a");
    Ref<Probe> ref(p);
    GameObject::Destroy(p);
    engine.Step(0);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    // The object and its transform must survive the removal of one component.
    EXPECT_NE(go->transform(), nullptr);
}

TEST_F(LifecycleTest, FindByNamePathAndType) {
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", root->transform());
    auto* b = GameObject::Create("B", a->transform());
    b->AddComponent<Probe>("b");
    // A bare name is found at any depth, but a path must name each level: "Root/B" leaves out A
    // and finds nothing.
    EXPECT_EQ(GameObject::Find("B"), b);
    EXPECT_EQ(GameObject::Find("Root/A/B"), b);
    EXPECT_EQ(GameObject::Find("Root/B"), nullptr);
    EXPECT_EQ(GameObject::FindObjectOfType<Probe>(), b->GetComponent<Probe>());
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), b->GetComponent<Probe>());
    // The search upwards begins at the object itself, so b's own transform is returned and not
    // that of a.
    EXPECT_EQ(b->GetComponentInParent<Transform>(), b->transform());
    // Switching off A hides B as well, since lookups go by activity in the hierarchy. Passing true
    // to FindObjectOfType includes inactive objects.
    a->SetActive(false);
    EXPECT_EQ(GameObject::Find("B"), nullptr);
    EXPECT_EQ(GameObject::FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(GameObject::FindObjectOfType<Probe>(true), nullptr);
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOthersStillRun) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Created ahead of the Probe, so that its exception comes before a's Update when updates run
    // in creation order.
    GameObject::Create("T")->AddComponent<Thrower>();
    GameObject::Create("A")->AddComponent<Probe>("a");
    engine.Step(1.0f / 60.0f);
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "a.Update"), g_calls.end());
}

} // namespace

namespace {

TEST(EngineShutdownTest, DestroysEveryObjectOfEveryScene) {
    g_calls.clear();
    {
        // The inner scope ends the engine's life before the checks, so its destructor has to
        // produce the OnDestroy calls.
        Engine engine;
        for (const char* name : {"A", "B", "C"}) {
            Scene* s = engine.CreateScene(name);
            GameObject::Create(std::string("in") + name, s)->AddComponent<Probe>(name);
        }
        GameObject* keeper = GameObject::Create("Keeper", engine.Scenes().front().get());
        keeper->AddComponent<Probe>("k");
        // Exempt from being destroyed on a scene load, yet the engine's shutdown still has to
        // destroy it.
        GameObject::DontDestroyOnLoad(keeper);
        engine.Step(0);
        // Drops the calls from creation and the first frame, leaving the list to the shutdown. The
        // checks look for presence and leave the order between scenes open.
        g_calls.clear();
    }
    for (const char* tag : {"A", "B", "C", "k"})
        EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), std::string(tag) + ".OnDestroy"), g_calls.end())
            << tag;
}

} // namespace

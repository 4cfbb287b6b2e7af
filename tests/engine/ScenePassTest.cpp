// The scene's fixed-step and frame passes: only active components with the callback (or a
// pending Start) take part, in the order they joined the scene, and activation, enabling,
// creation and destruction from inside callbacks take effect as a walk over every component
// would see them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

std::vector<std::string>* g_calls = nullptr;

void Note(const Component* c, const char* what) {
    if (g_calls) g_calls->push_back(c->gameObject()->name + "." + what);
}

/// Records its callbacks and runs `onFixed` once, in its next FixedUpdate.
class Actor : public Component {
    BS_COMPONENT(Actor)
public:
    std::function<void()> onFixed;
    std::function<void()> onDisable;
    void Awake() override { Note(this, "Awake"); }
    void Start() override { Note(this, "Start"); }
    void OnEnable() override { Note(this, "OnEnable"); }
    void OnDisable() override {
        Note(this, "OnDisable");
        if (auto f = std::exchange(onDisable, nullptr)) f();
    }
    void OnDestroy() override { Note(this, "OnDestroy"); }
    void FixedUpdate() override {
        Note(this, "FixedUpdate");
        if (auto f = std::exchange(onFixed, nullptr)) f();
    }
    void Update() override { Note(this, "Update"); }
};

/// Only a Start: it takes part in the passes until it has started.
class StartOnly : public Component {
    BS_COMPONENT(StartOnly)
public:
    void Start() override { Note(this, "Start"); }
};

/// No callbacks at all.
class Idle : public Component {
    BS_COMPONENT(Idle)
};

/// A subclass without BS_COMPONENT of its own: counted as having both callbacks.
class LateSubclass : public Idle {
public:
    void Update() override { Note(this, "Update"); }
};

class ScenePassTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    /// One frame holding exactly one fixed step.
    void Frame() { rt.Frame(0.02); }
    Actor* Make(const char* name) { return rt.scene().CreateObject(name)->AddComponent<Actor>(); }
    std::vector<std::string> calls;
    Runtime rt;
};

}  // namespace

TEST_F(ScenePassTest, IdleAndInactiveComponentsTakeNoPartAndStartStillComesFirst) {
    Scene& scene = rt.scene();
    for (int i = 0; i < 200; ++i) scene.CreateObject("idle")->AddComponent<Idle>();
    std::vector<GameObject*> pooled;
    for (int i = 0; i < 50; ++i) {
        GameObject* go = scene.CreateObject("pooled");
        go->AddComponent<Actor>();
        go->SetActive(false);
        pooled.push_back(go);
    }
    Make("a");
    scene.CreateObject("s")->AddComponent<StartOnly>();
    Make("b");
    calls.clear();
    // Before their first frame every component waiting for Start takes part; a Start-only
    // component starts in the fixed pass, in its place between the others.
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "s.Start", "b.Start",
                                               "b.FixedUpdate", "a.Update", "b.Update"}));
    EXPECT_EQ(scene.fixedPassSize(), 2u);
    EXPECT_EQ(scene.updatePassSize(), 2u);

    for (int i = 0; i < 10; ++i) pooled[static_cast<size_t>(i)]->SetActive(true);
    Frame();
    EXPECT_EQ(scene.fixedPassSize(), 12u);
    for (int i = 0; i < 10; ++i) pooled[static_cast<size_t>(i)]->SetActive(false);
    scene.Find("a")->GetComponent<Actor>()->SetEnabled(false);
    Frame();
    EXPECT_EQ(scene.fixedPassSize(), 1u);
    EXPECT_EQ(scene.updatePassSize(), 1u);

    // A copy made under an inactive parent takes no part until the parent is shown.
    GameObject template_("copy");
    template_.AddComponent<Actor>();
    GameObject* shelf = scene.CreateObject("shelf");
    shelf->SetActive(false);
    scene.Instantiate(&template_, &shelf->transform());
    // A subclass that did not declare its own callbacks is still called.
    scene.CreateObject("sub")->AddComponent<LateSubclass>();
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.FixedUpdate", "b.Update", "sub.Update"}));
    shelf->SetActive(true);
    EXPECT_EQ(scene.fixedPassSize(), 3u);  // b, sub and now the copy
}

// A change made by "b" in its FixedUpdate, between "early" (joined the scene before it) and
// "late" (after it); the calls of that frame's fixed pass and frame pass.
TEST_F(ScenePassTest, ChangesFromInsideAPassActAsAWalkOverEveryComponent) {
    struct Case {
        const char* what;
        std::function<void(Scene&, GameObject*, GameObject*, GameObject*)> setUp;
        std::function<void(Scene&, GameObject*, GameObject*, GameObject*)> change;
        std::vector<std::string> expected;
    };
    auto none = [](Scene&, GameObject*, GameObject*, GameObject*) {};
    const Case cases[] = {
        {"activating a later one calls it in this pass",
         [](Scene&, GameObject*, GameObject*, GameObject* late) { late->SetActive(false); },
         [](Scene&, GameObject*, GameObject*, GameObject* late) { late->SetActive(true); },
         {"early.FixedUpdate", "b.FixedUpdate", "late.OnEnable", "late.FixedUpdate", "early.Update",
          "b.Update", "late.Update"}},
        {"activating an earlier one waits for the next pass",
         [](Scene&, GameObject* early, GameObject*, GameObject*) { early->SetActive(false); },
         [](Scene&, GameObject* early, GameObject*, GameObject*) { early->SetActive(true); },
         {"b.FixedUpdate", "early.OnEnable", "late.FixedUpdate", "early.Update", "b.Update",
          "late.Update"}},
        {"deactivating a later one skips it",
         none,
         [](Scene&, GameObject*, GameObject*, GameObject* late) { late->SetActive(false); },
         {"early.FixedUpdate", "b.FixedUpdate", "late.OnDisable", "early.Update", "b.Update"}},
        {"a later one back to the pool and lent again is called once",
         none,
         [](Scene&, GameObject*, GameObject*, GameObject* late) {
             late->SetActive(false);
             late->SetActive(true);
         },
         {"early.FixedUpdate", "b.FixedUpdate", "late.OnDisable", "late.OnEnable",
          "late.FixedUpdate", "early.Update", "b.Update", "late.Update"}},
        {"disabling itself and a later one",
         none,
         [](Scene&, GameObject*, GameObject* b, GameObject* late) {
             b->GetComponent<Actor>()->SetEnabled(false);
             late->GetComponent<Actor>()->SetEnabled(false);
         },
         {"early.FixedUpdate", "b.FixedUpdate", "b.OnDisable", "late.OnDisable", "early.Update"}},
        {"moving a later one under an inactive parent",
         [](Scene& s, GameObject*, GameObject*, GameObject*) {
             s.CreateObject("hidden")->SetActive(false);
         },
         [](Scene& s, GameObject*, GameObject*, GameObject* late) {
             late->transform().SetParent(&s.Find("b")->transform());  // still active
             late->transform().SetParent(s.roots().back());
         },
         {"early.FixedUpdate", "b.FixedUpdate", "late.OnDisable", "early.Update", "b.Update"}},
        {"destroying a later one at once",
         none,
         [](Scene& s, GameObject*, GameObject*, GameObject* late) { s.DestroyImmediate(late); },
         {"early.FixedUpdate", "b.FixedUpdate", "late.OnDisable", "late.OnDestroy", "early.Update",
          "b.Update"}},
        {"destroying an earlier one at once",
         none,
         [](Scene& s, GameObject* early, GameObject*, GameObject*) { s.DestroyImmediate(early); },
         {"early.FixedUpdate", "b.FixedUpdate", "early.OnDisable", "early.OnDestroy",
          "late.FixedUpdate", "b.Update", "late.Update"}},
        {"a new object waits for the frame pass",
         none,
         [](Scene& s, GameObject*, GameObject*, GameObject*) {
             s.CreateObject("new")->AddComponent<Actor>();
         },
         {"early.FixedUpdate", "b.FixedUpdate", "new.Awake", "new.OnEnable", "late.FixedUpdate",
          "early.Update", "b.Update", "late.Update", "new.Start", "new.Update"}},
        {"an object destroyed at once that activates and creates others as it goes",
         [](Scene&, GameObject*, GameObject*, GameObject* late) { late->SetActive(false); },
         [](Scene& s, GameObject* early, GameObject*, GameObject* late) {
             early->GetComponent<Actor>()->onDisable = [&s, late] {
                 late->SetActive(true);
                 s.CreateObject("new")->AddComponent<Actor>();
             };
             s.DestroyImmediate(early);
         },
         {"early.FixedUpdate", "b.FixedUpdate", "early.OnDisable", "late.OnEnable", "new.Awake",
          "new.OnEnable", "early.OnDestroy", "late.FixedUpdate", "b.Update", "late.Update",
          "new.Start", "new.Update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        Runtime local;
        Scene& s = local.scene();
        GameObject* early = s.CreateObject("early");
        early->AddComponent<Actor>();
        GameObject* b = s.CreateObject("b");
        b->AddComponent<Actor>();
        GameObject* late = s.CreateObject("late");
        late->AddComponent<Actor>();
        local.Frame(0.02);  // everyone has started
        c.setUp(s, early, b, late);
        b->GetComponent<Actor>()->onFixed = [&] { c.change(s, early, b, late); };
        calls.clear();
        local.Frame(0.02);
        EXPECT_EQ(calls, c.expected);
        // The frame after: exactly the components that are still active and enabled.
        std::vector<std::string> fixed, frame;
        for (const char* name : {"early", "b", "late", "new"}) {
            GameObject* go = s.Find(name);
            if (!go || !go->GetComponent<Actor>()->isActiveAndEnabled()) continue;
            fixed.push_back(std::string(name) + ".FixedUpdate");
            frame.push_back(std::string(name) + ".Update");
        }
        fixed.insert(fixed.end(), frame.begin(), frame.end());
        calls.clear();
        local.Frame(0.02);
        EXPECT_EQ(calls, fixed);
    }
}

TEST_F(ScenePassTest, APassRunInsideAnotherKeepsTheOuterPassOnItsPlace) {
    // "early" left the pass and its place is gone (the next pass compacts the list). A pass run
    // from b's FixedUpdate lets late bring early back, in front of both passes' places: the
    // inner pass goes on after late, and the outer one after b, so nobody is called twice.
    Actor* early = Make("early");
    Actor* b = Make("b");
    Actor* late = Make("late");
    Frame();
    early->gameObject()->SetActive(false);
    Frame();
    late->onFixed = [&] { early->gameObject()->SetActive(true); };
    b->onFixed = [&] { rt.scene().RunFixedUpdate(); };
    calls.clear();
    Frame();
    const std::vector<std::string> expected = {
        "b.FixedUpdate",    "b.FixedUpdate", "late.FixedUpdate", "early.OnEnable",
        "late.FixedUpdate", "early.Update",  "b.Update",         "late.Update"};
    EXPECT_EQ(calls, expected);
}

// Scene objects and components: callbacks, activation, lookups, copies and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// Set for the length of a SceneTest body and null otherwise, so callbacks that arrive after
// TearDown are dropped.
std::vector<std::string>* g_calls = nullptr;

/// Records its callbacks as "<object>.<callback>".
class Recorder : public Component {
    BS_COMPONENT(Recorder)
public:
    // Recorder has no field list, so a copy carries this through the class's implicit copy
    // constructor.
    int configured = 0;  ///< stands for a field set in a template
    // The name is read at the moment of the call. An entry like "Ball(Clone).Awake" thus also
    // proves that the object was renamed before it woke.
    void Note(const char* what) {
        if (g_calls) g_calls->push_back(gameObject()->name + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    // Declared before rt, so it outlives the runtime, whose destruction can still run callbacks.
    std::vector<std::string> calls;
    Runtime rt;
};

}  // namespace

TEST_F(SceneTest, CallbacksInOrderAndStartBeforeFirstFixedUpdate) {
    GameObject* go = rt.scene().CreateObject("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    calls.clear();
    rt.Advance(2);  // two frames of 1/60 s: the first fixed step falls in the second frame
    // The first frame reaches 0.0167 s, short of a 0.02 s step, so Start comes with the frame
    // pass. The second reaches 0.0333 s and runs one fixed step ahead of its Update.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.Start", "a.Update", "a.FixedUpdate", "a.Update"}));
}

TEST_F(SceneTest, InactiveObjectsGetNoCallbacksUntilActivated) {
    GameObject* parent = rt.scene().CreateObject("p");
    GameObject* child = rt.scene().CreateObject("c", &parent->transform());
    parent->SetActive(false);
    // Joining under an inactive parent holds back Awake as well as OnEnable; both are delivered
    // when the parent is first shown.
    child->AddComponent<Recorder>();
    rt.Advance(3);
    EXPECT_TRUE(calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    calls.clear();
    child->SetActive(false);
    parent->SetActive(false);  // the child is already inactive: no second OnDisable
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
}

// Destroy marks the object at once, which already hides it from Find, while references stay valid
// until the frame ends. Its children go with it, callbacks included.
TEST_F(SceneTest, DestructionIsDeferredToTheEndOfTheFrameAndRefsTurnEmpty) {
    GameObject* go = rt.scene().CreateObject("a");
    rt.scene().CreateObject("child", &go->transform())->AddComponent<Recorder>();
    Ref<GameObject> ref(go);
    Destroy(go);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_EQ(rt.scene().Find("a"), nullptr);
    rt.Advance(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(calls.back(), "child.OnDestroy");
    EXPECT_EQ(rt.scene().objectCount(), 0u);
}

TEST_F(SceneTest, DestroyAfterDelayRunsOnGameTime) {
    GameObject* go = rt.scene().CreateObject("a");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    Time::SetTimeScale(0);
    rt.Advance(60);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1);
    rt.Advance(29);
    EXPECT_TRUE(ref);
    rt.Advance(1);
    EXPECT_FALSE(ref);
}

TEST_F(SceneTest, CopiesCarryComponentsFieldsAndTheCloneSuffix) {
    // Built outside any scene, which is what makes it a template: adding components to it runs no
    // callbacks.
    auto tmpl = std::make_unique<GameObject>("Ball");
    tmpl->tag = "Ball";
    tmpl->layer = 9;
    tmpl->transform().SetLocalScale({0.2f, 0.2f});
    tmpl->AddComponent<Recorder>()->configured = 7;
    auto glow = std::make_unique<GameObject>("Glow");
    glow->SetActive(false);
    glow->AddComponent<Recorder>();
    // Ownership moves to the template here, so glow is empty from now on and the child is reached
    // through FindChild.
    tmpl->AddTemplateChild(std::move(glow));
    EXPECT_TRUE(calls.empty());  // templates get no callbacks

    GameObject* parent = rt.scene().CreateObject("Pool");
    parent->transform().SetPosition({3, 4});
    GameObject* copy = rt.scene().Instantiate(tmpl.get(), &parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Ball(Clone)");
    EXPECT_EQ(copy->tag, "Ball");
    EXPECT_EQ(copy->layer, 9);
    EXPECT_EQ(copy->GetComponent<Recorder>()->configured, 7);
    // The template's local position is (0, 0), so under a parent at (3, 4) the copy lands exactly
    // on the parent.
    EXPECT_EQ(copy->transform().position(), (Vector2{3, 4}));  // local values kept under the parent
    // Glow is copied inactive, as in the template, and so is absent from the list until it is
    // activated below.
    EXPECT_EQ(calls, (std::vector<std::string>{"Ball(Clone).Awake", "Ball(Clone).OnEnable"}));
    GameObject* glowCopy = copy->FindChild("Glow");  // children keep their names
    ASSERT_NE(glowCopy, nullptr);
    EXPECT_FALSE(glowCopy->activeSelf());
    calls.clear();
    glowCopy->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"Glow.Awake", "Glow.OnEnable"}));
    // Waking the copy must leave the template's own component untouched, or later copies would
    // start from a used one.
    EXPECT_EQ(tmpl->FindChild("Glow")->GetComponent<Recorder>()->awoken(), false);
}

TEST_F(SceneTest, LookupsSeeActiveObjectsOnly) {
    GameObject* a = rt.scene().CreateObject("Wall");
    a->tag = "FailLine";
    GameObject* hidden = rt.scene().CreateObject("Hidden");
    // Deep is active itself and hidden only through its parent, so the lookup below has to go by
    // the state of the whole chain.
    rt.scene().CreateObject("Deep", &hidden->transform());
    hidden->SetActive(false);
    EXPECT_EQ(rt.scene().Find("Wall"), a);
    EXPECT_EQ(rt.scene().FindWithTag("FailLine"), a);
    EXPECT_EQ(rt.scene().Find("Deep"), nullptr);
    EXPECT_NE(hidden->FindChild("Deep"), nullptr);  // a child search includes inactive objects
}

TEST_F(SceneTest, ReparentingKeepsWorldOrLocalValues) {
    GameObject* p = rt.scene().CreateObject("p");
    p->transform().SetPosition({10, 0});
    p->transform().SetLocalScale({2, 2});
    GameObject* c = rt.scene().CreateObject("c");
    c->transform().SetPosition({12, 2});
    // true keeps the world position and works out the local one: ((12 - 10) / 2, (2 - 0) / 2) =
    // (1, 1).
    c->transform().SetParent(&p->transform(), true);
    EXPECT_EQ(c->transform().position(), (Vector2{12, 2}));
    EXPECT_EQ(c->transform().localPosition(), (Vector2{1, 1}));
    GameObject* d = rt.scene().CreateObject("d");
    d->transform().SetLocalPosition({1, 0});
    // false keeps the local position, so the world position changes: 10 + 1 * 2 = 12.
    d->transform().SetParent(&p->transform(), false);
    EXPECT_EQ(d->transform().position(), (Vector2{12, 0}));
    EXPECT_EQ(p->transform().GetChild(1), &d->transform());
    d->transform().SetAsFirstSibling();
    EXPECT_EQ(p->transform().GetChild(0), &d->transform());
}

TEST_F(SceneTest, RectPositionFollowsAnchorsInTheParentRect) {
    GameObject* canvas = rt.scene().CreateObject("Canvas");
    RectData& cr = canvas->transform().MakeRect();
    cr.sizeDelta = {1080, 1920};
    GameObject* bar = rt.scene().CreateObject("TopUI", &canvas->transform());
    RectData& br = bar->transform().MakeRect();
    // The anchors span the full width at the top edge. The width is therefore the parent's 1080
    // plus a sizeDelta of 0, and the height is a span of 0 plus 160.
    br.anchorMin = {0, 1};
    br.anchorMax = {1, 1};
    br.pivot = {0.5f, 1};
    br.sizeDelta = {0, 160};
    EXPECT_EQ(bar->transform().RectSize(), (Vector2{1080, 160}));
    // The bar's top-centre pivot sits on the canvas's top edge, half of 1920 above its centre.
    EXPECT_EQ(bar->transform().localPosition(), (Vector2{0, 960}));
    // Changed through the reference obtained earlier, with no layout call in between: the next
    // read must already give 2340 / 2 = 1170.
    cr.sizeDelta = {1080, 2340};  // a taller phone: the bar stays at the top edge
    EXPECT_EQ(bar->transform().localPosition(), (Vector2{0, 1170}));
}

namespace {

/// Runs what a test gives it from its OnDisable and OnDestroy, and records them too.
class Hook : public Recorder {
    BS_COMPONENT(Hook)
public:
    // Each function receives the hook it runs on, so the cases need not capture a pointer to it.
    std::function<void(Hook&)> onDisable, onDestroy;
    void OnDisable() override {
        Recorder::OnDisable();
        // The member is emptied before the call, so the function runs once even if it causes this
        // callback again. Recording comes first, which puts the hook's own entry ahead of whatever
        // the function sets off.
        if (auto fn = std::exchange(onDisable, nullptr)) fn(*this);
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        if (auto fn = std::exchange(onDestroy, nullptr)) fn(*this);
    }
};

}  // namespace

// Each case changes the tree from inside its own destruction. The expected lists fix both the
// order and the count, so a callback delivered twice or left out fails.
TEST_F(SceneTest, ObjectsMadeOrDestroyedByTheCallbacksOfADestructionAreHandledOnce) {
    struct Case {
        const char* what;
        /// Builds the tree under `root`, hooks a callback, and names the calls expected after
        /// the destruction of `root` (in order).
        std::vector<std::string> (*build)(Scene& scene, GameObject* root);
    };
    const Case cases[] = {
        {"OnDestroy makes a child of its own dying object",
         [](Scene& scene, GameObject* root) {
             // scene is a reference parameter, so the capture refers to the Scene itself and stays
             // valid after build has returned.
             root->AddComponent<Hook>()->onDestroy = [&scene](Hook& h) {
                 scene.CreateObject("made", &h.transform())->AddComponent<Recorder>();
             };
             // The late child gets a full life: it wakes and is enabled, then is disabled and
             // destroyed in the same destruction, although its parent's OnDestroy has already run.
             return std::vector<std::string>{"root.OnDisable", "root.OnDestroy", "made.Awake",
                                             "made.OnEnable",  "made.OnDisable", "made.OnDestroy"};
         }},
        {"OnDisable adds a component to its dying object",
         [](Scene&, GameObject* root) {
             root->AddComponent<Hook>()->onDisable = [](Hook& h) {
                 h.gameObject()->AddComponent<Recorder>();
             };
             // Hook and Recorder sit on one object, so both record as "root". The first OnDisable
             // is the hook's; Awake, OnEnable and the second OnDisable belong to the added
             // component, and then both get OnDestroy.
             return std::vector<std::string>{"root.OnDisable", "root.Awake",     "root.OnEnable",
                                             "root.OnDisable", "root.OnDestroy", "root.OnDestroy"};
         }},
        {"OnDisable destroys a sibling at once while their parent is destroyed",
         [](Scene& scene, GameObject* root) {
             GameObject* a = scene.CreateObject("a", &root->transform());
             GameObject* b = scene.CreateObject("b", &root->transform());
             b->AddComponent<Recorder>();
             // b is destroyed twice over, by this call and as part of root's tree, yet it appears
             // once for OnDisable and once for OnDestroy.
             a->AddComponent<Hook>()->onDisable = [&scene, b](Hook&) { scene.DestroyImmediate(b); };
             return std::vector<std::string>{"a.OnDisable", "b.OnDisable", "a.OnDestroy",
                                             "b.OnDestroy"};
         }},
        {"OnDestroy destroys the parent of the dying tree at once",
         [](Scene& scene, GameObject* root) {
             GameObject* child = scene.CreateObject("child", &root->transform());
             child->AddComponent<Hook>()->onDestroy = [&scene, root](Hook&) {
                 // The parent is the "top" object made in the loop below. It and root carry no
                 // recorder, so the child's two entries are all that is expected.
                 scene.DestroyImmediate(root->parentObject());
             };
             return std::vector<std::string>{"child.OnDisable", "child.OnDestroy"};
         }},
        {"OnDestroy moves its object out of the dying tree",
         [](Scene&, GameObject* root) {
             GameObject* child = root->scene()->CreateObject("child", &root->transform());
             child->AddComponent<Hook>()->onDestroy = [](Hook& h) {
                 h.transform().SetParent(nullptr);  // refused: it goes with its tree
             };
             return std::vector<std::string>{"child.OnDisable", "child.OnDestroy"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // The tree to destroy has a parent, for the case that destroys it.
        GameObject* top = rt.scene().CreateObject("top");
        GameObject* root = rt.scene().CreateObject("root", &top->transform());
        const std::vector<std::string> expected = c.build(rt.scene(), root);
        // Building the tree recorded Awake and OnEnable calls; these are dropped so that what
        // remains comes from the destruction.
        calls.clear();
        // One case destroys top during the call below, and a plain pointer would then dangle. The
        // reference can be asked afterwards.
        Ref<GameObject> topRef(top);
        rt.scene().DestroyImmediate(root);
        EXPECT_EQ(calls, expected);
        rt.scene().DestroyImmediate(topRef.get());
        // The cases share one scene, so each must leave it empty before the next begins.
        EXPECT_EQ(rt.scene().objectCount(), 0u);
        EXPECT_TRUE(rt.scene().roots().empty());
        rt.Advance(2);  // nothing of the tree is left in the lists of the frame
    }
}

TEST_F(SceneTest, SceneDestructionDeliversToWhatItsCallbacksMake) {
    Ref<GameObject> made;
    {
        // The end of this block destroys the runtime, and that teardown is what sets the hooks
        // off. One hook destroys root at once, and root's hook then makes a new object under it.
        Runtime local;
        GameObject* root = local.scene().CreateObject("root");
        root->AddComponent<Hook>()->onDestroy = [&](Hook& h) {
            made = local.scene().CreateObject("made", &h.transform());
            made->AddComponent<Recorder>();
        };
        local.scene().CreateObject("other")->AddComponent<Hook>()->onDisable = [&](Hook&) {
            local.scene().DestroyImmediate(local.scene().Find("root"));
        };
        // Dropped as the last step before the teardown, so the counts below cover the teardown
        // alone.
        calls.clear();
    }
    EXPECT_FALSE(made);
    // Counts are compared rather than a full list, which leaves the order of destruction between
    // the two root objects open.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "made.OnDestroy"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "root.OnDestroy"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "other.OnDestroy"), 1);
}

TEST_F(SceneTest, AComponentWhoseOnDisableDestroysItsObjectGoesOnce) {
    GameObject* go = rt.scene().CreateObject("a");
    Hook* hook = go->AddComponent<Hook>();
    hook->onDisable = [this](Hook& h) { rt.scene().DestroyImmediate(h.gameObject()); };
    Ref<GameObject> ref(go);
    // Asks for the component alone to go, at the end of the frame. Its OnDisable then destroys the
    // whole object, so the component is reached a second time while already on its way out.
    Destroy(hook);
    rt.Advance(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.OnDisable"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.OnDestroy"), 1);
    EXPECT_EQ(rt.scene().objectCount(), 0u);
}

TEST(RandomTest, IntegerRangesExcludeTheUpperBoundAndSeedsRepeat) {
    Random::Seed(42);
    std::vector<int> first;
    bool sawLow = false;
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(2, 8);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 8);
        // The range includes its lower bound: 2 has to turn up among the thousand draws from 2 to
        // 7.
        sawLow |= v == 2;
        if (i < 10) first.push_back(v);
    }
    EXPECT_TRUE(sawLow);
    // An empty range returns its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(2, 8), first[static_cast<size_t>(i)]);
    // Guid has a seed of its own, separate from the one of Random; the same seed must give the
    // same id.
    Guid::Seed(7);
    std::string g = Guid::NewGuid().ToString();
    Guid::Seed(7);
    EXPECT_EQ(Guid::NewGuid().ToString(), g);
    // 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(g.size(), 36u);
}

namespace {
class Base : public Component {
    BS_COMPONENT(Base)
};
// Declares its own BS_COMPONENT, so it can be looked up as Derived and is also found as a Base.
class Derived : public Base {
    BS_COMPONENT(Derived)
};
}  // namespace

TEST_F(SceneTest, LookupsByTypeFollowComponentsAsTheyJoinAndLeave) {
    Scene& s = rt.scene();
    Base* first = s.CreateObject("first")->AddComponent<Base>();
    EXPECT_EQ(s.FindObjectsOfType<Base>(), (std::vector<Base*>{first}));  // builds the index
    GameObject* holder = s.CreateObject("holder");
    Derived* derived = holder->AddComponent<Derived>();
    Base* inactive = s.CreateObject("inactive")->AddComponent<Base>();
    inactive->gameObject()->SetActive(false);
    // Results come in the order of joining, subclasses included, and inactive objects are left out
    // unless true is passed.
    EXPECT_EQ(s.FindObjectsOfType<Base>(), (std::vector<Base*>{first, derived}));
    EXPECT_EQ(s.FindObjectsOfType<Base>(true), (std::vector<Base*>{first, derived, inactive}));
    EXPECT_EQ(s.FindObjectsOfType<Derived>(), (std::vector<Derived*>{derived}));
    EXPECT_TRUE(s.Is<Base>(derived));
    EXPECT_FALSE(s.Is<Derived>(first));
    EXPECT_FALSE(s.Is<Recorder>(first));
    // A component that joins later goes after the others; one destroyed is gone at once.
    Recorder* rec = holder->AddComponent<Recorder>();
    EXPECT_TRUE(s.Is<Recorder>(rec));
    // Read before the removal below, which has to change it. Anyone who keeps a lookup's result
    // can compare versions to notice that it is out of date.
    const uint64_t before = s.TypeVersion<Base>();
    s.DestroyImmediate(s.Find("first"));
    EXPECT_NE(s.TypeVersion<Base>(), before);
    EXPECT_EQ(s.FindObjectOfType<Base>(), derived);
    // Held as a Base pointer but made as a Derived, so it has to enter the index of the base type
    // through its real class.
    Base* late = s.CreateObject("late")->AddComponent<Derived>();
    rt.Frame(0.02);  // compacts the indexes
    // Compacting removes the place of the destroyed "first" and must keep the others in their
    // order.
    EXPECT_EQ(s.FindObjectsOfType<Base>(true), (std::vector<Base*>{derived, inactive, late}));
    // An object copied from a template joins with its components.
    GameObject* copy = s.Instantiate(holder);
    // holder is a live object used as the template. Its copy joined last, so its Derived comes
    // after the one on "late".
    EXPECT_EQ(s.FindObjectsOfType<Derived>().back(), copy->GetComponent<Derived>());
    EXPECT_EQ(FirstComponentOfType<Recorder>(copy), copy->GetComponent<Recorder>());
}

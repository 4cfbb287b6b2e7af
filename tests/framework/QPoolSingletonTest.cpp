// Object pools in a live scene: the first copy, growth to the limit and take-back of the
// oldest object past it, returns, missing pools, replacement and the automatic return.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "framework/pool/PoolGoAutoHide.h"
#include "framework/pool/PoolName.h"
#include "framework/pool/QPoolSingleton.h"

using namespace engine;

namespace {

class QPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::Seed(7);
        pools = QPoolSingleton::Instance();
        pools->Init();
    }

    QPoolSingleton::SpawnPool* Pool(const std::string& name) { return pools->FindPool(name); }
    std::vector<GameObject*> Spawn(const std::string& name, int n) {
        std::vector<GameObject*> out;
        for (int i = 0; i < n; ++i) out.push_back(pools->SpawnGo(name));
        return out;
    }
    static size_t ChildCount(const GameObject* go) { return go->transform().children().size(); }

    Runtime rt;
    GameObject ballTemplate{"Ball"};  ///< a template outside the scene, as a loaded prefab
    QPoolSingleton* pools = nullptr;
};

}  // namespace

TEST_F(QPoolTest, NewPoolHoldsOneInactiveUncountedCopyThatGoesOutFirst) {
    pools->AddSpawnPool("BallPool", 150, &ballTemplate);
    QPoolSingleton::SpawnPool* pool = Pool("BallPool");
    ASSERT_NE(pool, nullptr);
    GameObject* container = pool->gameObject();
    EXPECT_EQ(container->name, "BallPoolPool");
    EXPECT_EQ(container->parentObject(), pools->gameObject());
    EXPECT_EQ(pools->GetPreObj("BallPool"), &ballTemplate);

    ASSERT_EQ(pool->FalseList().size(), 1u);
    GameObject* first = pool->FalseList()[0];
    EXPECT_EQ(first->name, "Ball(Clone)");
    EXPECT_EQ(first->parentObject(), container);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(pool->nowCount(), 0);
    EXPECT_TRUE(pools->GetAllGo("BallPool").empty());

    EXPECT_EQ(pools->SpawnGo("BallPool"), first);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(pool->nowCount(), 0);
    EXPECT_EQ(ChildCount(container), 1u);
    EXPECT_EQ(pools->GetPoolActiveCount("BallPool"), 1);
    EXPECT_EQ(pool->FalseCount(), 0);
}

TEST_F(QPoolTest, LimitZeroLetsTwoOutThenTakesBackTheFirst) {
    pools->AddSpawnPool("Tiny", 0, &ballTemplate);
    auto out = Spawn("Tiny", 3);
    EXPECT_NE(out[0], out[1]);
    EXPECT_EQ(out[2], out[0]);
    EXPECT_EQ(ChildCount(Pool("Tiny")->gameObject()), 2u);
    EXPECT_EQ(pools->GetPoolActiveCount("Tiny"), 2);
    // The taken-back object is the youngest now; the other is next in line.
    EXPECT_EQ(Pool("Tiny")->AgeOf(out[0]), 0);
    EXPECT_EQ(pools->SpawnGo("Tiny"), out[1]);
}

TEST_F(QPoolTest, LimitOneHundredFiftyHoldsOneHundredFiftyTwo) {
    pools->AddSpawnPool("BallPool", 150, &ballTemplate);
    auto out = Spawn("BallPool", 152);
    EXPECT_EQ(std::set<GameObject*>(out.begin(), out.end()).size(), 152u);
    EXPECT_EQ(Pool("BallPool")->nowCount(), 151);

    // Past the limit the pool takes back, oldest first, and makes nothing new.
    EXPECT_EQ(pools->SpawnGo("BallPool"), out[0]);
    EXPECT_EQ(pools->SpawnGo("BallPool"), out[1]);
    EXPECT_EQ(ChildCount(Pool("BallPool")->gameObject()), 152u);
    EXPECT_EQ(pools->GetPoolActiveCount("BallPool"), 152);
    EXPECT_EQ(pools->GetAllGo("BallPool"), out);  // each once, in first hand-out order
}

TEST_F(QPoolTest, ReturnedObjectsAreLentAgainBeforeNewCopies) {
    pools->AddSpawnPool("BallPool", 150, &ballTemplate);
    auto out = Spawn("BallPool", 5);
    const int made = Pool("BallPool")->nowCount();
    pools->DisSpawnGo("BallPool", out[1]);
    pools->DisSpawnGo("BallPool", out[3]);
    pools->DisSpawnGo("BallPool", out[3]);  // already in: nothing happens
    EXPECT_FALSE(out[1]->activeSelf());
    EXPECT_EQ(Pool("BallPool")->FalseCount(), 2);
    EXPECT_EQ(pools->GetPoolActiveCount("BallPool"), 3);
    EXPECT_EQ(Pool("BallPool")->AgeOf(out[1]), -1);

    GameObject* again = pools->SpawnGo("BallPool");
    EXPECT_TRUE(again == out[1] || again == out[3]);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(Pool("BallPool")->nowCount(), made);

    // An object that was never lent by this pool is not taken in.
    GameObject* stranger = rt.scene().CreateObject("stranger");
    pools->DisSpawnGo("BallPool", stranger);
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_EQ(Pool("BallPool")->FalseCount(), 1);
}

TEST_F(QPoolTest, ReturnByPoolAndReturnAll) {
    pools->AddSpawnPool("A", 10, &ballTemplate);
    pools->AddSpawnPool("B", 10, &ballTemplate);
    auto a = Spawn("A", 3);
    Spawn("B", 2);
    pools->DisSpawnGo("A");
    EXPECT_EQ(pools->GetPoolActiveCount("A"), 0);
    EXPECT_EQ(pools->GetPoolActiveCount("B"), 2);
    for (GameObject* go : a) EXPECT_FALSE(go->activeSelf());
    pools->DisSpawnGo();
    EXPECT_EQ(pools->GetPoolActiveCount("B"), 0);
    EXPECT_EQ(Pool("B")->FalseCount(), 2);
}

TEST_F(QPoolTest, MissingPoolLogsAndDoesNothing) {
    pools->AddSpawnPool("BallPool", 10, &ballTemplate);
    GameObject* ball = pools->SpawnGo("BallPool");
    const std::string message = "没有叫:Nope的对象";
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"SpawnGo", [&] { EXPECT_EQ(pools->SpawnGo("Nope"), nullptr); }},
        {"SpawnGo(go)", [&] { pools->SpawnGo("Nope", ball); }},
        {"DisSpawnGo(go)", [&] { pools->DisSpawnGo("Nope", ball); }},
        {"DisSpawnGo(name)", [&] { pools->DisSpawnGo("Nope"); }},
        {"GetPoolActiveCount", [&] { EXPECT_EQ(pools->GetPoolActiveCount("Nope"), -1); }},
        {"GetAllGo", [&] { EXPECT_TRUE(pools->GetAllGo("Nope").empty()); }},
    };
    for (const Case& c : cases) {
        LogCapture log;
        c.call();
        EXPECT_EQ(log.Count(LogLevel::Error, message), 1) << c.what;
        EXPECT_EQ(log.records().size(), 1u) << c.what;
    }
    EXPECT_TRUE(ball->activeSelf());
    LogCapture log;
    EXPECT_EQ(pools->GetPreObj("Nope"), nullptr);
    EXPECT_TRUE(log.records().empty());
}

TEST_F(QPoolTest, SameNameReplacesTheFirstPool) {
    GameObject other("Other");
    pools->AddSpawnPool("BallPool", 10, &ballTemplate);
    QPoolSingleton::SpawnPool* oldPool = Pool("BallPool");
    GameObject* oldBall = pools->SpawnGo("BallPool");
    pools->AddSpawnPool("BallPool", 10, &other);
    EXPECT_NE(Pool("BallPool"), oldPool);
    EXPECT_TRUE(oldPool->IsAlive());  // its container stays in the scene
    EXPECT_EQ(pools->GetPreObj("BallPool"), &other);

    pools->DisSpawnGo("BallPool");
    EXPECT_TRUE(oldBall->activeSelf());  // not reached through the manager any more
    EXPECT_EQ(pools->SpawnGo("BallPool")->name, "Other(Clone)");
}

TEST_F(QPoolTest, ContainerGoesUnderTheGivenParent) {
    GameObject* holder = rt.scene().CreateObject("BallTf");
    pools->AddSpawnPool("BallPool", 10, &ballTemplate, &holder->transform());
    EXPECT_EQ(Pool("BallPool")->gameObject()->parentObject(), holder);
    EXPECT_EQ(pools->SpawnGo("BallPool")->parentObject(), Pool("BallPool")->gameObject());
}

TEST_F(QPoolTest, MarkingAGivenObjectOutDoesNotChooseOne) {
    pools->AddSpawnPool("BallPool", 10, &ballTemplate);
    GameObject* ready = Pool("BallPool")->FalseList()[0];
    pools->SpawnGo("BallPool", ready);
    EXPECT_TRUE(ready->activeSelf());
    EXPECT_EQ(pools->GetPoolActiveCount("BallPool"), 1);
    EXPECT_TRUE(pools->GetAllGo("BallPool").empty());  // only SpawnGo records hand-outs
}

TEST_F(QPoolTest, DestroyedObjectIsNeverLentAgain) {
    pools->AddSpawnPool("BallPool", 0, &ballTemplate);
    auto out = Spawn("BallPool", 2);
    rt.scene().Destroy(out[0]);
    rt.Advance(1);
    EXPECT_EQ(pools->GetPoolActiveCount("BallPool"), 1);
    EXPECT_EQ(pools->SpawnGo("BallPool"), out[1]);  // the oldest live one
    EXPECT_EQ(pools->GetAllGo("BallPool"), (std::vector<GameObject*>{out[1]}));
}

TEST_F(QPoolTest, AutoReturnAfterItsDelayOnGameTime) {
    pools->AddSpawnPool("Fx", 10, &ballTemplate, true, 1.0f);
    EXPECT_TRUE(Pool("Fx")->isAutoHide());
    GameObject* fx = pools->SpawnGo("Fx");
    ASSERT_NE(fx->GetComponent<PoolGoAutoHide>(), nullptr);
    EXPECT_EQ(fx->GetComponent<PoolGoAutoHide>()->goName(), "Fx");

    rt.Advance(30);
    Time::SetTimeScale(0);  // the delay stands still while paused
    rt.Advance(120);
    EXPECT_TRUE(fx->activeSelf());
    Time::SetTimeScale(1);
    rt.Advance(24);  // 0.9 s of game time so far
    EXPECT_TRUE(fx->activeSelf());
    rt.Advance(12);
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(pools->GetPoolActiveCount("Fx"), 0);
}

TEST_F(QPoolTest, EarlyReturnCancelsAndNewHandOutRestartsTheDelay) {
    pools->AddSpawnPool("Fx", 0, &ballTemplate, true, 1.0f);
    GameObject* a = pools->SpawnGo("Fx");
    rt.Advance(30);              // t = 0.5
    pools->DisSpawnGo("Fx", a);  // early: the pending return is cancelled
    EXPECT_FALSE(a->GetComponent<PoolGoAutoHide>()->IsInvoking("HideMySelf"));
    EXPECT_EQ(pools->SpawnGo("Fx"), a);  // out again at 0.5, due at 1.5
    GameObject* b = pools->SpawnGo("Fx");
    rt.Advance(42);  // t = 1.2
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());

    EXPECT_EQ(pools->SpawnGo("Fx"), a);  // taken back at the limit at 1.2: due at 2.2
    rt.Advance(12);                      // t = 1.4
    EXPECT_TRUE(a->activeSelf());
    rt.Advance(12);  // t = 1.6: b's return, due at 1.5, came
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(a->activeSelf());
    rt.Advance(42);  // t = 2.3
    EXPECT_FALSE(a->activeSelf());
}

namespace {

/// On a pooled template: calls back into the pool from the copy's OnEnable or OnDisable,
/// as a ball or an effect may.
class PoolCaller : public Component {
    BS_COMPONENT(PoolCaller)
public:
    std::function<void(GameObject*)> onEnable, onDisable;
    void OnEnable() override {
        if (onEnable) onEnable(gameObject());
    }
    void OnDisable() override {
        if (onDisable) onDisable(gameObject());
    }
};

/// Every object the pool says is out is active and every one it holds is not.
void ExpectRecordsTrue(QPoolSingleton::SpawnPool* pool) {
    for (GameObject* go : pool->TrueList()) EXPECT_TRUE(go->activeSelf()) << "out but hidden";
    for (GameObject* go : pool->FalseList()) EXPECT_FALSE(go->activeSelf()) << "held but shown";
    for (GameObject* go : pool->TrueList()) EXPECT_GE(pool->AgeOf(go), 0);
}

}  // namespace

TEST_F(QPoolTest, CallsBackIntoThePoolFromAPooledObjectKeepItsRecordsTrue) {
    auto* caller = ballTemplate.AddComponent<PoolCaller>();
    // Returns itself from its own OnEnable, once per object, while it is being lent: the
    // ready copy, a new copy, and a returned one lent again.
    std::set<GameObject*> returned;
    caller->onEnable = [this, &returned](GameObject* self) {
        if (returned.insert(self).second) pools->DisSpawnGo("BallPool", self);
    };
    pools->AddSpawnPool("BallPool", 10, &ballTemplate);
    QPoolSingleton::SpawnPool* pool = Pool("BallPool");
    returned.clear();  // the copy made at the start was shown once already
    GameObject* ready = pool->FalseList()[0];
    EXPECT_EQ(pools->SpawnGo("BallPool"), ready);
    EXPECT_FALSE(ready->activeSelf());
    EXPECT_EQ(pool->TrueCount(), 0);
    ExpectRecordsTrue(pool);
    GameObject* kept = pools->SpawnGo("BallPool");  // the ready one again: no second return
    EXPECT_EQ(kept, ready);
    GameObject* fresh = pools->SpawnGo("BallPool");  // a new copy, returned from its OnEnable
    EXPECT_NE(fresh, ready);
    EXPECT_FALSE(fresh->activeSelf());
    EXPECT_EQ(pool->TrueList(), (std::vector<GameObject*>{ready}));
    ExpectRecordsTrue(pool);

    // Borrows a second one from its OnEnable, and another from its OnDisable while the whole
    // pool is returned.
    pools->DisSpawnGo("BallPool");
    for (GameObject* go : pool->FalseList()) {
        auto* c = go->GetComponent<PoolCaller>();
        c->onEnable = [this, c](GameObject*) {
            c->onEnable = nullptr;
            pools->SpawnGo("BallPool");
        };
        c->onDisable = [this, c](GameObject*) {
            c->onDisable = nullptr;
            pools->SpawnGo("BallPool");
        };
    }
    pools->SpawnGo("BallPool");
    EXPECT_EQ(pool->TrueCount(), 2);
    ExpectRecordsTrue(pool);
    pools->DisSpawnGo("BallPool");
    ExpectRecordsTrue(pool);
}

TEST_F(QPoolTest, ThePoolNamedByBlackImageIsAPoolOfItsOwnBesideTheBalls) {
    // The framework's one named pool: made and found by the constant, it is the pool a
    // caller writing the literal name reaches, and the ball pool's objects stay apart.
    GameObject imageTemplate{"Image"};
    pools->AddSpawnPool(PoolName::BlackImage, 10, &imageTemplate);
    pools->AddSpawnPool("BallPool", 150, &ballTemplate);
    QPoolSingleton::SpawnPool* pool = Pool("BlackImage");
    ASSERT_NE(pool, nullptr);
    EXPECT_NE(pool, Pool("BallPool"));
    EXPECT_EQ(pool->gameObject()->name, "BlackImagePool");
    GameObject* image = pools->SpawnGo(PoolName::BlackImage);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name, "Image(Clone)");
    EXPECT_EQ(pools->GetPoolActiveCount("BlackImage"), 1);
    EXPECT_EQ(pools->GetPoolActiveCount("BallPool"), 0);
}

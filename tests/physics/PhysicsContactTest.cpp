// Contacts and triggers delivered after the physics step: once per touch, with the other
// object's tag, point and normal; the fail-line case Box2D does not report by itself; and
// destruction or deactivation from inside the callbacks.
#include <gtest/gtest.h>

#include "tests/physics/PhysicsTestKit.h"

using namespace engine;
using namespace physics_test;

TEST(PhysicsContactTest, BallBouncesOffBlockOnceWithTagPointAndNormal) {
    PhysicsWorld w;
    GameObject* block = w.Box("Block", {0, 2}, {1, 1}, kSurfaceLayer, "Block");
    auto* blockRec = block->AddComponent<ContactRecorder>();
    GameObject* ball = w.Ball({0, 0}, {0, 25});
    auto* ballRec = ball->AddComponent<ContactRecorder>();
    ball->AddComponent<SpeedKeeper>();

    w.Step(20);  // 0.4 s: up 1.4 units, back down again

    ASSERT_EQ(ballRec->collisions, std::vector<std::string>{"Block"});
    EXPECT_EQ(blockRec->collisions, std::vector<std::string>{"Ball"});
    EXPECT_TRUE(ballRec->started);
    const Collision& c = ballRec->details[0];
    EXPECT_EQ(c.gameObject, block);
    EXPECT_EQ(c.collider, block->GetComponent<Collider>());
    EXPECT_NEAR(c.point.y, 1.5f, 0.02f);  // the block's lower face
    EXPECT_NEAR(c.normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(c.normal.y, -1.0f, 1e-4f);  // the block's surface faces the ball
    EXPECT_NEAR(blockRec->details[0].normal.y, 1.0f, 1e-4f);
    auto* rb = ball->GetComponent<Rigidbody2D>();
    EXPECT_LT(rb->velocity().y, 0.0f);
    EXPECT_NEAR(rb->velocity().Magnitude(), 25.0f, 1e-3f);
    EXPECT_LT(ball->transform().position().y, 1.4f);  // the transform follows the body
}

TEST(PhysicsContactTest, ChildBlockOfKinematicLineIsTheOtherObject) {
    PhysicsWorld w;
    GameObject* line = w.rt.scene().CreateObject("12");
    line->transform().SetPosition({0, 2});
    GameObject* block = w.Box("Block", {0, 0}, {1, 1}, kSurfaceLayer, "Block");
    block->transform().SetParent(&line->transform(), false);
    block->transform().SetLocalPosition({1.29f, 0});
    auto* blockRec = block->AddComponent<ContactRecorder>();
    auto* lineRec = line->AddComponent<ContactRecorder>();
    w.Step();  // the block is made as a static collider first...
    auto* lineBody = line->AddComponent<Rigidbody2D>();
    lineBody->SetBodyType(RigidbodyType2D::Kinematic);
    line->AddComponent<TransformMover>()->velocity = {0, -0.3f};
    GameObject* ball = w.Ball({1.29f, 0}, {0, 25});
    auto* ballRec = ball->AddComponent<ContactRecorder>();

    w.Step(10);

    // ...and moves onto the line's body once it has one.
    EXPECT_EQ(block->GetComponent<Collider>()->attachedRigidbody(), lineBody);
    ASSERT_EQ(ballRec->details.size(), 1u);
    EXPECT_EQ(ballRec->details[0].gameObject, block);
    EXPECT_EQ(blockRec->collisions.size(), 1u);
    EXPECT_EQ(lineRec->collisions.size(), 1u);  // the body's object hears of it too
    EXPECT_NEAR(block->transform().position().y, 2.0f - 0.3f * 0.2f, 1e-4f);
    EXPECT_NEAR(lineBody->position().y, 2.0f - 0.3f * 0.2f, 1e-4f);
}

// The fail line is a static trigger; blocks come down through the transform of their line.
// Box2D reports no contact between two non-dynamic bodies, so this is the module's own test.
struct FailLineCase {
    const char* name;
    bool lineBody;   ///< the line container has a kinematic Rigidbody2D
    bool blockBody;  ///< each block has its own kinematic Rigidbody2D
};

class PhysicsFailLineTest : public ::testing::TestWithParam<FailLineCase> {};

TEST_P(PhysicsFailLineTest, DescendingBlockIsReportedOncePerEntry) {
    const FailLineCase& tc = GetParam();
    PhysicsWorld w;
    GameObject* fail = w.Box("FailLine", {0, -7}, {9, 0.1f}, 0, "FailLine", true);
    auto* failRec = fail->AddComponent<ContactRecorder>();
    w.Walls();
    GameObject* line = w.rt.scene().CreateObject("5");
    line->transform().SetPosition({-3.92f, -5.5f});
    if (tc.lineBody) line->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    auto* mover = line->AddComponent<TransformMover>();
    mover->velocity = {0, -3.0f};
    std::vector<ContactRecorder*> blocks;
    for (int i = 0; i < 2; ++i) {
        GameObject* b = w.Box("Block", {0, 0}, {1, 1}, kSurfaceLayer, "Block");
        b->transform().SetParent(&line->transform(), false);
        b->transform().SetLocalPosition({0.06f + static_cast<float>(i) * 1.29f, 0});
        if (tc.blockBody) b->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        blocks.push_back(b->AddComponent<ContactRecorder>());
    }

    w.Step(50);  // 1 s down: from -5.5 to -8.5, across the line at -7
    for (auto* b : blocks) EXPECT_EQ(b->triggers, std::vector<std::string>{"FailLine"});
    EXPECT_EQ(failRec->triggers, (std::vector<std::string>{"Block", "Block"}));

    mover->velocity = {0, 0};  // resting across the line: nothing new
    line->transform().SetPosition({-3.92f, -7.0f});
    w.Step(10);
    for (auto* b : blocks) EXPECT_EQ(b->triggers.size(), 2u) << "re-entered once";
    w.Step(10);
    for (auto* b : blocks) EXPECT_EQ(b->triggers.size(), 2u);

    line->transform().SetPosition({-3.92f, -3.0f});  // away and back again
    w.Step(2);
    line->transform().SetPosition({-3.92f, -7.0f});
    w.Step(2);
    for (auto* b : blocks) EXPECT_EQ(b->triggers.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Physics, PhysicsFailLineTest,
                         ::testing::Values(FailLineCase{"KinematicLine", true, false},
                                           FailLineCase{"KinematicBlocks", false, true},
                                           FailLineCase{"StaticMovedByTransform", false, false}),
                         [](const auto& failLine) { return std::string(failLine.param.name); });

TEST(PhysicsContactTest, BallThroughStaticTriggerIsReportedOnceOnBothSides) {
    PhysicsWorld w;
    GameObject* border = w.Box("RecycleBorder", {0, -2}, {9, 0.2f}, 0, "RecycleBorder", true);
    auto* borderRec = border->AddComponent<ContactRecorder>();
    GameObject* ball = w.Ball({0, 0}, {0, -25});
    auto* ballRec = ball->AddComponent<ContactRecorder>();
    w.Step(20);
    EXPECT_EQ(ballRec->triggers, std::vector<std::string>{"RecycleBorder"});
    EXPECT_EQ(borderRec->triggers, std::vector<std::string>{"Ball"});
    EXPECT_TRUE(ballRec->collisions.empty());
    EXPECT_LT(ball->transform().position().y, -2.5f);  // a trigger does not stop it
}

TEST(PhysicsContactTest, DestroyAndDeactivateInsideCallbacksIsSafe) {
    PhysicsWorld w;
    // Two balls reach the same block in the same step; the first one to hear of it destroys
    // the block at once, so the block and the second contact hear nothing more.
    GameObject* block = w.Box("Block", {0, 1}, {3, 1}, 0, "Block");
    int blockHeard = 0;
    block->AddComponent<ContactRecorder>()->onCollision = [&](const Collision&) { ++blockHeard; };
    GameObject* a = w.Ball({-1, 0}, {0, 25});
    GameObject* b = w.Ball({1, 0}, {0, 25});
    int destroyed = 0;
    for (GameObject* ball : {a, b}) {
        ball->AddComponent<ContactRecorder>()->onCollision = [&, ball](const Collision& c) {
            if (c.gameObject->CompareTag("Block")) {
                ++destroyed;
                w.rt.scene().DestroyImmediate(c.gameObject);
            }
            ball->SetActive(false);  // back to the pool
        };
    }
    w.Step(10);
    EXPECT_EQ(destroyed, 1);
    EXPECT_LE(blockHeard, 1);  // before the ball's handler destroyed it, if it came first
    EXPECT_FALSE(a->activeSelf() && b->activeSelf());
    EXPECT_EQ(w.rt.scene().Find("Block"), nullptr);

    // Each side of a contact Destroys the other (deferred): whichever hears first, the other
    // side is then skipped.
    GameObject* wall = w.Box("Wall", {0, 3}, {9, 0.5f}, 0, "Wall");
    GameObject* c = w.Ball({0, 2}, {0, 25});
    c->name = "Third";
    int heard = 0;
    auto destroyOther = [&](const Collision& col) {
        ++heard;
        w.rt.scene().Destroy(col.gameObject);
    };
    wall->AddComponent<ContactRecorder>()->onCollision = destroyOther;
    c->AddComponent<ContactRecorder>()->onCollision = destroyOther;
    w.Step(5);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ((w.rt.scene().Find("Wall") == nullptr) + (w.rt.scene().Find("Third") == nullptr), 1);
}

TEST(PhysicsContactTest, BallsOnAnIgnoredLayerPairPassThroughEachOther) {
    for (bool ignore : {false, true}) {
        PhysicsWorld w;
        Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer, ignore);
        GameObject* a = w.Ball({-1, 0}, {10, 0});
        GameObject* b = w.Ball({1, 0}, {-10, 0});
        auto* rec = a->AddComponent<ContactRecorder>();
        w.Step(10);  // they would meet after 0.09 s
        EXPECT_EQ(rec->collisions.size(), ignore ? 0u : 1u) << "ignore=" << ignore;
        EXPECT_EQ(a->transform().position().x > b->transform().position().x, ignore);
        EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(kBallLayer, kBallLayer), ignore);
        EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(kBallLayer, 0) == false);
    }
}

namespace {

/// Has no contact callback; notes what its neighbour had heard when its Start ran.
class StartProbe : public Component {
    BS_COMPONENT(StartProbe)
public:
    ContactRecorder* neighbour = nullptr;
    int heardAtStart = -1;
    void Start() override { heardAtStart = static_cast<int>(neighbour->collisions.size()); }
};

/// In its first FixedUpdate, gives its object a StartProbe and then a ContactRecorder: they
/// join the scene during the fixed pass, so nothing starts them before the physics step.
class ProbeAdder : public Component {
    BS_COMPONENT(ProbeAdder)
public:
    StartProbe* probe = nullptr;
    ContactRecorder* heard = nullptr;
    void FixedUpdate() override {
        if (probe) return;
        probe = gameObject()->AddComponent<StartProbe>();
        heard = gameObject()->AddComponent<ContactRecorder>();
        probe->neighbour = heard;
    }
};

}  // namespace

// Contacts go only to the components whose class has the callback, but a component still
// waiting for its Start gets it at its object's first contact, in its place among the others,
// before that frame's Update would run it.
TEST(PhysicsContactTest, FirstContactStartsEveryWaitingComponentInOrder) {
    PhysicsWorld w;
    w.Box("Block", {0, 0.3f}, {1, 0.2f}, kSurfaceLayer, "Block");
    GameObject* ball = w.Ball({0, 0}, {0, 25});  // touches the block within the first step
    auto* adder = ball->AddComponent<ProbeAdder>();
    w.Step();
    StartProbe* probe = adder->probe;
    ContactRecorder* heard = adder->heard;
    ASSERT_TRUE(probe && heard);
    ASSERT_EQ(heard->collisions, std::vector<std::string>{"Block"});
    EXPECT_EQ(probe->heardAtStart, 0);  // started by the contact, before the recorder heard it
    EXPECT_FALSE(probe->Overrides().collisionEnter);
    EXPECT_TRUE(heard->Overrides().collisionEnter);
}

// A swept ball seen through its components: it has no Box2D body, yet ray casts, point queries
// and triggers find it, its Rigidbody2D moves it as a body would be moved, it bounces off
// dynamic bodies, and it goes back to Box2D and returns, keeping its motion, whenever its
// settings stop or start making it a ball.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/KeptSpeed.h"
#include "tests/physics/PhysicsTestKit.h"

using namespace engine;
using namespace physics_test;

namespace {

constexpr int kBallMask = 1 << kBallLayer;

bool Swept(PhysicsWorld& w, GameObject* ball) {
    return w.physics.IsSwept(ball->GetComponent<Rigidbody2D>());
}

}  // namespace

TEST(SweptBallTest, HasNoBodyYetQueriesAndTriggersFindIt) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    w.Walls();
    GameObject* trigger = w.Box("Trigger", {0, -2}, {9, 0.2f}, 0, "Trigger", true);
    auto* triggerHeard = trigger->AddComponent<ContactRecorder>();
    GameObject* ball = w.Ball({0, 0}, {0, -10});
    auto* heard = ball->AddComponent<ContactRecorder>();
    auto* rb = ball->GetComponent<Rigidbody2D>();
    auto* circle = ball->GetComponent<CircleCollider2D>();
    w.Step();
    ASSERT_TRUE(Swept(w, ball));
    EXPECT_EQ(rb->body(), nullptr);
    EXPECT_EQ(w.physics.world().GetBodyCount(), 5);  // the walls and the trigger
    EXPECT_TRUE(rb->IsAwake());

    // Where it stands now, (0, -0.2): rays and points on its layer meet it, others do not.
    RaycastHit2D hit = Physics2D::Raycast({0, -3}, {0, 1}, 100, kBallMask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, circle);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.point.y, -0.3f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 2.7f, 1e-4f);
    EXPECT_EQ(Physics2D::Raycast({0, -3}, {0, 1}, 100, ~kBallMask).collider->gameObject()->name,
              "topWall");
    EXPECT_FALSE(Physics2D::Raycast({0, -0.2f}, {0, 1}, 100, kBallMask));  // from inside
    EXPECT_EQ(Physics2D::OverlapPoint({0.05f, -0.2f}), circle);
    EXPECT_TRUE(circle->OverlapPoint({0, -0.25f}));
    EXPECT_FALSE(circle->OverlapPoint({0, -0.35f}));

    // Down through the trigger, reported once on both sides, and back up through it again.
    w.Step(30);
    EXPECT_EQ(heard->triggers, std::vector<std::string>{"Trigger"});
    EXPECT_EQ(triggerHeard->triggers, std::vector<std::string>{"Ball"});
    EXPECT_TRUE(heard->collisions.empty());
    rb->SetVelocity({0, 10});
    w.Step(30);
    EXPECT_EQ(heard->triggers.size(), 2u);

    // Back in the pool it is found by nothing.
    ball->SetActive(false);
    const Vector2 at = ball->transform().position();
    EXPECT_EQ(Physics2D::OverlapPoint(at), nullptr);
    EXPECT_FALSE(Physics2D::Raycast(at - Vector2{0, 1}, {0, 1}, 2, kBallMask));
    EXPECT_FALSE(rb->IsAwake());
}

// The same pushes on a ball in the integrator and on one that Box2D moves (off).
TEST(SweptBallTest, VelocityForcesAndTurnsActAsOnABox2DBody) {
    Vector2 position[2], velocity[2];
    float rotation[2];
    for (int on = 0; on < 2; ++on) {
        SCOPED_TRACE(on ? "integrator" : "Box2D");
        PhysicsWorld w;
        w.physics.useBallIntegrator = on != 0;
        w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
        GameObject* ball = w.Ball({1, 2}, {3, 0});
        auto* rb = ball->GetComponent<Rigidbody2D>();
        rb->SetMass(2);
        w.Step();
        ASSERT_EQ(Swept(w, ball), on != 0);
        rb->AddForce({0, 4}, ForceMode2D::Impulse);  // +2 upward
        EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-6f);
        w.Step();
        rb->AddForce({-100, 0});  // -50 per second per second, for one step
        rb->SetAngularVelocity(90);
        w.Step(2);
        position[on] = ball->transform().position();
        velocity[on] = rb->velocity();
        rotation[on] = ball->transform().rotation();
        EXPECT_NEAR(velocity[on].x, 2.0f, 1e-4f);
        EXPECT_NEAR(rb->rotation(), 3.6f, 1e-3f);
        EXPECT_NEAR(rb->position().x, position[on].x, 1e-5f);
    }
    EXPECT_NEAR(position[0].x, position[1].x, 1e-5f);
    EXPECT_NEAR(position[0].y, position[1].y, 1e-5f);
    EXPECT_NEAR(velocity[0].y, velocity[1].y, 1e-5f);
    EXPECT_NEAR(rotation[0], rotation[1], 1e-4f);
}

TEST(SweptBallTest, LeavesForBox2DAndComesBackKeepingItsMotion) {
    struct Case {
        const char* what;
        std::function<void(PhysicsWorld&, GameObject*)> leave, back;
    };
    const Case cases[] = {
        {"not a bullet",
         [](PhysicsWorld&, GameObject* b) { b->GetComponent<Rigidbody2D>()->SetBullet(false); },
         [](PhysicsWorld&, GameObject* b) { b->GetComponent<Rigidbody2D>()->SetBullet(true); }},
        {"a layer that meets itself", [](PhysicsWorld&, GameObject* b) { b->layer = 0; },
         [](PhysicsWorld&, GameObject* b) { b->layer = kBallLayer; }},
        {"a trigger",
         [](PhysicsWorld&, GameObject* b) {
             b->GetComponent<CircleCollider2D>()->SetIsTrigger(true);
         },
         [](PhysicsWorld&, GameObject* b) {
             b->GetComponent<CircleCollider2D>()->SetIsTrigger(false);
         }},
        {"a second collider",
         [](PhysicsWorld&, GameObject* b) {
             b->AddComponent<BoxCollider2D>()->SetSize({0.1f, 0.1f});
         },
         [](PhysicsWorld&, GameObject* b) { b->GetComponent<BoxCollider2D>()->SetEnabled(false); }},
        {"the integrator off",
         [](PhysicsWorld& w, GameObject*) { w.physics.useBallIntegrator = false; },
         [](PhysicsWorld& w, GameObject*) { w.physics.useBallIntegrator = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
        GameObject* ball = w.Ball({0, 0}, {5, 10});
        auto* rb = ball->GetComponent<Rigidbody2D>();
        w.Step();
        ASSERT_TRUE(Swept(w, ball));
        c.leave(w, ball);
        w.Step();
        EXPECT_FALSE(Swept(w, ball));
        EXPECT_NE(rb->body(), nullptr);
        c.back(w, ball);
        w.Step();
        EXPECT_TRUE(Swept(w, ball));
        w.Step();
        // Four steps of 0.02 s at (5, 10), whoever moved it in each.
        EXPECT_NEAR(ball->transform().position().x, 0.4f, 1e-4f);
        EXPECT_NEAR(ball->transform().position().y, 0.8f, 1e-4f);
        EXPECT_NEAR(rb->velocity().y, 10.0f, 1e-4f);
    }
}

TEST(SweptBallTest, MovePositionDrivesItForOneStepAndItIsSweptAgainAfter) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    GameObject* ball = w.Ball({0, 0}, {0, 10});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    w.Step();
    rb->MovePosition({0.5f, 0.5f});
    w.Step();
    EXPECT_EQ(ball->transform().position(), (Vector2{0.5f, 0.5f}));
    EXPECT_NEAR(rb->velocity().y, 10.0f, 1e-5f);
    w.Step();
    EXPECT_TRUE(Swept(w, ball));
    EXPECT_NEAR(ball->transform().position().y, 0.7f, 1e-5f);
    // A move longer than a unit is a jump, and the step moves the ball on from there.
    rb->MovePosition({0, -2});
    w.Step();
    EXPECT_NEAR(ball->transform().position().y, -1.8f, 1e-5f);
    w.Step();
    EXPECT_TRUE(Swept(w, ball));
}

TEST(SweptBallTest, BouncesOffADynamicBodyAsOffAMovingWall) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    GameObject* box = w.Box("Crate", {2, 0}, {1, 1}, 0, "Crate");
    auto* crate = box->AddComponent<Rigidbody2D>();
    crate->SetGravityScale(0);
    crate->SetVelocity({-5, 0});
    auto* crateHeard = box->AddComponent<ContactRecorder>();
    GameObject* ball = w.Ball({0, 0}, {10, 0});
    auto* heard = ball->AddComponent<ContactRecorder>();
    w.Step(10);
    ASSERT_TRUE(Swept(w, ball));
    EXPECT_EQ(heard->collisions, std::vector<std::string>{"Crate"});
    EXPECT_EQ(crateHeard->collisions, std::vector<std::string>{"Ball"});
    // Mirrored off the crate's face with its speed, as off a block; the crate is not pushed.
    EXPECT_NEAR(ball->GetComponent<Rigidbody2D>()->velocity().x, -10.0f, 1e-3f);
    EXPECT_NEAR(crate->velocity().x, -5.0f, 1e-5f);
    EXPECT_LT(ball->transform().position().x, box->transform().position().x - 0.5f - 0.1f);
}

// Taking the Rigidbody2D off a ball (the object and its circle stay) leaves the circle as a
// static collider where the ball stood, with the integrator on and off.
TEST(SweptBallTest, ItsRigidbodyDestroyedAloneLeavesTheCircleStanding) {
    for (bool integrator : {true, false}) {
        PhysicsWorld w;
        w.physics.useBallIntegrator = integrator;
        w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
        w.Walls();
        GameObject* ball = w.Ball({0, 0}, {0, 10});
        w.Step();
        ASSERT_EQ(Swept(w, ball), integrator);
        w.rt.scene().Destroy(ball->GetComponent<Rigidbody2D>());
        w.Step(3);
        ASSERT_EQ(ball->GetComponent<Rigidbody2D>(), nullptr);
        const Vector2 at = ball->transform().position();
        EXPECT_EQ(Physics2D::OverlapPoint(at), ball->GetComponent<CircleCollider2D>())
            << integrator;
        w.Step(3);
        EXPECT_EQ(ball->transform().position(), at) << integrator;
    }
}

// A body destroyed before the balls gives its place to the last record, a ball in play: the
// integrator's order follows (the records are checked against it after every step) and every
// ball goes on flying and bouncing where it is.
TEST(SweptBallTest, ABodyDestroyedBeforeTheBallsLeavesThemInOrder) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    w.Walls();
    GameObject* crate = w.Box("Crate", {3, 3}, {0.5f, 0.5f});
    w.Step();  // the walls and the crate take the first places
    GameObject* first = w.Ball({-1, 0}, {0, 10});
    GameObject* last = w.Ball({1, 0}, {0, -10});
    w.Step();
    ASSERT_TRUE(Swept(w, first) && Swept(w, last));
    w.rt.scene().Destroy(crate);
    w.Step();
    EXPECT_EQ(w.physics.Validate(), "");
    const Vector2 lastAt = last->transform().position();
    w.Step();
    EXPECT_NEAR(last->transform().position().y, lastAt.y - 0.2f, 1e-4f);
    // Both balls bounce off the walls at their ends and come back.
    w.Step(100);
    EXPECT_EQ(w.physics.Validate(), "");
    for (GameObject* ball : {first, last}) {
        const Vector2 p = ball->transform().position();
        EXPECT_LT(std::fabs(p.y), 7.1f) << ball->transform().position().x;
    }
}

namespace {

/// Keeps a speed; turns every odd member straight up and notes whose it was.
class UpKeeper : public KeptSpeed {
public:
    float speed = 10.0f;
    std::vector<std::string> odd;
    float Speed() override { return speed; }
    void Odd(Rigidbody2D& body, Vector2& v) override {
        odd.push_back(body.gameObject()->name);
        v = {0.0f, speed};
    }
};

}  // namespace

// A kept speed holds every member's speed before the step moves it, balls in play and bodies
// not built yet alike; the odd members (exactly horizontal here) go to the keeper in the order
// of the components that registered them, not in the order of the balls.
TEST(SweptBallTest, AKeptSpeedHoldsItsMembersAndHandsOverTheOddOnesInTheirOwnersOrder) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    w.Walls();
    UpKeeper keeper;
    GameObject* a = w.Ball({-2, 0}, {3, 4});
    GameObject* b = w.Ball({0, 0}, {5, 0});
    GameObject* c = w.Ball({2, 0}, {-1, 0});
    a->name = "a";
    b->name = "b";
    c->name = "c";
    w.Step();  // all three in play
    const Component* ownerOfC = c->AddComponent<ContactRecorder>();
    const Component* ownerOfB = b->AddComponent<ContactRecorder>();
    auto* ra = a->GetComponent<Rigidbody2D>();
    ra->SetKeptSpeed(&keeper, ra);
    b->GetComponent<Rigidbody2D>()->SetKeptSpeed(&keeper, ownerOfB);
    c->GetComponent<Rigidbody2D>()->SetKeptSpeed(&keeper, ownerOfC);
    // More members, in flight in every direction: the pass gives each exactly what Vector2's
    // own Normalized() * speed gives.
    Random::Seed(5);
    std::vector<Rigidbody2D*> more;
    for (int i = 0; i < 37; ++i) {
        const float angle = Random::Range(0.0f, 360.0f);
        GameObject* go = w.Ball({Random::Range(-3.0f, 3.0f), Random::Range(-5.0f, 5.0f)},
                                Vector2{Random::Range(0.5f, 30.0f), 0}.Rotated(angle));
        more.push_back(go->GetComponent<Rigidbody2D>());
    }
    w.Step();
    std::vector<Vector2> before;
    for (Rigidbody2D* rb : more) {
        rb->SetKeptSpeed(&keeper, rb);
        before.push_back(rb->velocity());
    }
    w.Step();
    EXPECT_EQ(keeper.odd, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(ra->velocity(), Vector2(3, 4).Normalized() * 10.0f);
    for (size_t i = 0; i < more.size(); ++i)
        EXPECT_EQ(more[i]->velocity(), before[i].Normalized() * 10.0f) << i;
    EXPECT_EQ(b->GetComponent<Rigidbody2D>()->velocity(), (Vector2{0, 10}));
    EXPECT_EQ(c->GetComponent<Rigidbody2D>()->velocity(), (Vector2{0, 10}));

    // A body made this step, kept before it is built; a member let go keeps its velocity.
    keeper.odd.clear();
    keeper.speed = 20.0f;
    GameObject* d = w.Ball({1, -3}, {0, -1});
    auto* rd = d->GetComponent<Rigidbody2D>();
    rd->SetKeptSpeed(&keeper, rd);
    ra->SetKeptSpeed(nullptr, nullptr);
    w.Step();
    EXPECT_TRUE(keeper.odd.empty());
    EXPECT_EQ(rd->velocity(), (Vector2{0, -20}));
    EXPECT_NEAR(ra->velocity().Magnitude(), 10.0f, 1e-5f);
    EXPECT_NEAR(b->GetComponent<Rigidbody2D>()->velocity().y, 20.0f, 1e-5f);
    // A destroyed member leaves its keeper (the records are checked after every step).
    w.rt.scene().Destroy(b);
    w.Step(2);
    EXPECT_EQ(w.physics.Validate(), "");
    EXPECT_EQ(rd->velocity(), (Vector2{0, -20}));
}

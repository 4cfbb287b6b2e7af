// Bodies and colliders: sizes taken from the scale once, activation and pooling, moving
// bodies, time scale 0, prefab fields, and balls kept inside the game's walled field.
#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "tests/physics/PhysicsTestKit.h"

using namespace engine;
using namespace physics_test;

TEST(PhysicsColliderTest, SizeComesFromTheScaleWhenTheBodyIsMade) {
    PhysicsWorld w;
    const float stepX = 9.0f / 7.0f - 0.12f;
    GameObject* block = w.Box("Block", {0, 3}, {1, 1}, kSurfaceLayer, "Block");
    block->transform().SetLocalScale({stepX, stepX});  // set after AddComponent, as a line does
    GameObject* hex = w.rt.scene().CreateObject("Hexagon");
    hex->transform().SetPosition({3, 3});
    hex->transform().SetLocalScale({stepX, stepX});
    hex->AddComponent<PolygonCollider2D>();
    // A ray shot upward from y = 0 finds the lowest point of the shape above x. A miss returns 0,
    // far from every height expected here, so it fails the check.
    auto faceBelow = [](float x) {
        RaycastHit2D hit = Physics2D::Raycast({x, 0}, {0, 1});
        return hit ? hit.point.y : 0.0f;
    };
    const float hexHalfHeight = 0.5f * std::sqrt(3.0f) / 2.0f * stepX;
    // No step has run yet, so the query itself must have made the bodies, and with the scale set
    // after the collider was added. For the box that is 3 - 0.583, about 2.417.
    EXPECT_NEAR(faceBelow(0), 3 - stepX / 2, 1e-3f);
    EXPECT_NEAR(faceBelow(3), 3 - hexHalfHeight, 1e-3f);

    // A squeeze tween changes only the drawing.
    block->transform().SetLocalScale(Vector2{stepX, stepX} * 0.9f);
    hex->transform().SetLocalScale(Vector2{stepX, stepX} * 0.9f);
    w.Step(3);
    EXPECT_NEAR(faceBelow(0), 3 - stepX / 2, 1e-3f);
    EXPECT_NEAR(faceBelow(3), 3 - hexHalfHeight, 1e-3f);
    // An explicit size change rebuilds with the scale of creation.
    block->GetComponent<BoxCollider2D>()->SetSize({2, 2});
    // The new half height is 1 times the first scale of about 1.166, giving about 1.834. Using the
    // tweened scale would give about 1.951.
    EXPECT_NEAR(faceBelow(0), 3 - stepX, 1e-3f);
}

TEST(PhysicsColliderTest, ChildTurningWithinItsBodyIsRemadeWhereItIs) {
    PhysicsWorld w;
    GameObject* line = w.rt.scene().CreateObject("7");
    line->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    GameObject* block = w.Box("Block", {0, 3}, {1, 1});
    // The block keeps its world position under the new parent. It has no Rigidbody2D of its own,
    // so its collider belongs to the line's body.
    block->transform().SetParent(&line->transform(), true);
    w.Step();
    // The step before this has already built the shape unturned, so the new angle must reach an
    // existing fixture. The unit box's half diagonal is sqrt(0.5), which puts its lowest corner at
    // about 2.293.
    block->transform().SetLocalRotation(45);  // a hexagon block spins every frame
    w.Step();
    RaycastHit2D hit = Physics2D::Raycast({0, 0}, {0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 3 - std::sqrt(0.5f), 1e-3f);  // a corner now points down
    EXPECT_EQ(hit.collider->attachedRigidbody(), line->GetComponent<Rigidbody2D>());
}

TEST(PhysicsColliderTest, ShapesThatCannotBeMadeAreLoggedAndSkipped) {
    PhysicsWorld w;
    // The capture must be in place before the step that tries to build the shapes. The three are a
    // box without height, three points on one line and a circle of radius 0.
    LogCapture log;
    w.Box("Flat", {0, 0}, {1, 0}, 0);
    GameObject* line = w.rt.scene().CreateObject("Line");
    line->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {1, 1}, {2, 2}});
    GameObject* dot = w.rt.scene().CreateObject("Dot");
    dot->AddComponent<CircleCollider2D>()->SetRadius(0);
    w.Step();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BoxCollider2D on Flat"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "PolygonCollider2D on Line"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "CircleCollider2D on Dot"));
    // An object whose only collider fails must not leave an empty body behind.
    EXPECT_EQ(w.physics.bodyCount(), 0u);
}

TEST(PhysicsBodyTest, DeactivatedBallStopsAndComesBackAtRest) {
    PhysicsWorld w;
    GameObject* ball = w.Ball({0, 0}, {0, 10});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    auto* rec = ball->AddComponent<ContactRecorder>();
    w.Box("Wall", {0, 2}, {4, 0.5f}, 0, "Wall");
    w.Step(5);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 1e-4f);

    ball->SetActive(false);  // back to the pool, just below the wall
    // The balls' layer is not set to ignore itself in this test, so the ball has a real Box2D body
    // that can be asked.
    EXPECT_FALSE(rb->body()->IsEnabled());
    // Twenty more steps at 10 units a second would carry an active ball 4 units, well into the
    // wall whose lower face is at 1.75.
    w.Step(20);
    EXPECT_TRUE(rec->collisions.empty());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 1}), nullptr);
    // The ray ends at y = 1.5, short of the wall, so the only thing it could hit is the inactive
    // ball.
    EXPECT_FALSE(Physics2D::Raycast({0, -1}, {0, 1}, 2.5f));

    // Lent again and placed at the muzzle: at rest there, and fired by an impulse.
    ball->transform().SetPosition({1, -1});
    ball->SetActive(true);
    // The velocity must be zero as soon as the ball is active, before any step has run.
    EXPECT_EQ(rb->velocity(), Vector2::zero());
    w.Step();
    EXPECT_NEAR(ball->transform().position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(ball->transform().position().y, -1.0f, 1e-5f);
    rb->AddForce({0, 5}, ForceMode2D::Impulse);  // mass 1 whatever the radius
    EXPECT_NEAR(rb->velocity().y, 5.0f, 1e-4f);
    // The wall is 2.65 units away for the ball's edge-adjusted centre, about 27 steps at speed 5.
    // The remaining steps let it bounce away and would show a second report.
    w.Step(60);
    EXPECT_EQ(rec->collisions, std::vector<std::string>{"Wall"});
}

TEST(PhysicsBodyTest, DestroyedObjectsLeaveTheWorld) {
    PhysicsWorld w;
    GameObject* ball = w.Ball({0, 0}, {0, 1});
    GameObject* wall = w.Box("Wall", {0, 2}, {4, 0.5f});
    w.Step();
    EXPECT_EQ(w.physics.bodyCount(), 2u);
    w.rt.scene().Destroy(ball);
    // Removing only the collider leaves the wall object alive, yet its body must go, since nothing
    // else needs it.
    w.rt.scene().Destroy(wall->GetComponent<BoxCollider2D>());  // the collider alone
    w.Step();
    EXPECT_EQ(w.physics.bodyCount(), 0u);
    // Box2D's own count is compared as well, in case the module forgot a body without destroying
    // it.
    EXPECT_EQ(w.physics.world().GetBodyCount(), 0);
}

TEST(PhysicsBodyTest, KinematicBodiesFollowVelocityAndMovePosition) {
    PhysicsWorld w;
    GameObject* go = w.Box("Line", {0, 5}, {1, 1});
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetVelocity({0, -0.3f});
    w.Step(50);
    EXPECT_NEAR(go->transform().position().y, 4.7f, 1e-4f);
    rb->SetVelocity({0, 0});
    // The move and the turn are both completed by the next step. The velocity must read zero
    // afterwards, or the line would keep going past its target.
    rb->MovePosition({1, 4});
    rb->MoveRotation(30);
    w.Step();
    EXPECT_NEAR(go->transform().position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(go->transform().position().y, 4.0f, 1e-5f);
    EXPECT_NEAR(go->transform().rotation(), 30.0f, 1e-3f);
    EXPECT_EQ(rb->velocity(), Vector2::zero());
}

TEST(PhysicsBodyTest, NothingMovesAtTimeScaleZero) {
    PhysicsWorld w;
    GameObject* ball = w.Ball({0, 0}, {3, 4});
    Time::SetTimeScale(0);
    w.Step(30);
    EXPECT_EQ(ball->transform().position(), Vector2::zero());
    Time::SetTimeScale(1);
    // One second of steps gives exactly (3, 4), so the velocity survived the pause and the 30
    // paused steps were not made up later.
    w.Step(50);
    EXPECT_NEAR(ball->transform().position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(ball->transform().position().y, 4.0f, 1e-4f);
}

TEST(PhysicsBodyTest, GravityIsZeroUnlessSet) {
    PhysicsWorld w;
    GameObject* go = w.rt.scene().CreateObject("Falling");
    go->AddComponent<Rigidbody2D>();
    go->AddComponent<CircleCollider2D>();
    w.Step(50);
    EXPECT_EQ(go->transform().position(), Vector2::zero());
    Physics2D::SetGravity({0, -10});
    w.Step(50);
    // One second of falling at 10 gives about -5. The bound of -4 leaves room for the way the
    // integrator sums its steps.
    EXPECT_LT(go->transform().position().y, -4.0f);
}

// 100 balls at 25 units per second for 3000 steps (a minute of play) inside the game's walls,
// with their speed held before every step: none may leave the field.
TEST(PhysicsFieldTest, NoBallLeavesTheWalledField) {
    PhysicsWorld w;
    // Balls pass through each other, so many can share the field and only the walls turn them.
    Physics2D::IgnoreLayerCollision(kBallLayer, kBallLayer);
    w.Walls();
    Random::Seed(7);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 100; ++i) {
        float angle = static_cast<float>(Random::Range(0, 3600)) * 0.1f;
        Vector2 pos{static_cast<float>(Random::Range(-40, 41)) * 0.1f,
                    static_cast<float>(Random::Range(-65, 66)) * 0.1f};
        GameObject* ball = w.Ball(pos, Vector2{25, 0}.Rotated(angle));
        // The keeper's own default speed is used here, and the final check expects it to be 25.
        ball->AddComponent<SpeedKeeper>();
        balls.push_back(ball);
    }
    const float margin = 0.1f - 0.02f;  // a ball's centre stays a radius inside (less slop)
    // Escapes are added up over 300000 ball positions and checked once, so a failing run prints
    // one number.
    int escaped = 0;
    for (int step = 0; step < 3000; ++step) {
        w.Step();
        for (GameObject* b : balls) {
            Vector2 p = b->transform().position();
            if (p.x < -4.5f + margin || p.x > 4.5f - margin || p.y < -7.2f + margin ||
                p.y > 7.15f - margin)
                ++escaped;
        }
    }
    EXPECT_EQ(escaped, 0);
    for (GameObject* b : balls)
        EXPECT_NEAR(b->GetComponent<Rigidbody2D>()->velocity().Magnitude(), 25.0f, 0.01f);
}

TEST(PhysicsConfigTest, ComponentsReadTheirPrefabFields) {
    using nlohmann::json;
    // The components are configured without a GameObject or a world, so only the reading of fields
    // is tested. The file name is the place that error messages must give.
    auto configure = [](Component& c, const json& j) { c.Configure(ConfigFields(j, "Ball.json")); };

    auto rb = TypeRegistry::Instance().Create("Rigidbody2D");
    ASSERT_NE(rb, nullptr);
    configure(*rb, json{{"bodyType", "Kinematic"},
                        {"gravityScale", 0},
                        {"fixedRotation", true},
                        {"collisionDetection", "Continuous"},
                        {"mass", 2.5}});
    auto& body = static_cast<Rigidbody2D&>(*rb);
    EXPECT_EQ(body.bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(body.gravityScale(), 0.0f);
    EXPECT_TRUE(body.fixedRotation());
    // A collision detection of "Continuous" is what makes the body a bullet.
    EXPECT_TRUE(body.bullet());
    EXPECT_EQ(body.mass(), 2.5f);
    auto copy = body.Clone();
    EXPECT_EQ(static_cast<Rigidbody2D&>(*copy).bodyType(), RigidbodyType2D::Kinematic);

    auto circle = TypeRegistry::Instance().Create("CircleCollider2D");
    configure(*circle, json{{"radius", 0.1},
                            {"isTrigger", false},
                            {"restitutionThreshold", 0},
                            {"material", {{"bounciness", 1}, {"friction", 0}}}});
    auto& c = static_cast<CircleCollider2D&>(*circle);
    EXPECT_FLOAT_EQ(c.radius(), 0.1f);
    EXPECT_EQ(c.material().bounciness, 1.0f);
    EXPECT_EQ(c.restitutionThreshold(), 0.0f);

    auto box = TypeRegistry::Instance().Create("BoxCollider2D");
    configure(*box, json{{"size", {10, 0.5}}, {"offset", {0, 1}}, {"isTrigger", true}});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(static_cast<BoxCollider2D&>(*box).size(), (Vector2{10, 0.5f}));
    EXPECT_TRUE(static_cast<BoxCollider2D&>(*box).isTrigger());

    auto poly = TypeRegistry::Instance().Create("PolygonCollider2D");
    // The inner pairs start with numbers, so the JSON library builds arrays. Pairs that all start
    // with a string, as in the material above, become an object instead.
    configure(*poly, json{{"points", {{0, 0}, {1, 0}, {0, 1}}}});
    EXPECT_EQ(static_cast<PolygonCollider2D&>(*poly).points().size(), 3u);

    // Malformed values name the place and the field.
    const std::pair<const char*, json> bad[] = {
        {"Rigidbody2D", json{{"bodyType", "Floating"}}},
        {"Rigidbody2D", json{{"mass", "heavy"}}},
        {"BoxCollider2D", json{{"size", 3}}},
        {"CircleCollider2D", json{{"material", 1}}},
        {"PolygonCollider2D", json{{"points", {1, 2}}}},
    };
    for (const auto& [type, fields] : bad) {
        auto comp = TypeRegistry::Instance().Create(type);
        try {
            configure(*comp, fields);
            // Reached only when nothing was thrown. Just ConfigError is caught, so an exception of
            // another kind also fails the test.
            ADD_FAILURE() << type << " accepted " << fields.dump();
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find("Ball.json"), std::string::npos) << e.what();
        }
    }
}

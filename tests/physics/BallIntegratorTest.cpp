// The balls' swept integrator: time of impact on boxes, circles and hexagons, which bodies it
// takes, the contacts it reports, the narrow gaps, moving and turning blocks, pooled balls, and
// a long run of fast balls over a full field.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/B2Convert.h"
#include "engine/physics/BallIntegrator.h"
#include "tests/physics/PhysicsTestKit.h"

using namespace physics_test;

namespace {

/// A box of core half-size `half` (no rounding) at `centre`.
SweepShape BoxShape(b2Vec2 centre, b2Vec2 half) {
    // Box2D works out the corners, their winding and the outward normals, so the copy has the
    // layout it would give a real fixture. The radius keeps its default, and the expected times
    // below count on that being zero.
    b2PolygonShape p;
    p.SetAsBox(half.x, half.y, centre, 0.0f);
    SweepShape s;
    s.count = p.m_count;
    for (int i = 0; i < s.count; ++i) {
        s.vertices[i] = p.m_vertices[i];
        s.normals[i] = p.m_normals[i];
    }
    s.centre = centre;
    return s;
}

// Only the circle flag, centre and radius are filled in; the corner arrays and their count stay at
// their defaults.
SweepShape CircleShape(b2Vec2 centre, float radius) {
    SweepShape s;
    s.circle = true;
    s.centre = centre;
    s.radius = radius;
    return s;
}

/// Whether the ball is the integrator's (and then it has no Box2D body).
bool Swept(PhysicsWorld& w, GameObject* ball) {
    // Ask this after a step, since that is when the choice between integrator and Box2D is made.
    // The expectation inside ties the two answers together: a swept ball must have no body, and
    // any other ball must have one.
    const auto* rb = ball->GetComponent<Rigidbody2D>();
    const bool swept = w.physics.IsSwept(rb);
    EXPECT_EQ(rb->body() == nullptr, swept);
    return swept;
}

/// The collider's fixture (it belongs to one body of the world).
b2Fixture* FixtureOf(Collider* c) {
    // The search is linear over every fixture of the current module's world, so callers that need
    // it each step should keep the result. It finds nothing for a collider whose body has not been
    // made yet.
    PhysicsModule* m = PhysicsModule::Current();
    for (b2Body* b = m->world().GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (reinterpret_cast<Collider*>(f->GetUserData().pointer) == c) return f;
    return nullptr;
}

/// The collider's shape where it stands now, for distance checks.
SweepShape ShapeOf(b2Fixture* f) {
    SweepShape s;
    // The body's transform is applied here, so the result is a snapshot in world space. Take a new
    // one after each step in which the object moves or turns.
    s.Set(f, f->GetBody()->GetTransform());
    return s;
}
SweepShape ShapeOf(Collider* c) {
    // The collider must already have its fixture, because the result of the search is used without
    // a null check.
    return ShapeOf(FixtureOf(c));
}

/// Turns its object every fixed step by its transform, as the game turns a hexagon.
class Turner : public Component {
    BS_COMPONENT(Turner)
public:
    float degreesPerStep = 3.0f;
    void FixedUpdate() override {
        // The angle is set directly and no angular velocity is given, so physics learns of the
        // turn from the transform alone. At 3 degrees a step a full turn takes 120 steps.
        transform().SetRotation(transform().rotation() + degreesPerStep);
    }
};

GameObject* KinematicBlock(PhysicsWorld& w, const std::string& tag, Vector2 pos, int shape,
                           float size) {
    GameObject* go = w.rt.scene().CreateObject(tag);
    go->tag = tag;
    go->transform().SetPosition(pos);
    go->transform().SetLocalScale({size, size});
    go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    if (shape == 0)
        go->AddComponent<BoxCollider2D>();
    else if (shape == 1)
        go->AddComponent<CircleCollider2D>();
    else
        go->AddComponent<PolygonCollider2D>();
    return go;
}

}  // namespace

// --- time of impact and distance --------------------------------------------------------

TEST(BallIntegratorSweepTest, TimeOfImpactOnBoxAndCircle) {
    const SweepShape box = BoxShape({0, 0}, {1, 1});
    const SweepShape disc = CircleShape({0, 0}, 0.5f);
    const float d = std::sqrt(0.5f);
    // All cases use a ball of radius 0.1. Where w has length 1, time equals distance travelled:
    // head-on from y = -2 the centre stops at -1.1, so the time is 0.9. For the corner, the path
    // from (-2,-2) to (-1,-1) is sqrt(2) long, less the radius.
    struct Case {
        const char* what;
        const SweepShape* shape;
        b2Vec2 p, w;
        float maxTime;
        bool hit;
        float time;
        // A zero normal in a row that hits means the normal is not checked. In the grazing case
        // the centre passes 0.05 below the corner, so contact comes sqrt(0.1² - 0.05²) =
        // sqrt(0.0075) before it, at a slanted normal.
        b2Vec2 normal;
    } cases[] = {
        {"face head-on", &box, {0, -2}, {0, 1}, 5, true, 0.9f, {0, -1}},
        {"corner", &box, {-2, -2}, {d, d}, 5, true, std::sqrt(2.0f) - 0.1f, {-d, -d}},
        {"touching, moving away", &box, {0, -1.1f}, {0, -1}, 5, false, 0, {0, 0}},
        {"touching, sliding along", &box, {0, -1.1f}, {1, 0}, 5, false, 0, {0, 0}},
        {"just inside, moving away", &box, {0, -1.09995f}, {0, -1}, 5, false, 0, {0, 0}},
        {"touching, moving in", &box, {0, -1.1f}, {0, 1}, 5, true, 0, {0, -1}},
        {"passes below", &box, {-2, -1.2f}, {1, 0}, 5, false, 0, {0, 0}},
        {"grazes the corner's rounding",
         &box,
         {-2, -1.05f},
         {1, 0},
         5,
         true,
         1.0f - std::sqrt(0.0075f),
         {0, 0}},
        {"out of reach this step", &box, {0, -2}, {0, 1}, 0.5f, false, 0, {0, 0}},
        {"circle head-on", &disc, {0, -2}, {0, 1}, 5, true, 1.4f, {0, -1}},
        {"circle touching, moving away", &disc, {0.6f, 0}, {1, 1}, 5, false, 0, {0, 0}},
    };
    // Touching alone is not a hit: the ball must also be moving into the surface. The case at
    // -1.09995 is already 0.00005 too deep and still must be let go, otherwise rounding error
    // could hold a ball to the wall it is leaving.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SweepHit h;
        bool hit = BallIntegrator::Sweep(*c.shape, c.p, c.w, 0.1f, c.maxTime, h);
        ASSERT_EQ(hit, c.hit);
        // A miss promises nothing about the contents of h, so its fields are read only after a
        // hit.
        if (!hit) continue;
        EXPECT_NEAR(h.time, c.time, 1e-4f);
        if (c.normal.LengthSquared() > 0) {
            EXPECT_NEAR(h.normal.x, c.normal.x, 1e-4f);
            EXPECT_NEAR(h.normal.y, c.normal.y, 1e-4f);
        }
    }
}

TEST(BallIntegratorSweepTest, DistanceInsideOutsideAndAtCorner) {
    const SweepShape box = BoxShape({0, 0}, {1, 1});
    b2Vec2 n;
    // The distance is signed and measured from the point itself, so callers subtract the ball's
    // radius. At (0,-0.9) the bottom face is nearest, 0.1 away, which gives -0.1 with the normal
    // still pointing out of the box.
    EXPECT_NEAR(BallIntegrator::Distance(box, {0, -0.9f}, n), -0.1f, 1e-5f);
    EXPECT_NEAR(n.y, -1.0f, 1e-6f);
    EXPECT_NEAR(BallIntegrator::Distance(box, {2, 0.5f}, n), 1.0f, 1e-5f);
    EXPECT_NEAR(n.x, 1.0f, 1e-6f);
    // Off a corner neither face normal applies: the distance runs straight to the corner (-1,-1)
    // and the normal lies along that diagonal.
    EXPECT_NEAR(BallIntegrator::Distance(box, {-2, -2}, n), std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(n.x, -std::sqrt(0.5f), 1e-5f);
}

// --- which bodies it takes -----------------------------------------------------------------

TEST(BallIntegratorRoutingTest, OnlyFrictionlessBouncingBulletCirclesOnASelfIgnoringLayer) {
    struct Case {
        const char* what;
        // Applied to a finished ball before the loop's step, so each row shows the effect of one
        // departure from a ball that qualifies.
        std::function<void(PhysicsWorld&, GameObject*)> change;
        bool swept;
    } cases[] = {
        {"the game's ball", [](PhysicsWorld&, GameObject*) {}, true},
        {"switch off", [](PhysicsWorld& w, GameObject*) { w.physics.useBallIntegrator = false; },
         false},
        {"layer meets itself",
         [](PhysicsWorld& w, GameObject*) {
             w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer, false);
         },
         false},
        {"not a bullet",
         [](PhysicsWorld&, GameObject* b) { b->GetComponent<Rigidbody2D>()->SetBullet(false); },
         false},
        {"falls",
         [](PhysicsWorld&, GameObject* b) { b->GetComponent<Rigidbody2D>()->SetGravityScale(1); },
         false},
        {"a trigger",
         [](PhysicsWorld&, GameObject* b) {
             b->GetComponent<CircleCollider2D>()->SetIsTrigger(true);
         },
         false},
        {"loses speed on a bounce",
         [](PhysicsWorld&, GameObject* b) {
             b->GetComponent<CircleCollider2D>()->SetMaterial({0.5f, 0});
         },
         false},
        {"gains speed on a bounce",
         [](PhysicsWorld&, GameObject* b) {
             b->GetComponent<CircleCollider2D>()->SetMaterial({1.5f, 0});
         },
         false},
        {"stops below a restitution threshold",
         [](PhysicsWorld&, GameObject* b) {
             b->GetComponent<CircleCollider2D>()->SetRestitutionThreshold(1);
         },
         false},
        {"a second collider",
         [](PhysicsWorld&, GameObject* b) { b->AddComponent<BoxCollider2D>(); }, false},
        {"becomes a ball while its body is off",
         [](PhysicsWorld& w, GameObject* b) {
             // The first step settles the ball as an ordinary Box2D body. It becomes a bullet only
             // while disabled, so the later enabling must not bring the old body back; Swept
             // checks that body() is null.
             auto* rb = b->GetComponent<Rigidbody2D>();
             rb->SetBullet(false);
             w.Step();
             rb->SetEnabled(false);
             rb->SetBullet(true);
             w.Step();  // decided while it is out
             rb->SetEnabled(true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsWorld w;
        // This has to come before the change, because one case turns the same layer pair back on.
        w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
        GameObject* ball = w.Ball({0, 0}, {0, 5});
        c.change(w, ball);
        w.Step();
        EXPECT_EQ(Swept(w, ball), c.swept);
    }
}

// --- contacts ------------------------------------------------------------------------------

TEST(BallIntegratorContactTest, WallHitIsReportedOnceToBothSidesWithTheBoxTwoDNormal) {
    // The same observable bounce with the integrator on and off.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "integrator" : "Box2D");
        PhysicsWorld w;
        w.physics.useBallIntegrator = on;
        w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
        w.Walls();
        GameObject* top = w.rt.scene().Find("topWall");
        auto* wallHeard = top->AddComponent<ContactRecorder>();
        // At 25 units a second the ball covers 0.5 a step. From 6.5 it is at 7.0 after the first
        // step, so it meets the wall in the second, and the remaining steps would reveal a
        // repeated report.
        GameObject* ball = w.Ball({1, 6.5f}, {0, 25});
        auto* heard = ball->AddComponent<ContactRecorder>();
        ball->AddComponent<SpeedKeeper>()->speed = 25;
        w.Step(4);
        ASSERT_EQ(heard->collisions, std::vector<std::string>{"Wall"});
        EXPECT_EQ(wallHeard->collisions, std::vector<std::string>{"Ball"});
        // Each side is told about the other object, so the ball's collision names the wall. The
        // 0.02 allowance on the contact point leaves room for the boxes' 0.01 skin.
        const Collision& c = heard->details[0];
        EXPECT_EQ(c.gameObject, top);
        EXPECT_NEAR(c.normal.y, -1.0f, 1e-3f);  // from the wall toward the ball
        EXPECT_NEAR(c.point.y, 7.15f, 0.02f);
        Vector2 v = ball->GetComponent<Rigidbody2D>()->velocity();
        EXPECT_NEAR(v.y, -25.0f, 1e-3f);
        EXPECT_NEAR(v.x, 0.0f, 1e-3f);
        // The centre touches the wall at about 7.05, so a lower position shows that the ball has
        // really left and not merely had its velocity turned.
        EXPECT_LT(ball->transform().position().y, 7.15f - 0.1f);
    }
}

TEST(BallIntegratorContactTest, BallLeavingATouchedSurfaceHearsNothing) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    w.Box("floor", {0, -0.5f}, {4, 1}, 0, "Floor");
    // Resting on the floor's rounded surface (box skin 0.01) and leaving it.
    GameObject* ball = w.Ball({0, 0.1f + 0.01f}, {3, 10});
    auto* heard = ball->AddComponent<ContactRecorder>();
    w.Step(5);
    EXPECT_TRUE(heard->collisions.empty());
    // Five steps of 0.02 seconds at 10 units a second give a rise of 1.0. A false contact at the
    // start would shorten the rise or turn the ball, even if it were not reported.
    EXPECT_NEAR(ball->transform().position().y, 0.11f + 1.0f, 1e-3f);
}

// --- the narrow gaps -----------------------------------------------------------------------

TEST(BallIntegratorGapTest, BallIntoAGapNarrowerThanItselfBouncesBackInTheSameStep) {
    // Two blocks 0.12 apart; the ball (0.08, with the boxes' 0.01 skin: 0.18 across) cannot
    // pass, and meets both corners within one step.
    for (float x : {0.0f, 0.01f, -0.03f, 0.055f}) {
        SCOPED_TRACE(x);
        PhysicsWorld w;
        w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
        GameObject* a = w.Box("A", {-0.66f, 0}, {1.2f, 1.2f}, 0, "Block");
        GameObject* b = w.Box("B", {0.66f, 0}, {1.2f, 1.2f}, 0, "Block");
        GameObject* ball = w.Ball({x, -0.75f}, {0, 50}, 0.08f);
        auto* heard = ball->AddComponent<ContactRecorder>();
        ball->AddComponent<SpeedKeeper>()->speed = 50;
        // Makes the bodies and fixtures without moving anything, because ShapeOf needs them before
        // the first step. The blocks never move, so these two snapshots serve for the whole loop.
        w.physics.SyncTransforms();
        SweepShape sa = ShapeOf(a->GetComponent<Collider>());
        SweepShape sb = ShapeOf(b->GetComponent<Collider>());
        for (int i = 0; i < 3; ++i) {
            // A step carries the ball 1.0 unit while the blocks' lower faces are only 0.15 above
            // its starting centre. Without a sweep it would be deep in the gap after one step.
            w.Step();
            b2Vec2 n;
            b2Vec2 p = ToB2(ball->transform().position());
            EXPECT_GE(BallIntegrator::Distance(sa, p, n) - 0.08f, -1e-3f);
            EXPECT_GE(BallIntegrator::Distance(sb, p, n) - 0.08f, -1e-3f);
        }
        EXPECT_FALSE(heard->collisions.empty());
        Vector2 v = ball->GetComponent<Rigidbody2D>()->velocity();
        EXPECT_LT(v.y, 0.0f);
        EXPECT_NEAR(v.Magnitude(), 50.0f, 1e-2f);
        // The bounces between the two corners must be settled without the integrator counting a
        // capped step.
        EXPECT_EQ(w.physics.ballIntegrator().cappedSteps(), 0u);
    }
}

// --- moving and turning blocks ----------------------------------------------------------------

TEST(BallIntegratorMovingTest, DescendingBlockMeetsTheBallWhereItIsAndThrowsItDown) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    GameObject* block = KinematicBlock(w, "Block", {0, 0.8f}, 0, 1.0f);  // bottom at 0.3
    // The block drops 0.1 a step. Its bottom at 0.3 is 0.21 above the ball's top including the
    // skin, so they meet during the third step.
    block->AddComponent<TransformMover>()->velocity = {0, -5};
    GameObject* ball = w.Ball({0, 0}, {0.5f, 0}, 0.08f);
    auto* heard = ball->AddComponent<ContactRecorder>();
    for (int i = 0; i < 10; ++i) {
        w.Step();
        // Half the block's size is taken off to get its lower face. What remains must hold the
        // ball's radius and the 0.01 skin, so the block may never pass over the ball.
        float gap = block->transform().position().y - 0.5f - ball->transform().position().y;
        EXPECT_GE(gap, 0.08f + 0.01f - 1e-3f) << "step " << i;
    }
    EXPECT_EQ(heard->collisions, std::vector<std::string>{"Block"});
    // A full bounce in the moving block's frame takes the ball from 0 to about -10. It must at
    // least outrun the block's -5, or the block would catch it again and a second touch would be
    // heard.
    EXPECT_LT(ball->GetComponent<Rigidbody2D>()->velocity().y, -5.0f);
}

TEST(BallIntegratorMovingTest, TurningHexagonPushesTheBallOutAlongItsNormalAndCountsOneTouch) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    GameObject* hex = KinematicBlock(w, "Hex", {0, 0}, 2, 1.2f);  // corners at 0.6
    hex->AddComponent<Turner>()->degreesPerStep = 4.0f;
    // Beside the middle of the right-hand upper face, just clear of it: the corner at 60°
    // turns into the ball.
    const float apothem = 0.6f * std::sqrt(3.0f) / 2.0f;
    Vector2 out = Vector2{std::cos(30 * kDeg2Rad), std::sin(30 * kDeg2Rad)};
    // The ball starts at rest 0.02 clear of the face, with its near edge at about 0.54 from the
    // hexagon's centre. A corner reaches 0.6, so the turn alone must cause the contact.
    GameObject* ball = w.Ball(out * (apothem + 0.1f + 0.02f), {0, 0}, 0.1f);
    auto* heard = ball->AddComponent<ContactRecorder>();
    Collider* hc = hex->GetComponent<Collider>();
    for (int i = 0; i < 20; ++i) {
        w.Step();
        b2Vec2 n;
        // The snapshot is taken again in every pass because the hexagon has turned since the last
        // one.
        float d = BallIntegrator::Distance(ShapeOf(hc), ToB2(ball->transform().position()), n);
        EXPECT_GE(d - 0.1f, -1e-3f) << "step " << i;
    }
    // A ball at rest has no path to sweep against a standing shape, so this count shows that the
    // overlap made by the turn was what moved it.
    EXPECT_GT(w.physics.ballIntegrator().pushOuts(), 0u);
    EXPECT_EQ(heard->collisions, std::vector<std::string>{"Hex"});
    EXPECT_GT(ball->transform().position().Magnitude(), apothem + 0.12f);
}

// --- the ball as the game uses it -------------------------------------------------------------

TEST(BallIntegratorLifeTest, PooledBallAnswersVelocityTransformWritesAndDestruction) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    w.Walls();
    GameObject* ball = w.Ball({0, 0}, {0, 10});
    auto* rb = ball->GetComponent<Rigidbody2D>();
    w.Step();
    ASSERT_TRUE(Swept(w, ball));
    // One fixed step is 0.02 seconds, so 10 units a second gives 0.2. The distances in the rest of
    // this test follow from the same step.
    EXPECT_NEAR(ball->transform().position().y, 0.2f, 1e-4f);
    EXPECT_NEAR(rb->velocity().y, 10.0f, 1e-5f);

    // The ball's mass is 1, so an impulse of 5 adds 5 to the sideways velocity, which is 0.1 in
    // one step.
    rb->AddForce({5, 0}, ForceMode2D::Impulse);
    w.Step();
    EXPECT_NEAR(ball->transform().position().x, 0.1f, 1e-4f);

    // Back to the pool and out again: at rest, where the launcher puts it.
    ball->SetActive(false);
    // This step runs while the ball is out, so physics sees it gone before it is placed and lent
    // again.
    w.Step();
    ball->transform().SetPosition({-2, -3});
    ball->SetActive(true);
    w.Step();
    // The earlier velocity of (5, 10) must not survive the pool, or the ball would drift away
    // before it is fired.
    EXPECT_EQ(rb->velocity(), Vector2{});
    EXPECT_NEAR(ball->transform().position().x, -2.0f, 1e-5f);
    rb->SetVelocity({-10, 0});
    w.Step();
    EXPECT_NEAR(ball->transform().position().x, -2.2f, 1e-4f);

    // A write through the transform moves the ball from there.
    ball->transform().SetPosition({3, 3});
    w.Step();
    // The velocity of -10 outlives the write, so the ball continues from the new place: 3 - 0.2 =
    // 2.8.
    EXPECT_NEAR(ball->transform().position().x, 2.8f, 1e-4f);

    w.rt.scene().Destroy(ball);
    // Stepping on after the destruction would bring out any reference the integrator still kept to
    // the ball.
    w.Step(2);
    EXPECT_EQ(w.rt.scene().Find("Ball"), nullptr);
}

// --- a long run ---------------------------------------------------------------------------------

TEST(BallIntegratorSoakTest, FastBallsAmongTurningBlocksStayOutsideAndKeepTheirSpeed) {
    PhysicsWorld w;
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    w.Walls();
    // Seven blocks with 0.12 between them fill the field's width of 9, leaving 0.06 at each side
    // wall. These gaps are narrower than a ball, which is 0.16 across.
    const float stepX = 9.0f / 7.0f - 0.12f;
    const float pitch = stepX + 0.12f;
    std::vector<GameObject*> blocks;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col) {
            if ((row + col) % 3 == 2 && row > 0) continue;  // room to fly in
            // The top row's upper edge lies on the ceiling at 7.15, and further rows go down by
            // one pitch of 9/7.
            Vector2 c{-4.5f + 0.06f + stepX * 0.5f + static_cast<float>(col) * pitch,
                      7.15f - stepX * 0.5f - static_cast<float>(row) * pitch};
            int shape = (row * 7 + col) % 3;
            GameObject* b = KinematicBlock(w, "Block", c, shape, stepX);
            if (shape == 2) b->AddComponent<Turner>()->degreesPerStep = (col % 2) ? 3.0f : -2.0f;
            blocks.push_back(b);
        }
    // The fixed seed gives the same launch angles and places on every run, so a failure can be
    // repeated.
    Random::Seed(3);
    const float speed = 50.0f;
    const float r = 0.08f;
    std::vector<GameObject*> balls;
    for (int i = 0; i < 30; ++i) {
        // Angles from 15 to 165 degrees all point upward, from y = -6.8 just above the floor and
        // well below the lowest row. No ball therefore starts inside a block.
        float a = Random::Range(15.0f, 165.0f) * kDeg2Rad;
        GameObject* b = w.Ball({Random::Range(-4.2f, 4.2f), -6.8f},
                               {speed * std::cos(a), speed * std::sin(a)}, r);
        b->AddComponent<SpeedKeeper>()->speed = speed;
        balls.push_back(b);
    }
    // Failures are counted and checked once at the end, because an expectation for every ball,
    // block and step could print millions of messages.
    int inside = 0, outside = 0, slow = 0;
    std::vector<SweepShape> shapes(blocks.size());
    std::vector<b2Fixture*> fixtures;
    for (int step = 0; step < 10000; ++step) {
        w.Step();
        // The fixtures exist only after the first step. They are looked up once, which is valid as
        // long as no collider here is rebuilt.
        if (fixtures.empty())
            for (GameObject* b : blocks) fixtures.push_back(FixtureOf(b->GetComponent<Collider>()));
        for (size_t k = 0; k < blocks.size(); ++k) shapes[k] = ShapeOf(fixtures[k]);
        for (GameObject* b : balls) {
            b2Vec2 p = ToB2(b->transform().position());
            if (p.x < -4.5f + r - 1e-3f || p.x > 4.5f - r + 1e-3f || p.y < -7.2f + r - 1e-3f ||
                p.y > 7.15f - r + 1e-3f)
                ++outside;
            b2Vec2 n;
            for (const SweepShape& s : shapes)
                if (BallIntegrator::Distance(s, p, n) < r - 1e-3f) ++inside;
            float v = b->GetComponent<Rigidbody2D>()->velocity().Magnitude();
            // The allowance is relative, 0.05 at speed 50. The reading comes after the step, so it
            // shows speed lost or gained in the bounces of that step.
            if (std::fabs(v - speed) > 1e-3f * speed) ++slow;
        }
    }
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(slow, 0);
    // Shows that the integrator still has the ball at the end, so the counts above are not Box2D's
    // work.
    EXPECT_TRUE(Swept(w, balls[0]));
}

// The shortcuts (free flight and its packed pass, the shapes out of reach left unmeasured)
// give the balls exactly what the full path gives them: two fields built alike, one with the
// shortcuts off, step for step the same bits for every ball and the same contacts, among
// descending and turning blocks, with fast, spinning and pushed balls.
TEST(BallIntegratorSoakTest, ShortcutsGiveTheFullPathsBits) {
    struct Field {
        PhysicsWorld w;
        std::vector<GameObject*> balls;
        std::vector<ContactRecorder*> heard;
        explicit Field(bool shortcut) {
            // Set before any step, so the two fields differ in this switch from the start and in
            // nothing else.
            w.physics.ballIntegrator().shortcuts = shortcut;
            w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
            w.Walls();
            const float stepX = 9.0f / 7.0f - 0.12f;
            // Columns 0, 2, 4 and 6 give a box, a hexagon, a circle and a box. At 0.03 a step they
            // come down 12 units in 400 steps, through the whole height where balls start.
            for (int col = 0; col < 7; col += 2) {
                Vector2 c{-4.5f + 0.06f + stepX * 0.5f + static_cast<float>(col) * (stepX + 0.12f),
                          5.0f};
                GameObject* b = KinematicBlock(w, "Block", c, col % 3, stepX);
                b->AddComponent<TransformMover>()->velocity = {0, -1.5f};
                if (col % 3 == 2) b->AddComponent<Turner>()->degreesPerStep = 2.0f;
            }
            // Seeding inside the constructor makes both fields draw the same numbers. Any extra
            // draw has to be made in both, or every later ball would differ.
            Random::Seed(11);
            for (int i = 0; i < 60; ++i) {
                float a = Random::Range(0.0f, 360.0f) * kDeg2Rad;
                float speed = Random::Range(2.0f, 60.0f);
                // The braces fix the order of the two position draws. A ball may start overlapping
                // a block, but then it does so in both fields.
                GameObject* b = w.Ball({Random::Range(-4.2f, 4.2f), Random::Range(-6.5f, 6.5f)},
                                       {speed * std::cos(a), speed * std::sin(a)}, 0.08f);
                if (i % 7 == 0) b->GetComponent<Rigidbody2D>()->SetAngularVelocity(90.0f);
                heard.push_back(b->AddComponent<ContactRecorder>());
                balls.push_back(b);
            }
        }
    };
    Field full(false), shortcut(true);
    // Comparing the raw bits is stricter than comparing floats, where 0 and -0 count as equal.
    auto bits = [](Vector2 v) {
        uint64_t out;
        static_assert(sizeof out == sizeof v);
        std::memcpy(&out, &v, sizeof out);
        return out;
    };
    for (int step = 0; step < 400; ++step) {
        // Balls 0 to 7 get one push each, at steps 0, 50 and so on up to 350. Both fields are
        // pushed before either one steps.
        if (step % 50 == 0)
            for (Field* f : {&full, &shortcut})
                f->balls[static_cast<size_t>(step / 50)]->GetComponent<Rigidbody2D>()->AddForce(
                    {30.0f, -10.0f});
        full.w.Step();
        shortcut.w.Step();
        for (size_t i = 0; i < full.balls.size(); ++i) {
            const auto* a = full.balls[i]->GetComponent<Rigidbody2D>();
            const auto* b = shortcut.balls[i]->GetComponent<Rigidbody2D>();
            // The first difference ends the test, since everything after it would only follow from
            // it. The message then names the ball and step where the paths parted.
            ASSERT_EQ(bits(a->position()), bits(b->position())) << "ball " << i << " step " << step;
            ASSERT_EQ(bits(a->velocity()), bits(b->velocity())) << "ball " << i << " step " << step;
            ASSERT_EQ(a->rotation(), b->rotation()) << "ball " << i << " step " << step;
            ASSERT_EQ(full.heard[i]->collisions, shortcut.heard[i]->collisions) << "ball " << i;
        }
    }
    // These counts keep the comparison honest: the full field took no shortcut at all, while the
    // other took one in more than 6000 of its 24000 ball steps.
    EXPECT_EQ(full.w.physics.ballIntegrator().freeFlights(), 0u);
    EXPECT_GT(shortcut.w.physics.ballIntegrator().freeFlights(), 400u * 60u / 4u);
    size_t contacts = 0;
    for (const ContactRecorder* r : full.heard) contacts += r->collisions.size();
    // Enough contacts must have happened for the equal lists to mean something, as empty lists
    // would match too.
    EXPECT_GT(contacts, 100u);
}

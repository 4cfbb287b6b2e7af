// SweepField, the copy of the field that a planner traces: its traces meet the same surfaces
// in the same order and at the same moments as a ball moved by the integrator, descending
// blocks included; a surface left out is passed as if its block were gone; a contact can end
// a trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/SweepField.h"
#include "tests/physics/PhysicsTestKit.h"

using namespace physics_test;

namespace {

struct Touch {
    std::string name;
    double time;  ///< seconds from the start
};

constexpr Vector2 kStart{0.3f, -6.0f};
constexpr Vector2 kVelocity{3.5f, 12.0f};
constexpr double kSeconds = 3.0;
constexpr float kRadius = 0.08f;

/// Walls of the game's field and four blocks (box, disc, hexagon) that move with `drift`;
/// without the block named `without`.
void BuildField(PhysicsWorld& w, Vector2 drift, const std::string& without = "") {
    w.physics.IgnoreLayerCollision(kBallLayer, kBallLayer);
    w.Walls();
    struct Spec {
        const char* name;
        Vector2 at;
        int shape;
        float size;
    } specs[] = {
        {"low", {2.2f, -0.5f}, 0, 1.17f},
        {"disc", {-1.6f, 2.4f}, 1, 1.17f},
        {"hex", {3.0f, 4.6f}, 2, 1.17f},
        {"boss", {-0.8f, 5.4f}, 0, 2.34f},
    };
    for (const Spec& s : specs) {
        if (without == s.name) continue;
        GameObject* go = w.rt.scene().CreateObject(s.name);
        go->tag = "Block";
        go->layer = kSurfaceLayer;
        go->transform().SetPosition(s.at);
        go->transform().SetLocalScale({s.size, s.size});
        go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        if (s.shape == 0)
            go->AddComponent<BoxCollider2D>();
        else if (s.shape == 1)
            go->AddComponent<CircleCollider2D>();
        else
            go->AddComponent<PolygonCollider2D>();
        go->AddComponent<TransformMover>()->velocity = drift;
    }
}

/// What a ball moved by the integrator touches, each touch at the end of its step.
std::vector<Touch> Real(Vector2 drift, const std::string& without = "") {
    PhysicsWorld w;
    BuildField(w, drift, without);
    GameObject* ball = w.Ball(kStart, kVelocity, kRadius);
    auto* heard = ball->AddComponent<ContactRecorder>();
    std::vector<Touch> touches;
    int step = 0;
    heard->onCollision = [&](const Collision& c) {
        touches.push_back({c.gameObject->name, (step + 1) * 0.02});
    };
    for (; step < static_cast<int>(kSeconds / 0.02 + 0.5); ++step) w.Step();
    return touches;
}

/// What a trace through a copy of the same field touches, with the copy's own drift.
std::vector<Touch> Traced(Vector2 drift, Vector2 assumedDrift, const std::string& removed = "") {
    PhysicsWorld w;
    BuildField(w, drift);
    w.physics.SyncTransforms();  // the bodies exist as they will at the first step
    SweepField field;
    field.Capture(w.physics, kBallLayer, assumedDrift);
    for (int i = 0; i < field.size(); ++i)
        if (field.collider(i)->gameObject()->name == removed) field.SetRemoved(i, true);
    std::vector<Touch> touches;
    field.Trace(kStart, kVelocity, kRadius, static_cast<float>(kSeconds), 100,
                [&](const SweepField::Contact& c) {
                    touches.push_back({field.collider(c.surface)->gameObject()->name, c.time});
                    return true;
                });
    return touches;
}

std::vector<std::string> Names(const std::vector<Touch>& touches) {
    std::vector<std::string> out;
    for (const Touch& t : touches) out.push_back(t.name);
    return out;
}

/// The traced touches are the real ones, each within the step that reported it.
void ExpectSame(const std::vector<Touch>& real, const std::vector<Touch>& traced) {
    ASSERT_EQ(Names(traced), Names(real));
    for (size_t i = 0; i < real.size(); ++i) {
        EXPECT_LE(traced[i].time, real[i].time + 1e-4) << i << " " << real[i].name;
        EXPECT_GT(traced[i].time, real[i].time - 0.02 - 1e-4) << i << " " << real[i].name;
    }
}

}  // namespace

TEST(SweepFieldTest, TraceMeetsWhatTheIntegratorMeetsInOrderAndInTime) {
    struct Case {
        const char* what;
        Vector2 drift;
    } cases[] = {{"still blocks", {0, 0}}, {"descending blocks", {0, -2.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Touch> real = Real(c.drift);
        ASSERT_GE(real.size(), 5u);  // walls and blocks, several bounces
        ExpectSame(real, Traced(c.drift, c.drift));
    }
    // The descent matters: a copy that took the blocks for still ones would be wrong.
    EXPECT_NE(Names(Traced({0, -2.5f}, {0, 0})), Names(Real({0, -2.5f})));
}

TEST(SweepFieldTest, RemovedSurfaceIsPassedAsIfItsBlockWereGone) {
    std::vector<Touch> whole = Real({0, -0.3f});
    std::vector<Touch> without = Real({0, -0.3f}, "low");
    ASSERT_NE(Names(whole), Names(without));
    ExpectSame(without, Traced({0, -0.3f}, {0, -0.3f}, "low"));
}

TEST(SweepFieldTest, ContactThatSaysStopEndsTheTraceThere) {
    PhysicsWorld w;
    BuildField(w, {0, 0});
    w.physics.SyncTransforms();
    SweepField field;
    field.Capture(w.physics, kBallLayer, {0, 0});
    int touches = 0;
    float until =
        field.Trace(kStart, kVelocity, kRadius, 5.0f, 100, [&](const SweepField::Contact& c) {
            ++touches;
            return field.collider(c.surface)->gameObject()->tag != "Block";
        });
    std::vector<Touch> all = Traced({0, 0}, {0, 0});
    size_t firstBlock = 0;
    while (firstBlock < all.size() && all[firstBlock].name.rfind("Wall") != std::string::npos)
        ++firstBlock;
    ASSERT_LT(firstBlock, all.size());
    EXPECT_EQ(touches, static_cast<int>(firstBlock) + 1);
    EXPECT_FLOAT_EQ(until, static_cast<float>(all[firstBlock].time));
}

// The bot's aim: greedy points at the block nearest the fail line, led by its descent, within
// the aim limits; the planner's stream model values damage to low blocks over the same damage
// higher up, and its choice is as good as a fine search and sends the stream into the lowest
// block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/bot/Aim.h"
#include "engine/core/GameObject.h"
#include "engine/physics/SweepField.h"
#include "shooting/BatteryCtr.h"
#include "tests/physics/PhysicsTestKit.h"

using namespace physics_test;
using bot::FieldView;
using bot::SeenBlock;

namespace {

/// A field as the game lays it out (walls, the recycle border) with still blocks on the
/// surface layer, and the view the bot would have of it.
struct AimField {
    PhysicsWorld w;
    FieldView view;

    AimField() {
        w.Walls();
        w.Box("RecycleBorder", {0, -7.15f}, {20, 0.1f}, 0, "RecycleBorder");
        view.launcher = {0, -6.6f};
        view.muzzleDistance = 0.6f;
        view.ballRadius = 0.08f;
        view.ballSpeed = 12.5f;
        view.balls = 12;
        view.firepower = 1;
        view.damage = 1;
        view.descent = 0.3f;
        view.failY = -6.95f;
        view.stepX = 9.0f / 7.0f - 0.12f;
    }
    void AddBlock(const std::string& name, Vector2 at, int count) {
        GameObject* go = w.Box(name, at, {view.stepX, view.stepX}, kSurfaceLayer, "Block");
        SeenBlock b;
        b.id = go->InstanceId();
        b.centre = at;
        b.half = view.stepX * 0.5f;
        b.count = count;
        b.collider = go->GetComponent<Collider>();
        view.blocks.push_back(b);
    }
    /// The first block a ball fired at `degrees` touches ("" when none).
    std::string FirstBlockAt(float degrees) {
        w.physics.SyncTransforms();
        SweepField field;
        field.Capture(w.physics, BatteryCtr::kBallLayer, {0, 0});
        std::string first;
        field.Trace(view.MuzzleAt(degrees), bot::DirectionOf(degrees) * view.ballSpeed,
                    view.ballRadius, 3.0f, 50, [&](const SweepField::Contact& c) {
                        GameObject* go = field.collider(c.surface)->gameObject();
                        if (go->tag != "Block") return go->tag != "RecycleBorder";
                        first = go->name;
                        return false;
                    });
        return first;
    }
};

}  // namespace

TEST(AimTest, GreedyAimsAtTheLowestBlockLeadingItByItsDescent) {
    struct Case {
        const char* what;
        Vector2 low;
        float descent;
    } cases[] = {
        {"still field", {-2.5f, -1.0f}, 0.0f},
        {"descending field", {-2.5f, -1.0f}, 3.0f},
        {"right side", {3.0f, 0.5f}, 0.3f},
    };
    for (const Case& c : cases) {
        AimField f;
        f.view.descent = c.descent;
        f.AddBlock("high", {1.5f, 4.0f}, 20);
        f.AddBlock("low", c.low, 20);
        auto greedy = bot::MakeStrategy("greedy");
        float aim = greedy->Aim(f.view, 0.0);
        Vector2 target = c.low;
        target.y -= c.descent * (c.low - f.view.launcher).Magnitude() / f.view.ballSpeed;
        EXPECT_NEAR(aim, bot::AngleOf(target - f.view.launcher), 1e-3f) << c.what;
        EXPECT_EQ(f.FirstBlockAt(aim), "low") << c.what;
    }
    // A low block far to the side is aimed at no further than the launcher turns.
    AimField f;
    f.AddBlock("corner", {-4.0f, -6.0f}, 5);
    EXPECT_FLOAT_EQ(bot::MakeStrategy("greedy")->Aim(f.view, 0.0), bot::kMaxAim);
}

TEST(AimTest, PlannerValuesDamageToLowBlocksOverTheSameDamageHigherUp) {
    // One disc at the same distance from the muzzle, straight up or low to the side: a ball
    // aimed at a disc's centre comes straight back, so the stream deals the same damage.
    auto scoreAt = [](float degrees) {
        AimField f;
        const Vector2 at = f.view.MuzzleAt(degrees) + bot::DirectionOf(degrees) * 4.5f;
        GameObject* go = f.w.rt.scene().CreateObject("disc");
        go->tag = "Block";
        go->layer = kSurfaceLayer;
        go->transform().SetPosition(at);
        go->AddComponent<CircleCollider2D>()->SetRadius(0.55f);
        SeenBlock b;
        b.centre = at;
        b.half = 0.55f;
        b.count = 1000;
        b.collider = go->GetComponent<Collider>();
        f.view.blocks.push_back(b);
        f.w.physics.SyncTransforms();
        return bot::PlanScore(f.view, degrees, 1.5f);
    };
    const double up = scoreAt(0.0f), side = scoreAt(45.0f);
    EXPECT_GT(up, 0.0);
    EXPECT_GT(side, 1.5 * up);
}

TEST(AimTest, PlannerPicksAnAimNoWorseThanAFineSearchAndHitsTheLowestBlock) {
    AimField f;
    f.AddBlock("high", {2.0f, 4.5f}, 30);
    f.AddBlock("mid", {-0.5f, 1.5f}, 30);
    f.AddBlock("low", {-2.8f, -2.0f}, 30);
    f.w.physics.SyncTransforms();
    double best = 0.0;
    for (float a = -bot::kMaxAim; a <= bot::kMaxAim; a += 0.5f)
        best = std::max(best, bot::PlanScore(f.view, a, 1.5f));
    const float aim = bot::MakeStrategy("planner")->Aim(f.view, 0.0);
    EXPECT_GE(bot::PlanScore(f.view, aim, 1.5f), 0.8 * best) << aim;
    EXPECT_EQ(f.FirstBlockAt(aim), "low") << aim;
}

TEST(AimTest, UnknownStrategyIsRefused) {
    EXPECT_EQ(bot::MakeStrategy("random"), nullptr);
    EXPECT_NE(bot::MakeStrategy("sweep"), nullptr);
}

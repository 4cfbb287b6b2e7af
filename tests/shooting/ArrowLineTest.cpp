// The aim preview: the sweeps of the ball's circle on layer 11, and the length, placement and
// turn of its two dotted segments along the path of the ball's centre.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "shooting/ArrowLine.h"
#include "tests/shooting/ShootingTestKit.h"

using namespace engine;
using shootingtest::Field;

namespace {

class ArrowLineTest : public ::testing::Test {
protected:
    ArrowLine* MakePreview(Vector2 at) {
        GameObject* go = f.rt.scene().Instantiate(Resources::LoadPrefab("Prefabs/ArrowLine"));
        go->transform().SetPosition(at);
        auto* a = go->GetComponent<ArrowLine>();
        a->EnsureStarted();
        return a;
    }
    SpriteRenderer& Line(ArrowLine* a) { return *a->_lineSprite; }
    SpriteRenderer& Bounce(ArrowLine* a) { return *a->_refractionRenderer; }
    Field f;
};

}  // namespace

TEST_F(ArrowLineTest, StraightUpAtACeilingBouncesStraightBackDown) {
    f.MakeBox("Ceiling", {0, 5.25f}, {9, 0.5f});
    f.MakeBox("Floor", {0, -7.25f}, {9, 0.5f});
    ArrowLine* a = MakePreview({0, -6});
    a->ShowMySelf(90.0f);
    EXPECT_NEAR(a->transform().rotation(), 0.0f, 1e-5f);
    // The ball's centre stops one radius (and the box's skin of 0.01) below the face at 5.
    const float top = 5.0f - 0.08f - 0.01f;
    EXPECT_TRUE(a->path().hit);
    EXPECT_NEAR(a->path().centre.y, top, 1e-4f);
    EXPECT_NEAR(a->path().point.y, 5.0f - 0.01f, 1e-4f);
    EXPECT_NEAR(Line(a).size.y, 5.0f * (top + 6.0f), 1e-3f);
    // Back straight down from there, to where the ball touches the floor's face at -7.
    EXPECT_TRUE(Bounce(a).enabled());
    EXPECT_NEAR(Bounce(a).transform().position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(Bounce(a).transform().position().y, top, 1e-4f);
    EXPECT_NEAR(Bounce(a).transform().up().x, 0.0f, 1e-5f);
    EXPECT_NEAR(Bounce(a).transform().up().y, -1.0f, 1e-5f);
    const float bottom = -7.0f + 0.08f + 0.01f;
    EXPECT_NEAR(Bounce(a).size.y, 3.0f * (top - bottom), 1e-3f);
}

TEST_F(ArrowLineTest, CloseWallGivesAShortLineAndAMirroredBounce) {
    f.MakeBox("Right", {4.75f, 0}, {0.5f, 17}, "Untagged", 11);
    f.MakeBox("Left", {-4.75f, 0}, {0.5f, 17}, "Untagged", 11);
    f.MakeBox("NotReflecting", {2.0f, 2.0f}, {0.5f, 0.5f}, "Untagged", 0);  // on another layer
    ArrowLine* a = MakePreview({3.5f, -6});
    a->ShowMySelf(45.0f);
    EXPECT_NEAR(a->transform().rotation(), -45.0f, 1e-4f);
    // From x 3.5 until the ball's edge reaches the face at 4.5 (less its radius and skin).
    const float reach = 4.5f - 0.09f - 3.5f;
    EXPECT_NEAR(Line(a).size.y, 5.0f * reach * std::sqrt(2.0f), 1e-3f);
    Vector2 touch = Bounce(a).transform().position();
    EXPECT_NEAR(touch.x, 3.5f + reach, 1e-4f);
    EXPECT_NEAR(touch.y, -6.0f + reach, 1e-4f);
    // Leaves at the mirrored angle, 135 degrees, to the left wall.
    Vector2 up = Bounce(a).transform().up();
    EXPECT_NEAR(up.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(up.y, std::sqrt(0.5f), 1e-4f);
    const float across = 2.0f * (4.5f - 0.09f);
    EXPECT_NEAR(Bounce(a).size.y, 3.0f * across * std::sqrt(2.0f), 1e-3f);
    EXPECT_TRUE(Bounce(a).enabled());
}

TEST_F(ArrowLineTest, ABallCannotPassAGapNarrowerThanItselfWhereARayWould) {
    // Two blocks 0.12 apart straight ahead: a ray passes between them, a ball of 0.16 does not.
    f.MakeBox("Left", {-0.6f, 0}, {1.08f, 1.08f});
    f.MakeBox("Right", {0.6f, 0}, {1.08f, 1.08f});
    f.MakeBox("Ceiling", {0, 5.25f}, {9, 0.5f});
    ArrowLine* a = MakePreview({0.01f, -6});
    EXPECT_TRUE(Physics2D::Raycast({0.01f, -6}, {0, 1}, 100.0f, ArrowLine::kReflectMask)
                    .transform->gameObject()
                    ->name == "Ceiling");
    a->ShowMySelf(90.0f);
    ASSERT_TRUE(a->path().hit);
    // It touches the right block's lower left corner and bounces down and to the right.
    EXPECT_NEAR(a->path().point.x, 0.06f, 0.011f);
    EXPECT_NEAR(a->path().point.y, -0.54f, 0.011f);
    EXPECT_LT(a->path().centre.y, -0.54f);
    EXPECT_LT(a->path().bounce.y, 0.0f);
}

TEST_F(ArrowLineTest, BouncedPathMeetingNothingHidesTheBounce) {
    f.MakeBox("Ceiling", {0, 5.25f}, {9, 0.5f});
    ArrowLine* a = MakePreview({0, -6});
    a->ShowMySelf(90.0f);
    EXPECT_FALSE(Bounce(a).enabled());
    EXPECT_FALSE(a->path().bounceHit);
    EXPECT_NEAR(Line(a).size.y, 5.0f * (11.0f - 0.09f), 1e-3f);
}

TEST_F(ArrowLineTest, AMovingBlockIsMetWhereItWillBeWhenTheBallArrives) {
    // A block 10 units up descending at 1.25 units a second: a ball at 12.5 gets there in
    // about 0.8 s, when the block has come 1 unit down. The preview must know it.
    GameObject* block = f.MakeBox("Block", {0, 4.0f}, {1.08f, 1.08f});
    auto* body = block->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    body->SetVelocity({0, -1.25f});
    f.rt.Advance(2);  // a step has moved it
    const float face = block->transform().position().y - 0.54f - 0.01f;
    ArrowLine* a = MakePreview({0, -6});
    a->ShowMySelf(90.0f);
    ASSERT_TRUE(a->path().hit);
    // The ball's edge meets the face when 12.5 t + 1.25 t covers the gap.
    const float gap = face - (-6.0f + 0.08f);
    const float t = gap / (12.5f + 1.25f);
    EXPECT_NEAR(a->path().centre.y, -6.0f + 12.5f * t, 1e-3f);
}

TEST_F(ArrowLineTest, TheBouncedPathMeetsAMovingBlockWhereItWillBeAfterBothLegs) {
    // Straight right to a wall, back left towards a block that comes to meet the ball at 1.25
    // units a second. The bounced leg starts when the ball reaches the wall, by when the block
    // has moved on: the second sweep must count the first leg's time too.
    f.MakeBox("Right", {4.75f, 0}, {0.5f, 17});
    GameObject* block = f.MakeBox("Block", {-3.0f, 0}, {1.08f, 1.08f});
    auto* body = block->AddComponent<Rigidbody2D>();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    body->SetVelocity({1.25f, 0});
    f.rt.Advance(2);  // a step has moved it
    const float face = block->transform().position().x + 0.54f + 0.01f;
    ArrowLine* a = MakePreview({0, 0});
    a->ShowMySelf(0.0f);
    ASSERT_TRUE(a->path().hit);
    const float wall = 4.5f - 0.08f - 0.01f;  // the ball's centre where it touches the wall
    EXPECT_NEAR(a->path().centre.x, wall, 1e-4f);
    EXPECT_NEAR(a->path().bounce.x, -1.0f, 1e-5f);
    ASSERT_TRUE(a->path().bounceHit);
    // After t1 at the wall the ball's edge meets the face when 12.5 (t - t1) + 1.25 t covers
    // what lay between them at the start.
    const float t1 = wall / 12.5f;
    const float t = (wall + 12.5f * t1 - 0.08f - face) / (12.5f + 1.25f);
    EXPECT_NEAR(a->path().next.x, wall - 12.5f * (t - t1), 1e-3f);
    EXPECT_NEAR(a->path().next.y, 0.0f, 1e-4f);
    EXPECT_TRUE(Bounce(a).enabled());
    EXPECT_NEAR(Bounce(a).size.y, 3.0f * (wall - a->path().next.x), 1e-3f);
}

TEST_F(ArrowLineTest, MissingSegmentsAreReportedAndNothingIsDrawn) {
    GameObject* go = f.rt.scene().CreateObject("ArrowLine");
    LogCapture log;
    auto* a = go->AddComponent<ArrowLine>();
    a->ShowMySelf(120.0f);
    EXPECT_EQ(log.Count(LogLevel::Info, " ArrowLine 缺少线的精灵"), 1);
    EXPECT_EQ(log.Count(LogLevel::Info, " ArrowLine 缺少反射线的精灵"), 1);
    EXPECT_NEAR(go->transform().rotation(), 30.0f, 1e-5f);  // it still turns

    ArrowLine* shipped = MakePreview({0, 0});
    shipped->DoDestroy();
    EXPECT_FALSE(shipped->_lineSprite);
    shipped->ShowMySelf(100.0f);
    EXPECT_NEAR(shipped->transform().rotation(), 10.0f, 1e-5f);
}

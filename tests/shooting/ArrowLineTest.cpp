// The aim preview: the ray casts on layer 11, the ball-centre offset, and the length,
// placement and turn of its two dotted segments.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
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

TEST_F(ArrowLineTest, BallCentreOffsetCountsZeroAsPositive) {
    struct Case {
        Vector2 n, expected;
    } cases[] = {
        {{0, -1}, {0.01f, -0.09f}}, {{0, 1}, {0.01f, 0.09f}},           {{1, 0}, {0.09f, 0.01f}},
        {{-1, 0}, {-0.09f, 0.01f}}, {{-0.6f, 0.8f}, {-0.058f, 0.074f}},
    };
    for (const Case& c : cases) {
        Vector2 o = ArrowLine::BallCentreOffset(0.08f, c.n);
        EXPECT_NEAR(o.x, c.expected.x, 1e-6f) << c.n.x << "," << c.n.y;
        EXPECT_NEAR(o.y, c.expected.y, 1e-6f) << c.n.x << "," << c.n.y;
    }
}

TEST_F(ArrowLineTest, StraightUpAtACeilingBouncesStraightBackDown) {
    f.MakeBox("Ceiling", {0, 5.25f}, {9, 0.5f});
    f.MakeBox("Floor", {0, -7.25f}, {9, 0.5f});
    ArrowLine* a = MakePreview({0, -6});
    a->ShowMySelf(90.0f);
    EXPECT_NEAR(a->transform().rotation(), 0.0f, 1e-5f);
    // Muzzle to the ceiling's face: 11 units, in line units of 1/5.
    EXPECT_NEAR(Line(a).size.y, 5.0f * 11.0f, 1e-3f);
    EXPECT_TRUE(Bounce(a).enabled());
    Vector2 start = Bounce(a).transform().position();
    EXPECT_NEAR(start.x, 0.0f, 1e-5f);
    EXPECT_NEAR(start.y, 5.0f, 1e-4f);
    // Back down from the ceiling; the second ray started 0.01 to the right (zero is positive)
    // and 0.09 below the face, and met the floor's face at y = -7.
    Vector2 up = Bounce(a).transform().up();
    Vector2 toSecond = Vector2{0.01f, -12.0f}.Normalized();
    EXPECT_NEAR(up.x, toSecond.x, 1e-5f);
    EXPECT_NEAR(up.y, toSecond.y, 1e-5f);
    EXPECT_NEAR(Bounce(a).size.y, 3.0f * (Vector2{0.01f, -12.0f}.Magnitude() - 0.08f), 1e-3f);
}

TEST_F(ArrowLineTest, CloseWallGivesAShortLineAndAMirroredBounce) {
    f.MakeBox("Right", {4.75f, 0}, {0.5f, 17}, "Untagged", 11);
    f.MakeBox("Left", {-4.75f, 0}, {0.5f, 17}, "Untagged", 11);
    f.MakeBox("NotReflecting", {2.0f, 2.0f}, {0.5f, 0.5f}, "Untagged", 0);  // on another layer
    ArrowLine* a = MakePreview({3.5f, -6});
    a->ShowMySelf(45.0f);
    EXPECT_NEAR(a->transform().rotation(), -45.0f, 1e-4f);
    // From x 3.5 to the face at 4.5: a diagonal of 1 x sqrt(2).
    EXPECT_NEAR(Line(a).size.y, 5.0f * std::sqrt(2.0f), 1e-3f);
    Vector2 hit = Bounce(a).transform().position();
    EXPECT_NEAR(hit.x, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.y, -5.0f, 1e-4f);
    // Leaves at the mirrored angle, 135 degrees, from the ball centre beside the hit: the
    // second ray starts at (4.41, -4.99) and meets the left wall's face at x = -4.5.
    Vector2 up = Bounce(a).transform().up();
    Vector2 second{-4.5f, -4.99f + 8.91f};
    Vector2 expected = (second - hit).Normalized();
    EXPECT_NEAR(up.x, expected.x, 1e-4f);
    EXPECT_NEAR(up.y, expected.y, 1e-4f);
    EXPECT_NEAR(Bounce(a).size.y, 3.0f * (Vector2::Distance(second, hit) - 0.08f), 1e-3f);
    EXPECT_TRUE(Bounce(a).enabled());
}

TEST_F(ArrowLineTest, BouncedRayMeetingNothingHidesTheBounce) {
    f.MakeBox("Ceiling", {0, 5.25f}, {9, 0.5f});
    ArrowLine* a = MakePreview({0, -6});
    a->ShowMySelf(90.0f);
    EXPECT_FALSE(Bounce(a).enabled());
    EXPECT_NEAR(Line(a).size.y, 55.0f, 1e-3f);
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

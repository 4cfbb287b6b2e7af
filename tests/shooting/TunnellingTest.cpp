// Balls at 50 units per second over a full field for 10,000 physics steps: none ends up inside
// a block or beyond the walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/Physics2D.h"
#include "tests/shooting/ShootingTestKit.h"

using namespace engine;
using shootingtest::Field;
using shootingtest::kStepX;

TEST(TunnellingTest, FastBallsStayBetweenTheWallsAndOutOfTheBlocks) {
    Field f;
    Physics2D::IgnoreLayerCollision(BatteryCtr::kBallLayer, BatteryCtr::kBallLayer);
    Random::Seed(7);
    f.gm->ballSpeed = 50.0f;
    // The walls of a 9 x 16 view, as the layout places them.
    f.MakeBox("Top", {0, 7.4f}, {10, 0.5f});
    f.MakeBox("Bottom", {0, -7.45f}, {10, 0.5f});
    f.MakeBox("Left", {-4.75f, 0}, {0.5f, 17});
    f.MakeBox("Right", {4.75f, 0}, {0.5f, 17});
    // Eight full rows of blocks below the top wall, with the grid's 0.12 gaps.
    const float pitch = kStepX + 0.12f;
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> blocks;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 7; ++col) {
            Vector2 c{-4.5f + 0.06f + kStepX * 0.5f + static_cast<float>(col) * pitch,
                      6.55f - kStepX * 0.5f - static_cast<float>(row) * pitch};
            f.MakeBlock(c, 1000000, 1000000, "Untagged", true);
            blocks.push_back({c.x - kStepX * 0.5f, c.y - kStepX * 0.5f, c.x + kStepX * 0.5f,
                              c.y + kStepX * 0.5f});
        }
    std::vector<BallCtr*> balls;
    for (int i = 0; i < 40; ++i) {
        float a = Random::Range(20.0f, 160.0f) * kDeg2Rad;
        balls.push_back(
            f.MakeBall({Random::Range(-4.0f, 4.0f), -6.5f}, {std::cos(a), std::sin(a)}));
    }

    int inside = 0, outside = 0;
    for (int step = 0; step < 10000; ++step) {
        f.rt.Advance(1, 50.0);  // one fixed step per frame
        for (BallCtr* b : balls) {
            Vector2 p = b->transform().position();
            if (p.x < -4.5f || p.x > 4.5f || p.y < -7.2f || p.y > 7.15f) ++outside;
            for (const Box& k : blocks)
                if (p.x > k.x0 && p.x < k.x1 && p.y > k.y0 && p.y < k.y1) ++inside;
        }
    }
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(outside, 0);
    for (BallCtr* b : balls) EXPECT_NEAR(b->rigi->velocity().Magnitude(), 50.0f, 1e-2f);
}

// The same field with a thousand balls: none may reach into a block or a wall, in any step,
// and every one keeps its speed. BALLSTREAM_SOAK_STEPS sets the length (the default keeps the
// suite quick; the full soak is 10000 steps, see the README).
TEST(TunnellingTest, AThousandFastBallsStayOutOfEveryBlock) {
    const char* env = std::getenv("BALLSTREAM_SOAK_STEPS");
    const int steps = env ? std::max(1, std::atoi(env)) : 2000;
    Field f;
    Physics2D::IgnoreLayerCollision(BatteryCtr::kBallLayer, BatteryCtr::kBallLayer);
    f.MakeWalls();
    Random::Seed(11);
    f.gm->ballSpeed = 50.0f;
    const float pitch = kStepX + 0.12f;
    const Vector2 first{-4.5f + 0.06f + kStepX * 0.5f, 6.55f - kStepX * 0.5f};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 7; ++col)
            f.MakeBlock(
                first + Vector2{static_cast<float>(col) * pitch, static_cast<float>(-row) * pitch},
                1000000, 1000000, "Untagged", true);
    std::vector<BallCtr*> balls;
    for (int i = 0; i < 1000; ++i) {
        const float a = Random::Range(20.0f, 160.0f) * kDeg2Rad;
        balls.push_back(f.MakeBall({Random::Range(-4.3f, 4.3f), Random::Range(-6.9f, -4.0f)},
                                   {std::cos(a), std::sin(a)}));
    }
    const float r = 0.08f - 1e-3f;  // the ball's radius, less a rounding margin
    // How deep a circle at `p` reaches into the block nearest to it (0: not at all).
    auto intoBlock = [&](Vector2 p) {
        const int col = static_cast<int>(std::lround((p.x - first.x) / pitch));
        const int row = static_cast<int>(std::lround((first.y - p.y) / pitch));
        if (col < 0 || col > 6 || row < 0 || row > 7) return false;
        const Vector2 c =
            first + Vector2{static_cast<float>(col) * pitch, static_cast<float>(-row) * pitch};
        const float dx = std::max(std::fabs(p.x - c.x) - kStepX * 0.5f, 0.0f);
        const float dy = std::max(std::fabs(p.y - c.y) - kStepX * 0.5f, 0.0f);
        return dx * dx + dy * dy < r * r;
    };
    int inside = 0, outside = 0;
    for (int step = 0; step < steps; ++step) {
        f.rt.Advance(1, 50.0);
        for (BallCtr* b : balls) {
            const Vector2 p = b->transform().position();
            if (p.x < -4.5f + r || p.x > 4.5f - r || p.y < -7.2f + r || p.y > 7.15f - r) ++outside;
            if (intoBlock(p)) ++inside;
        }
    }
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(outside, 0);
    for (BallCtr* b : balls) EXPECT_NEAR(b->rigi->velocity().Magnitude(), 50.0f, 1e-2f);
}

// Balls at 50 units per second over a full field for 10,000 physics steps: none ends up inside
// a block or beyond the walls.
#include <gtest/gtest.h>

#include <cmath>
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
            Vector2 c{-4.5f + 0.06f + kStepX * 0.5f + col * pitch,
                      6.55f - kStepX * 0.5f - row * pitch};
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

// Smooth motion at any frame rate: the whole game, headless at 60, 90, 120 and 144 frames per
// second, checked frame by frame where the renderer draws its balls and its lines. What is
// drawn lies between the last two fixed steps, so a moving ball moves in every frame, evenly,
// and never lags its physics by more than one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/Transform.h"
#include "game/CreateCtr.h"
#include "tests/play/ShippedGameKit.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

struct Track {
    Vector2 drawn, actual;
    int frames = 0;  ///< frames in a row this ball has been in flight
};

}  // namespace

TEST(SmoothMotionTest, DrawnBallsAndLinesMoveInEveryFrameAndLagAtMostOneStep) {
    for (double fps : {60.0, 90.0, 120.0, 144.0}) {
        SCOPED_TRACE(fps);
        play_test::ShippedGame g({540, 960, fps});
        ASSERT_TRUE(g.UntilPlaying());
        ASSERT_TRUE(g.FramesUntil([&] { return g.Balls().size() >= 3; }));
        const float speed = g.game()->ballSpeed;
        const float perFrame = speed / static_cast<float>(fps);

        std::map<GameObject*, Track> tracks;
        std::vector<float> steps;
        int checked = 0;
        Transform* line = CreateCtr::Instance()->transform().GetChild(0);
        ASSERT_NE(line, nullptr);
        float lineDrawn = line->drawnPosition().y;
        for (int frame = 0; frame < static_cast<int>(fps / 2); ++frame) {
            g.Frames(1);
            std::map<GameObject*, Track> now;
            for (GameObject* ball : g.Balls()) {
                Track t{ball->transform().drawnPosition(), ball->transform().position(), 1};
                auto before = tracks.find(ball);
                // A ball seen last frame and not sent back and fired again since.
                if (before != tracks.end() &&
                    Vector2::Distance(t.actual, before->second.actual) < 2.0f * speed * kStep) {
                    t.frames = before->second.frames + 1;
                    // Past its first step out of the muzzle (at most two frames at 144).
                    if (t.frames > 4) {
                        const float moved = Vector2::Distance(t.drawn, before->second.drawn);
                        EXPECT_GT(moved, 1e-5f) << "a moving ball stood still in frame " << frame;
                        steps.push_back(moved);
                        ++checked;
                    }
                }
                EXPECT_LE(Vector2::Distance(t.drawn, t.actual), speed * kStep + 1e-3f);
                now[ball] = t;
            }
            tracks.swap(now);
            // The lines descend smoothly too.
            const float y = line->drawnPosition().y;
            EXPECT_LT(y, lineDrawn) << "a line stood still in frame " << frame;
            EXPECT_NEAR(lineDrawn - y, 0.3f / static_cast<float>(fps), 1e-4f);
            EXPECT_LE(std::fabs(y - line->position().y), 0.3f * kStep + 1e-5f);
            lineDrawn = y;
        }
        EXPECT_GT(checked, 20);
        // Between bounces every frame covers the same distance: one frame's worth of flight.
        std::sort(steps.begin(), steps.end());
        ASSERT_FALSE(steps.empty());
        EXPECT_NEAR(steps[steps.size() / 2], perFrame, 0.05f * perFrame);
    }
}

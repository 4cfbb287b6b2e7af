// The aim line tells the truth: over the shipped field (the opening lines of a real run,
// descending), real balls are fired along a table of aims (block faces, corners, the 0.12
// gaps between blocks, the walls) and each one's first bounce is compared with the preview
// drawn for that aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/CreateCtr.h"
#include "shooting/ArrowLine.h"
#include "shooting/BatteryCtr.h"
#include "tests/physics/PhysicsTestKit.h"
#include "tests/play/ShippedGameKit.h"

using namespace engine;

namespace {

/// The blocks of the lowest line, left to right, where they stand now.
struct Line {
    std::vector<Vector2> blocks;
    float bottom = 0.0f;  ///< the height of their lower faces
    float half = 0.0f;    ///< half a block edge
    /// The middle of the gap right of block i.
    float Gap(size_t i) const { return (blocks[i].x + blocks[i + 1].x) * 0.5f; }
};

Line LowestLine(Vector2 pivot) {
    Line out;
    Transform* line = CreateCtr::Instance()->transform().Find("1");
    if (!line) return out;
    for (Transform* b : line->children()) out.blocks.push_back(b->position());
    std::sort(out.blocks.begin(), out.blocks.end(), [](Vector2 a, Vector2 b) { return a.x < b.x; });
    out.half = GameMain::Instance()->stepX * 0.5f;
    if (out.blocks.empty()) return out;
    out.bottom = out.blocks[0].y - out.half;
    // The line goes on descending while a ball flies up to it: aim where it will be.
    const GameMain* gm = GameMain::Instance();
    const float flight = (out.bottom - pivot.y) / gm->ballSpeed;
    const float drop = gm->blockSetSpeed * flight / (1.0f + gm->blockSetSpeed / gm->ballSpeed);
    out.bottom -= drop;
    for (Vector2& b : out.blocks) b.y -= drop;
    return out;
}

struct Aim {
    std::string what;
    /// A world point the aim passes through, from the line as it stands.
    std::function<Vector2(const Line&, const Rect&, Vector2 pivot)> target;
};

}  // namespace

TEST(AimTruthTest, RealBallsFirstBounceWhereThePreviewShows) {
    Log::SetConsoleEnabled(false);
    play_test::ShippedGame g;
    ASSERT_TRUE(g.UntilPlaying());
    GameMain* gm = g.game();
    gm->firepower = 0;            // nothing breaks while the table runs
    gm->maxShootBallCount = 100;  // a free slot whenever an aim is set
    gm->isCreateBall = false;
    BatteryCtr* bat = g.scene().FindObjectOfType<BatteryCtr>();
    ASSERT_TRUE(bat);
    const Vector2 pivot = bat->transform().position();

    ASSERT_EQ(LowestLine(pivot).blocks.size(), 7u);
    // Aims up the field at a line (lower faces, corners, 0.12 gaps) and at the walls, from
    // the launcher's pivot: the ball's path runs through it.
    auto at = [](float dx, float dy) {
        return [dx, dy](const Line&, const Rect&, Vector2 from) { return from + Vector2{dx, dy}; };
    };
    const std::vector<Aim> aims = {
        {"a face straight ahead",
         [](const Line& l, const Rect&, Vector2) {
             return Vector2{l.blocks[3].x + 0.2f, l.bottom};
         }},
        {"a face to the left",
         [](const Line& l, const Rect&, Vector2) {
             return Vector2{l.blocks[1].x - 0.3f, l.bottom};
         }},
        {"the middle of a 0.12 gap",
         [](const Line& l, const Rect&, Vector2) {
             return Vector2{l.Gap(3), l.bottom};
         }},
        {"a 0.12 gap, 0.03 off its middle",
         [](const Line& l, const Rect&, Vector2) {
             return Vector2{l.Gap(3) + 0.03f, l.bottom};
         }},
        {"a gap on the left, 0.02 off",
         [](const Line& l, const Rect&, Vector2) {
             return Vector2{l.Gap(1) - 0.02f, l.bottom};
         }},
        {"a lower corner",
         [](const Line& l, const Rect&, Vector2) {
             return Vector2{l.blocks[5].x + l.half + 0.06f, l.bottom};
         }},
        {"past a corner into a gap, onto the next block's corner",
         [](const Line& l, const Rect&, Vector2) {
             return Vector2{l.blocks[5].x + l.half + 0.1f, l.bottom};
         }},
        {"the 0.06 gap beside the left wall",
         [](const Line& l, const Rect& f, Vector2) {
             return Vector2{f.xMin() + 0.03f, l.bottom};
         }},
        {"the left wall, steep", at(-5.0f, 1.0f)},
        {"the right wall, steep", at(5.0f, 1.2f)},
        {"the right wall, higher up", at(3.0f, 2.5f)},
    };

    Camera* cam = Camera::main();
    for (const Aim& aim : aims) {
        SCOPED_TRACE(aim.what);
        const Vector2 dir =
            (aim.target(LowestLine(pivot), gm->screenRect, pivot) - pivot).Normalized();
        // The finger held on the line of the aim, above the launcher.
        const Vector2 px = cam->WorldToScreenPoint(pivot + dir * 3.0f);
        Input::InjectPointerMove(px);
        Input::InjectPointerDown(px);
        gm->isCreateBall = true;
        // The next ball fired leaves along the aim that the preview drew when the ball was
        // launched: it leaves in the first fixed step after the frame that drew it.
        const Transform& muzzle = bat->sendBallPos->transform();
        GameObject* ball = nullptr;
        ArrowLine::Path path;
        g.Frames(1);  // the launcher turns to the aim
        // A ball that left in that frame's steps left before the turn.
        const std::vector<GameObject*> before = g.Balls();
        // A ball leaves in the fixed step it is due in: it is seen a step from the muzzle.
        const float oneStep = gm->ballSpeed * Time::fixedDeltaTime() * 1.001f;
        g.FramesUntil(
            [&] {
                for (GameObject* b : g.Balls())
                    if (Vector2::Distance(b->transform().position(), muzzle.position()) <=
                            oneStep &&
                        std::find(before.begin(), before.end(), b) == before.end())
                        ball = b;
                if (!ball) path = bat->arrow()->path();
                return ball != nullptr;
            },
            5);
        ASSERT_TRUE(ball) << "no ball left the muzzle";
        gm->isCreateBall = false;  // the stream waits for the next aim
        ASSERT_TRUE(path.hit);
        auto* probe = ball->AddComponent<physics_test::ContactRecorder>();
        ASSERT_TRUE(g.FramesUntil([&] { return !probe->details.empty(); }, 120));
        const Vector2 point{probe->details[0].point.x, probe->details[0].point.y};
        const Vector2 normal{probe->details[0].normal.x, probe->details[0].normal.y};
        EXPECT_LE(Vector2::Distance(point, path.point), 0.05f)
            << "preview (" << path.point.x << ", " << path.point.y << "), ball (" << point.x << ", "
            << point.y << ")";
        // Where each goes one unit after the bounce.
        const Vector2 up = muzzle.up();
        const Vector2 bounce = Vector2::Reflect(up, normal);
        EXPECT_LE(Vector2::Distance(bounce, path.bounce), 0.05f)
            << "preview (" << path.bounce.x << ", " << path.bounce.y << "), ball (" << bounce.x
            << ", " << bounce.y << ")";
        engine::Destroy(probe);
        Input::InjectPointerUp(px);
        g.Frames(1);
    }
}

// Every aim inside the limits fires: the shipped scene and panels, on the shortest and the
// tallest view, aimed just inside the 80-degree limits to both sides. Each ball leaves the
// muzzle clear of the recycle border and of the walls, and flies off instead of going
// straight back to the pool.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "shooting/BatteryCtr.h"
#include "tests/play/ShippedGameKit.h"

using namespace engine;

TEST(SteepAimTest, BallsLeaveAtTheAimLimitsOnEveryView) {
    Log::SetConsoleEnabled(false);
    for (int height : {960, 1170}) {
        play_test::ShippedGame g({540, height});
        ASSERT_TRUE(g.UntilPlaying());
        GameMain* gm = g.game();
        gm->maxShootBallCount = 100;
        BatteryCtr* bat = g.scene().FindObjectOfType<BatteryCtr>();
        ASSERT_TRUE(bat);
        GameObject* border = g.scene().FindWithTag("RecycleBorder");
        ASSERT_TRUE(border);
        auto* box = border->GetComponent<BoxCollider2D>();
        const float borderTop = border->transform().position().y + box->size().y * 0.5f;
        const float radius = 0.08f;
        const float kOneStep = gm->ballSpeed * Time::fixedDeltaTime() * 1.001f;
        const Rect field = gm->screenRect;
        const Vector2 pivot = bat->transform().position();

        for (float limit : {79.9f, -79.9f}) {
            SCOPED_TRACE(std::to_string(height) + " tall, aimed at " + std::to_string(limit));
            // Positive angles turn the muzzle to the left.
            const Vector2 dir = Vector2::up().Rotated(limit);
            const Vector2 px = Camera::main()->WorldToScreenPoint(pivot + dir * 3.0f);
            Input::InjectPointerMove(px);
            Input::InjectPointerDown(px);
            g.Frames(2);
            ASSERT_NEAR(bat->transform().localRotation(), limit, 0.05f);
            const Vector2 muzzle = bat->sendBallPos->transform().position();
            EXPECT_GT(muzzle.y - radius, borderTop) << "the muzzle is in the recycle border";
            EXPECT_GT(muzzle.x - radius, field.xMin());
            EXPECT_LT(muzzle.x + radius, field.xMax());

            // The balls fired at this aim over a third of a second: each is seen well away
            // from the muzzle, on its way to the wall, before it comes back down.
            std::set<GameObject*> fired, left;
            for (int frame = 0; frame < 30; ++frame) {
                g.Frames(1);
                for (GameObject* b : g.Balls()) {
                    const Vector2 at = b->transform().position();
                    // A ball leaves in the fixed step it is due in: at most one step from the
                    // muzzle.
                    if (frame < 20 && Vector2::Distance(at, muzzle) <= kOneStep) fired.insert(b);
                    if (fired.count(b) && Vector2::Distance(at, muzzle) > 1.0f) left.insert(b);
                }
            }
            EXPECT_GE(fired.size(), 5u);
            EXPECT_EQ(left.size(), fired.size()) << "balls went straight back to the pool";
            Input::InjectPointerUp(px);
            g.Frames(1);
        }
    }
}

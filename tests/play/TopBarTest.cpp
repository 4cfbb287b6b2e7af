// A clear top bar: the playfield starts at the in-run top bar's lower edge on the shortest
// and the tallest view. The top wall's face is there, a new line starts out of sight above it
// and slides in, and lines pushed up under the bar (as a revive does) never show through it.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/CreateCtr.h"
#include "tests/play/ShippedGameKit.h"

using namespace engine;

TEST(TopBarTest, LinesAreDrawnOnlyBelowTheTopBar) {
    Log::SetConsoleEnabled(false);
    for (int height : {960, 1170}) {
        SCOPED_TRACE(height);
        play_test::ShippedGame g({540, height});
        ASSERT_TRUE(g.UntilPlaying());
        GameMain* gm = g.game();
        gm->firepower = 0;  // the texts in the bar stay as they are
        gm->isCreateBall = false;
        g.Frames(10);

        // The bar's lower edge, where the field starts.
        GameObject* panel = g.scene().Find("InGameUICtr(Clone)");
        ASSERT_TRUE(panel);
        Transform* barTf = panel->transform().Find("TopBar");
        ASSERT_TRUE(barTf);
        GameObject* bar = barTf->gameObject();
        float x, y, w, h;
        bar->transform().LocalRect(x, y, w, h);
        const float edge = bar->transform().TransformPoint({0.0f, y}).y;
        EXPECT_NEAR(gm->fieldTop, edge, 1e-3f);
        const BoxCollider2D* top = gm->topWall.get();
        EXPECT_NEAR(top->transform().position().y - top->size().y * 0.5f, edge, 1e-3f);
        // The newest line started just out of sight: its lower faces at the edge.
        EXPECT_NEAR(CreateCtr::Instance()->vector.y - gm->stepX * 0.5f, edge, 1e-3f);

        // The bar looks the same with lines pushed up under it as without them.
        auto before = g.Shot();
        ASSERT_TRUE(before);
        const float lift = (gm->stepX + 0.12f) * 5.0f;
        for (Transform* line : CreateCtr::Instance()->transform().children())
            line->SetPosition(line->position() + Vector2{0.0f, lift});
        auto after = g.Shot();
        ASSERT_TRUE(after);
        const int barBottom = static_cast<int>(GameMain::kTopBarUnits / 2.0f);  // 540 of 1080
        int barDiffers = 0, fieldDiffers = 0;
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < 540; ++px) {
                const bool differs = play_test::ShippedGame::Pixel(before.get(), px, py) !=
                                     play_test::ShippedGame::Pixel(after.get(), px, py);
                (py < barBottom - 1 ? barDiffers : fieldDiffers) += differs;
            }
        EXPECT_EQ(barDiffers, 0) << "lines show through the top bar";
        EXPECT_GT(fieldDiffers, 1000) << "the lines did not move";
    }
}

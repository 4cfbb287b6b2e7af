// The view follows the window: a resize (a desktop window dragged from 9:16 to 9:19.5, a phone
// turned and back) picks the view's shape again and lays the playfield out for it, as at
// start-up; a run's field keeps the shape it was laid out in until it is cleared.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider2D.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "framework/ui/QUISingleton.h"
#include "tests/play/ShippedGameKit.h"

namespace {

/// The block edge of a view `height` pixels tall (540 wide; the camera is 16 units high).
float StepFor(int height) {
    return 16.0f * 540.0f / static_cast<float>(height) / 7.0f - 0.12f;
}

}  // namespace

TEST(ViewFollowsWindowTest, EveryResizePicksTheShapeAgainAndTheFieldIsLaidOutForIt) {
    play_test::GameOptions o;
    o.autostart = false;
    play_test::ShippedGame g(o);
    QUISingleton* ui = QUISingleton::Instance();
    ASSERT_TRUE(g.FramesUntil([&] { return ui->WindowName() == "StartUICtr"; }));
    g.ClosePopups();
    auto* render = g.rt().GetModule<engine::RenderModule>();
    GameMain* gm = g.game();
    EXPECT_NEAR(gm->stepX, StepFor(960), 1e-4f);

    // Taller: the 9:19.5 view, its narrower field, the walls at its edges.
    ASSERT_TRUE(render->ResizeHeadless(540, 1170));
    g.Frames(2);
    EXPECT_EQ(engine::Screen::height(), 1170);
    EXPECT_NEAR(gm->stepX, StepFor(1170), 1e-4f);
    EXPECT_NEAR(gm->leftWall->transform().position().x, -8.0f * 540.0f / 1170.0f - 0.25f, 1e-3f);
    // A landscape window: the 9:16 view, letterboxed; then a phone's shape between the two.
    ASSERT_TRUE(render->ResizeHeadless(1920, 1080));
    g.Frames(2);
    EXPECT_EQ(engine::Screen::height(), 960);
    EXPECT_NEAR(gm->stepX, StepFor(960), 1e-4f);
    ASSERT_TRUE(render->ResizeHeadless(720, 1480));
    g.Frames(2);
    EXPECT_EQ(engine::Screen::height(), 1110);

    // A run: its field keeps its shape through a resize ...
    ASSERT_TRUE(g.Tap("btnStart"));
    ASSERT_TRUE(g.UntilPlaying());
    const float runStep = gm->stepX;
    ASSERT_TRUE(render->ResizeHeadless(540, 960));
    g.Frames(10);
    EXPECT_EQ(engine::Screen::height(), 1110);
    EXPECT_EQ(gm->stepX, runStep);
    // ... and takes the window's once the run is left and its field cleared.
    ASSERT_TRUE(g.Tap("btnStop"));
    ASSERT_TRUE(g.Tap("btnMenu"));
    ASSERT_TRUE(g.FramesUntil([&] { return engine::Screen::height() == 960; }, 120));
    EXPECT_NEAR(gm->stepX, StepFor(960), 1e-4f);
}

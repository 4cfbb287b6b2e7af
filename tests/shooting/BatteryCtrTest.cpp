// The launcher: its pool, aiming within the limits and around the top UI, the firing cadence
// and its cap, re-arming without doubling the stream, and the Near distance with its cursor.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layers.h"
#include "shooting/ArrowLine.h"
#include "tests/shooting/ShootingTestKit.h"

using namespace engine;
using shootingtest::Field;

namespace {

class BatteryTest : public ::testing::Test {
protected:
    int Lent() { return QPoolSingleton::Instance()->GetPoolActiveCount("BallPool"); }
    /// Holds the pointer at a world point for one frame.
    void Hold(Vector2 world) {
        Input::InjectPointerMove(f.Px(world));
        Input::InjectPointerDown(f.Px(world));
        f.rt.Advance(1);
    }
    Field f;
};

}  // namespace

TEST_F(BatteryTest, CreatingTheLauncherRegistersTheBallPool) {
    f.MakeLauncher();
    QPoolSingleton::SpawnPool* pool = QPoolSingleton::Instance()->FindPool("BallPool");
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->maxCount(), 150);
    EXPECT_FALSE(pool->isAutoHide());
    EXPECT_EQ(Lent(), 0);
}

TEST_F(BatteryTest, StartFindsTheContainerAndHidesThePreview) {
    BatteryCtr* bat = f.MakeLauncher({1.0f, -6.0f});
    f.rt.Advance(1);
    EXPECT_EQ(bat->parentTf.get(), f.ballTf);
    EXPECT_EQ(f.ballTf->transform().position(), (Vector2{1.0f, -5.5f}));  // at the muzzle
    ASSERT_TRUE(bat->arrow());
    EXPECT_FALSE(bat->arrow()->gameObject()->activeSelf());
}

TEST_F(BatteryTest, AimingTurnsTowardThePointerOnlyStrictlyInsideTheLimits) {
    BatteryCtr* bat = f.MakeLauncher({0.0f, 0.0f});
    f.rt.Advance(1);
    const float bearing45 = BatteryCtr::AngleBetweenPoints({0, 0, 0}, {-3, 3, 0});  // up-left
    struct Case {
        const char* what;
        Vector2 pointer;
        float maxLimit;
        bool turns;
    } cases[] = {
        {"up-left, inside", {-3, 3}, 80.0f, true},
        {"exactly at the upper limit", {-3, 3}, bearing45 - 90.0f, false},
        {"below the launcher", {-3, -1}, 80.0f, false},
        {"straight left (90)", {-3, 0}, 80.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bat->transform().SetLocalRotation(7.0f);
        bat->MaxRotateAngle = c.maxLimit;
        Hold(c.pointer);
        float expected = BatteryCtr::AngleBetweenPoints({0, 0, 0}, Vector3(c.pointer)) - 90.0f;
        EXPECT_FLOAT_EQ(bat->angle, expected);
        EXPECT_FLOAT_EQ(bat->transform().localRotation(), c.turns ? expected : 7.0f);
        EXPECT_FLOAT_EQ(bat->diff, 0.0f);
        // The preview is shown while aiming, along the launcher's direction: to the pointer
        // inside the limits, the launcher's last direction outside them.
        EXPECT_TRUE(bat->arrow()->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(bat->arrow()->transform().rotation(), c.turns ? expected : 7.0f);
        Input::InjectPointerUp(f.Px(c.pointer));
        f.rt.Advance(1);
        EXPECT_FALSE(bat->arrow()->gameObject()->activeSelf());
        EXPECT_FALSE(bat->isClick);
    }
    EXPECT_NEAR(BatteryCtr::AngleBetweenPoints({0, 0, 0}, {0, 5, 0}), 90.0f, 1e-5f);
}

TEST_F(BatteryTest, PressOnTheTopUiDoesNotAimAndADragOntoItKeepsFollowing) {
    // A top bar on "TopUI" over the upper quarter of the window.
    GameObject* canvas = f.rt.scene().CreateObject("Canvas");
    canvas->layer = LayerNames::kUI;
    canvas->transform().MakeRect();
    canvas->AddComponent<Canvas>();
    GameObject* bar = f.rt.scene().CreateObject("TopBar", &canvas->transform());
    bar->layer = LayerNames::kTopUI;
    RectData& r = bar->transform().MakeRect();
    r.anchorMin = {0, 0.75f};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    bar->AddComponent<Image>();

    BatteryCtr* bat = f.MakeLauncher({0.0f, 0.0f});
    f.gm->maxShootBallCount = 100;
    bat->Reset();
    f.rt.Advance(1);
    Hold({-2.0f, 7.0f});  // on the bar
    EXPECT_FALSE(bat->isClick);
    EXPECT_FLOAT_EQ(bat->transform().localRotation(), 0.0f);
    EXPECT_FALSE(bat->arrow()->gameObject()->activeSelf());
    Input::InjectPointerUp(f.Px({-2.0f, 7.0f}));
    f.rt.Advance(3);
    EXPECT_GT(Lent(), 2);  // the stream goes on regardless

    // Begin outside, then drag onto the bar: startPos stays, diff makes up the difference.
    Hold({2.0f, 2.0f});
    Vector3 start = bat->startPos;
    Input::InjectPointerMove(f.Px({-2.0f, 7.0f}));
    f.rt.Advance(1);
    EXPECT_EQ(bat->startPos, start);
    float toPointer = BatteryCtr::AngleBetweenPoints({0, 0, 0}, bat->currentPos) - 90.0f;
    EXPECT_NEAR(bat->transform().localRotation(), toPointer, 1e-3f);
    EXPECT_NE(bat->diff, 0.0f);
    // The preview follows the launcher over the bar as well.
    EXPECT_TRUE(bat->arrow()->gameObject()->activeSelf());
    EXPECT_NEAR(bat->arrow()->transform().rotation(), toPointer, 1e-3f);
}

TEST_F(BatteryTest, AimingEndsAndThePreviewHidesWhenInputGoesOffOrTheDisplayCloses) {
    BatteryCtr* bat = f.MakeLauncher({0.0f, 0.0f});
    bat->Reset();
    f.rt.Advance(1);
    // A failure, a pause or a popup turns input off while the finger is still down.
    Hold({-2.0f, 3.0f});
    ASSERT_TRUE(bat->arrow()->gameObject()->activeSelf());
    f.gm->isReady = false;
    f.rt.Advance(1);
    EXPECT_FALSE(bat->isClick);
    EXPECT_FALSE(bat->arrow()->gameObject()->activeSelf());
    // Input back on, the finger still held: aiming starts again from the held finger.
    f.gm->isReady = true;
    f.rt.Advance(1);
    EXPECT_TRUE(bat->arrow()->gameObject()->activeSelf());
    // The display closing takes the launcher away with its preview.
    bat->gameObject()->SetActive(false);
    EXPECT_FALSE(bat->arrow()->gameObject()->activeSelf());
}

TEST_F(BatteryTest, FiresFiftyBallsASecondUpToTheBallCount) {
    BatteryCtr* bat = f.MakeLauncher();
    f.gm->maxShootBallCount = 150;
    f.gm->ballSpeed = 0.5f;  // slow, so no ball comes back within the second
    bat->Reset();
    EXPECT_EQ(f.gm->ShootBallCount, 1);  // the first ball leaves at once
    f.rt.Advance(60);                    // one second at 60 frames per second: 50 fixed steps
    // The first ball moves in the first step; each of the 49 after it launches one more.
    EXPECT_EQ(f.gm->ShootBallCount, 50);
    EXPECT_EQ(Lent(), 50);

    f.gm->maxShootBallCount = 60;
    f.rt.Advance(60);
    EXPECT_EQ(f.gm->ShootBallCount, 60);  // capped at the ball count
    f.gm->isCreateBall = false;
    f.gm->maxShootBallCount = 150;
    f.rt.Advance(10);
    EXPECT_EQ(f.gm->ShootBallCount, 60);  // firing switched off
}

TEST_F(BatteryTest, ResetWhileFiringKeepsOneStream) {
    BatteryCtr* bat = f.MakeLauncher();
    f.gm->maxShootBallCount = 150;
    f.gm->ballSpeed = 0.5f;
    bat->Reset();
    f.rt.Advance(30);
    bat->Reset();  // the display re-entered while open (a popup over it closed)
    bat->Reset();
    int before = f.gm->ShootBallCount;
    f.rt.Advance(60);
    // One ball a step: the last Reset's own ball had the first of the second's 50 steps.
    EXPECT_EQ(f.gm->ShootBallCount - before, 49);
}

TEST_F(BatteryTest, PausedTimeNeitherFiresNorTurns) {
    BatteryCtr* bat = f.MakeLauncher({0.0f, 0.0f});
    f.gm->maxShootBallCount = 150;
    bat->Reset();
    f.rt.Advance(1);
    Time::SetTimeScale(0.0f);
    f.gm->isReady = false;  // as the pause does
    int before = f.gm->ShootBallCount;
    Hold({-3.0f, 3.0f});
    f.rt.Advance(30);
    EXPECT_EQ(f.gm->ShootBallCount, before);
    EXPECT_FLOAT_EQ(bat->transform().localRotation(), 0.0f);
    Time::SetTimeScale(1.0f);
}

TEST_F(BatteryTest, BallLeavesTheMuzzleAlongItsDirectionAtTheBallSpeed) {
    BatteryCtr* bat = f.MakeLauncher({0.0f, -6.0f});
    f.gm->maxShootBallCount = 1;
    bat->transform().SetLocalRotation(30.0f);  // 30 degrees to the left
    f.rt.Advance(1);
    bat->CreateBall();
    ASSERT_EQ(Lent(), 1);
    GameObject* ball = QPoolSingleton::Instance()->GetAllGo("BallPool").front();
    EXPECT_EQ(ball->transform().parent(), &f.ballTf->transform());
    Vector2 muzzle = bat->sendBallPos->transform().position();
    EXPECT_NEAR(Vector2::Distance(ball->transform().position(), muzzle), 0.0f, 1e-5f);
    f.rt.Advance(1);
    Vector2 v = ball->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_NEAR(v.Magnitude(), 12.5f, 1e-3f);
    EXPECT_NEAR(std::atan2(v.y, v.x) * kRad2Deg, 120.0f, 0.01f);
}

TEST_F(BatteryTest, BallTakenBackInFlightLeavesAgainFromRest) {
    BatteryCtr* bat = f.MakeLauncher({0.0f, -6.0f});
    f.gm->maxShootBallCount = 1;
    f.rt.Advance(1);
    bat->CreateBall();
    f.rt.Advance(3);
    GameObject* ball = QPoolSingleton::Instance()->GetAllGo("BallPool").front();
    // The end of a run returns the ball mid-flight; the next run lends it again.
    QPoolSingleton::Instance()->DisSpawnGo("BallPool");
    f.gm->ShootBallCount = 0;
    bat->transform().SetLocalRotation(-45.0f);
    bat->CreateBall();
    EXPECT_EQ(QPoolSingleton::Instance()->GetAllGo("BallPool").front(), ball);
    Vector2 v = ball->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_NEAR(v.Magnitude(), 1.0f, 1e-4f);  // the launch impulse alone
    f.rt.Advance(1);
    v = ball->GetComponent<Rigidbody2D>()->velocity();
    EXPECT_NEAR(std::atan2(v.y, v.x) * kRad2Deg, 45.0f, 0.01f);
}

TEST_F(BatteryTest, NearFindsTheLowestLiveLineAndWrapsItsCursor) {
    BatteryCtr* bat = f.MakeLauncher({0.0f, -6.0f});
    auto line = [&](int n, float y) {
        GameObject* go = f.rt.scene().CreateObject(std::to_string(n));
        go->transform().SetPosition({-4.0f, y});
        f.lines->gridDic[n] = go;
    };
    // No line at all: 12 keys probed from 1, d = 0, the cursor stays below 13.
    EXPECT_FLOAT_EQ(bat->Near(), 100.0f);
    EXPECT_EQ(bat->temp, 12);

    bat->temp = 1;
    line(3, 2.0f);
    line(4, 3.3f);
    EXPECT_FLOAT_EQ(bat->Near(), (8.0f - 0.5f * shootingtest::kStepX) * 100.0f);
    EXPECT_EQ(bat->temp, 3);  // rests on the oldest live line

    line(2, -5.0f);  // a line closer than half a column plus one unit
    bat->temp = 2;
    EXPECT_FLOAT_EQ(bat->Near(), 100.0f);

    // Lines 12 onward gone, only lower numbers live: one call returns 100 and wraps.
    f.lines->gridDic.erase(3);
    f.lines->gridDic.erase(4);
    f.lines->gridDic.erase(2);
    line(5, 4.0f);
    bat->temp = 12;
    EXPECT_FLOAT_EQ(bat->Near(), 100.0f);
    EXPECT_EQ(bat->temp, 1);
    EXPECT_FLOAT_EQ(bat->Near(), (10.0f - 0.5f * shootingtest::kStepX) * 100.0f);
    EXPECT_EQ(bat->temp, 5);
}

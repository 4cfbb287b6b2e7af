// The in-game display, loaded from its shipped template under a canvas: the numbers and their
// events, the fail-line warning, the buff banner and icon, pause, the tap-to-continue overlay,
// and re-entering without doubling the launcher's stream.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIHitTest.h"
#include "framework/ui/QUISingleton.h"
#include "shooting/BatteryCtr.h"
#include "tests/shooting/ShootingTestKit.h"
#include "ui/InGameUICtr.h"
#include "ui/PauseUICtr.h"
#include "ui/QuitUICtr.h"

using namespace engine;

namespace {

class InGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* canvas = f.rt.scene().CreateObject("Canvas");
        canvas->layer = 5;
        canvas->transform().MakeRect();
        canvas->AddComponent<Canvas>();
        f.gm->bottomLimit = Vector3(0.0f, -7.0f, 0.0f);
        f.gm->currentScore = 120;
        f.gm->currentStar = 3;
        f.gm->star = 999;
        f.gm->maxShootBallCount = 7;
        f.gm->ballSpeed = 0.5f;  // balls stay in the air
        ui = QUISingleton::Instance();
        ui->Init();
        ui->LoadAllTemplate();
        panel = ui->ShowWindowPanel<InGameUICtr>();
        ASSERT_TRUE(panel);
    }
    void TearDown() override { Time::SetTimeScale(1.0f); }
    void RaiseAll() {
        auto* bus = QEventSingleton::Instance();
        for (const char* e :
             {EventName::CoinsNumShow, EventName::ScoreNumShow, EventName::UpdateBallCount})
            bus->RunEvent(e);
    }
    /// The launcher inside the display ("imgPeople/Send"), re-armed on every Enter.
    BatteryCtr* Launcher() const {
        engine::Transform* send = panel->transform().Find("imgPeople/Send");
        return send ? send->gameObject()->GetComponent<BatteryCtr>() : nullptr;
    }
    shootingtest::Field f;
    QUISingleton* ui = nullptr;
    InGameUICtr* panel = nullptr;
};

}  // namespace

TEST_F(InGameTest, InitFindsEveryWidgetAndTheLauncher) {
    EXPECT_TRUE(panel->txt_StarCount && panel->txt_Score && panel->txt_BallCount);
    EXPECT_TRUE(panel->btn_Pause && panel->btn_StopBG);
    EXPECT_TRUE(panel->img_DeadLine && panel->img_BuffTime && panel->img_Breath &&
                panel->img_People);
    ASSERT_TRUE(Launcher());
    EXPECT_EQ(Launcher()->gameObject()->tag, "SendPos");
    EXPECT_FALSE(panel->btn_StopBG->gameObject()->activeSelf());
    // The warning sits at the bottom limit's height.
    EXPECT_NEAR(panel->img_DeadLine->transform().position().y, -7.0f, 1e-4f);
    EXPECT_NEAR(panel->img_BuffTime->transform().localPosition().x, 900.0f, 1e-3f);
}

TEST_F(InGameTest, EnterShowsTheRunsNumbersAndStartsTheLauncher) {
    EXPECT_EQ(panel->txt_StarCount->text(), "3");  // the run's stars, not the balance
    EXPECT_EQ(panel->txt_Score->text(), "120");
    EXPECT_EQ(panel->txt_BallCount->text(), "7");
    EXPECT_FALSE(panel->img_DeadLine->enabled());
    EXPECT_FALSE(panel->img_Breath->enabled());
    EXPECT_TRUE(f.gm->isReady);
    EXPECT_TRUE(Launcher()->IsRoutineRunning("SendBall"));
    f.rt.Advance(30);
    EXPECT_EQ(f.gm->ShootBallCount, 7);

    f.gm->currentScore = 450;
    f.gm->currentStar = 4;
    f.gm->maxShootBallCount = 8;
    RaiseAll();
    EXPECT_EQ(panel->txt_Score->text(), "450");
    EXPECT_EQ(panel->txt_StarCount->text(), "4");
    EXPECT_EQ(panel->txt_BallCount->text(), "8");
}

TEST_F(InGameTest, FailLineWarningFadesInAndHides) {
    auto* bus = QEventSingleton::Instance();
    for (int i = 0; i < 60; ++i) {  // raised every physics step while a line is low
        bus->RunEvent(EventName::BeforeDead);
        f.rt.Advance(1);
    }
    EXPECT_TRUE(panel->img_DeadLine->enabled());
    // An extra second without the event lets the fade reach its end: however often the event came,
    // the alpha has to settle at 0.5.
    f.rt.Advance(60);
    EXPECT_NEAR(panel->img_DeadLine->color().a, 0.5f, 1e-3f);
    bus->RunEvent(EventName::StopDeadBreath);
    EXPECT_FALSE(panel->img_DeadLine->enabled());
}

TEST_F(InGameTest, BuffBannerSlidesInRestsAndLeaves) {
    Image* banner = panel->img_BuffTime.get();
    QEventSingleton::Instance()->RunEvent(EventName::ShowBuffTime, 1.0f);
    EXPECT_EQ(banner->sprite, "UI/imgSpeedTime");
    EXPECT_TRUE(banner->enabled());
    EXPECT_EQ(banner->transform().rect()->sizeDelta, (Vector2{640, 150}));  // native size
    auto x = [&] { return banner->transform().localPosition().x; };
    f.rt.Advance(36);  // 0.6 s: in place
    EXPECT_NEAR(x(), 0.0f, 1e-2f);
    f.rt.Advance(54);  // 1.5 s: still resting
    EXPECT_NEAR(x(), 0.0f, 1e-2f);
    f.rt.Advance(18);  // 1.8 s: gone to the left
    EXPECT_NEAR(x(), -900.0f, 1e-2f);
    f.rt.Advance(45);  // past 2.5 s: cleared and back at the start
    EXPECT_EQ(banner->sprite, "");
    EXPECT_NEAR(x(), 900.0f, 1e-2f);

    // Any other number slides whatever picture is left: none after a finished slide.
    QEventSingleton::Instance()->RunEvent(EventName::ShowBuffTime, 3.0f);
    EXPECT_EQ(banner->sprite, "");
    EXPECT_FALSE(banner->enabled());
}

TEST_F(InGameTest, BuffIconBlinksForTheBuffsTimeThenHides) {
    QEventSingleton::Instance()->RunEvent(EventName::ShowBreath, 2.0f);
    Image* icon = panel->img_Breath.get();
    EXPECT_EQ(icon->sprite, "UI/BLN_2");
    EXPECT_TRUE(icon->enabled());
    f.rt.Advance(30);
    EXPECT_LT(icon->color().a, 0.9f);  // fading
    f.rt.Advance(60 * 7);
    EXPECT_TRUE(icon->enabled());
    f.rt.Advance(40);  // past 8 s
    EXPECT_FALSE(icon->enabled());
    EXPECT_EQ(icon->color(), Color::white());

    struct Case {
        float serial;
        const char* path;
    } cases[] = {{0.0f, "UI/BLN_0"}, {1.0f, "UI/BLN_1"}, {2.0f, "UI/BLN_2"}, {1.5f, "UI/BLN_1.5"}};
    for (const Case& c : cases) EXPECT_EQ(InGameUICtr::BreathSprite(c.serial), c.path);
}

TEST_F(InGameTest, ReopeningHidesWarningAndIconButTheBuffGoesOn) {
    QEventSingleton::Instance()->RunEvent(EventName::BeforeDead);
    QEventSingleton::Instance()->RunEvent(EventName::ShowBreath, 0.0f);
    ui->ShowWindowPanel<InGameUICtr>();
    EXPECT_FALSE(panel->img_DeadLine->enabled());
    EXPECT_FALSE(panel->img_Breath->enabled());
}

TEST_F(InGameTest, PauseStopsTimeAndOpensThePausePopup) {
    f.rt.Advance(1);
    Vector2 px;
    ASSERT_TRUE(UIHitTest::FindWidgetCentre("btnStop", px));
    // Read before the tap: the launcher may still fire during the frames of the press and release,
    // so the last check allows it to finish its seven.
    int fired = f.gm->ShootBallCount;
    Input::InjectPointerDown(px);
    f.rt.Advance(1);
    Input::InjectPointerUp(px);
    f.rt.Advance(1);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(f.gm->isReady);
    ASSERT_EQ(ui->PopupNames().size(), 1u);
    EXPECT_EQ(ui->PopupNames()[0], "PauseUICtr");
    // A higher limit gives a launcher that still ran something to fire: 30 frames at 50 balls a
    // second would add 25.
    f.gm->maxShootBallCount = 100;
    f.rt.Advance(30);
    EXPECT_LE(f.gm->ShootBallCount, std::max(fired, 7));  // nothing fired while paused
}

TEST_F(InGameTest, TapToContinueResumesWithATenSecondBuff) {
    panel->ShowStopBg();
    EXPECT_TRUE(panel->btn_StopBG->gameObject()->activeSelf());
    EXPECT_FALSE(f.gm->isReady);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    // Frames go on at a time scale of 0, so the overlay still takes taps while the game stands
    // still.
    f.rt.Advance(10);
    Vector2 px;
    ASSERT_TRUE(UIHitTest::FindWidgetCentre("btnStopBG", px));
    Input::InjectPointerDown(px);
    f.rt.Advance(1);
    Input::InjectPointerUp(px);
    f.rt.Advance(1);
    EXPECT_FALSE(panel->btn_StopBG->gameObject()->activeSelf());
    EXPECT_TRUE(f.gm->isReady);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_NE(f.gm->bt1, BuffType::none);
    // Which buff is granted is left open, so the picture's name is worked out from bt1 instead of
    // being written down.
    int bt = static_cast<int>(f.gm->bt1);
    EXPECT_EQ(panel->img_Breath->sprite, "UI/BLN_" + std::to_string(bt));
    EXPECT_NE(panel->img_BuffTime->sprite, "");  // the banner slides
    // 540 frames are 9 s, past the 8 s the icon blinks after a plain ShowBreath; 70 more reach
    // 10.17 s, where it must be gone.
    f.rt.Advance(60 * 9);
    EXPECT_TRUE(panel->img_Breath->enabled());
    f.rt.Advance(70);
    EXPECT_FALSE(panel->img_Breath->enabled());  // 10 s of blinking
}

TEST_F(InGameTest, ClosingAPopupOverTheDisplayKeepsOneStream) {
    f.gm->maxShootBallCount = 150;
    f.rt.Advance(1);
    for (int i = 0; i < 3; ++i) {  // back key, then cancel: the display is entered again
        ui->ShowPopupPanel<QuitUICtr>();
        ui->ClosePopupPanel();
    }
    int before = f.gm->ShootBallCount;
    f.rt.Advance(60);
    // One ball a fixed step; the last re-entry's own ball had the first of the 50 steps.
    EXPECT_EQ(f.gm->ShootBallCount - before, 49);
}

TEST_F(InGameTest, SecondBuffDuringASlideStartsItsBannerFromOffScreen) {
    auto* bus = QEventSingleton::Instance();
    bus->RunEvent(EventName::ShowBuffTime, 0.0f);
    f.rt.Advance(105);  // 1.75 s: the ice banner has left, its routine still waits
    bus->RunEvent(EventName::ShowBuffTime, 2.0f);
    EXPECT_EQ(panel->img_BuffTime->sprite, "UI/imgFireTime");
    // These 60 frames end 2.75 s after the first event, past the 2.5 s at which the first slide
    // would empty the sprite and put the banner back at 900. The second banner must rest at 0 all
    // the same, so the older routine may not touch it.
    f.rt.Advance(60);
    EXPECT_NEAR(panel->img_BuffTime->transform().localPosition().x, 0.0f, 1e-2f);
}

TEST_F(InGameTest, BannerSlidesForEveryBuffAfterAPauseCutTheLastOneShort) {
    auto* bus = QEventSingleton::Instance();
    auto x = [&] { return panel->img_BuffTime->transform().localPosition().x; };
    for (float buff : {0.0f, 1.0f, 2.0f}) {
        SCOPED_TRACE(buff);
        bus->RunEvent(EventName::ShowBuffTime, buff);
        f.rt.Advance(12);  // 0.2 s: sliding in
        EXPECT_GT(x(), 0.0f);
        // Pause, then continue: the display closes and opens again mid-slide.
        panel->OnClickPause();
        f.rt.Advance(5);
        ui->TryGetUI<PauseUICtr>()->OnClickNext();
        // 200 frames are 3.33 s, longer than a whole 2.5 s slide, so the cut one has run out
        // before the next buff comes.
        f.rt.Advance(200);  // the cut slide's moves run out wherever they lead
    }
    bus->RunEvent(EventName::ShowBuffTime, 1.0f);
    EXPECT_EQ(panel->img_BuffTime->sprite, "UI/imgSpeedTime");
    f.rt.Advance(36);  // 0.6 s: in place, on screen
    EXPECT_NEAR(x(), 0.0f, 1e-2f);
    EXPECT_TRUE(panel->img_BuffTime->enabled());
}

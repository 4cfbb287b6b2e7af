// The reward display after a sign-in: what it shows for each item, what each item puts on for
// the run its play button starts, a clean run after a finished one, and closing it without
// putting anything on.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "game/Block.h"
#include "game/CreateCtr.h"
#include "game/SetColor.h"
#include "shooting/BallCtr.h"
#include "tests/signin/SignInTestKit.h"
#include "ui/StartUICtr.h"
#include "ui/UsingUICtr.h"

using engine::PlayerPrefs;

namespace {

// Opens the reward display directly over the real start menu with a chosen sign-in count, then
// checks its picture and caption, the saved preferences and the screen left on top. The count
// travels from the game's SignInTime to the display's temp when the panel opens. Within a test the
// display keeps its picture and caption across closing and reopening, so the order of the openings
// matters. SkinListener stands for the skin screen and counts how often the event reaches it.
struct SkinListener {
    int raised = 0;
    void UpdateSkinBtnShow() { ++raised; }
};

class UsingTest : public ::testing::Test {
protected:
    // Sets the count before opening, as the display takes it on opening. The sign-in popup is
    // bypassed, so no reward is paid and a test that needs a red point adds it with UnlockShow.
    UsingUICtr* Show(int count) {
        w.game->SignInTime = count;
        w.ui->OpenPanel<UsingUICtr>(ePanelType::Popup);
        w.rt.Advance(1);
        return w.ui->TryGetUI<UsingUICtr>();
    }
    signintest::MenuWorld w;
};

}  // namespace

TEST_F(UsingTest, ShowsTheItemOfTheCountAndKeepsItForOtherCounts) {
    UsingUICtr* u = Show(4);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->img_itemShow->sprite, "UI/ball2");
    EXPECT_EQ(u->img_itemShow->transform().rect()->sizeDelta, (engine::Vector2{80, 80}));
    EXPECT_EQ(u->txt_item->text(), "解锁小球");
    w.ui->ClosePopupPanel();

    // A block skin shows at its picture's own size.
    u = Show(5);
    const std::string& sprite = u->img_itemShow->sprite;
    EXPECT_EQ(sprite, "UI/skip2");
    const engine::SpriteImage* img = engine::Sprites::Get(sprite);
    ASSERT_TRUE(img);
    EXPECT_EQ(u->txt_item->text(), "解锁皮肤");
    const engine::Vector2 skinSize = u->img_itemShow->transform().rect()->sizeDelta;
    // The exact size is left open: it only has to differ from the fixed 80 by 80 of a ball.
    EXPECT_NE(skinSize, (engine::Vector2{80, 80}));
    w.ui->ClosePopupPanel();

    // Any other count leaves the last item as it was.
    u = Show(3);
    EXPECT_EQ(u->temp, 3);
    EXPECT_EQ(u->img_itemShow->sprite, sprite);
    EXPECT_EQ(u->img_itemShow->transform().rect()->sizeDelta, skinSize);
    EXPECT_EQ(u->txt_item->text(), "解锁皮肤");
}

TEST_F(UsingTest, PlayPutsTheBlockSkinOnAndTellsTheSkinScreen) {
    SkinListener listener;
    QEventSingleton::Instance()->AddEvent(EventName::UpdateSkinBtnShow, &listener,
                                          &SkinListener::UpdateSkinBtnShow);
    // Two points are saved to show that Play clears just the one of the item put on: count 2
    // stands for skin1, so ball1 must remain.
    w.game->UnlockShow("skin1");
    w.game->UnlockShow("ball1");
    Show(2);
    ASSERT_TRUE(w.Tap("btnPlay"));
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::Used), 1);
    EXPECT_EQ(CreateCtr::Instance()->effectSerial, 1);
    EXPECT_EQ(signintest::MenuWorld::SavedPoints(), std::vector<std::string>{"ball1"});
    EXPECT_EQ(listener.raised, 1);
    EXPECT_EQ(w.ui->WindowName(), "InGameUICtr");
}

TEST_F(UsingTest, TheBackgroundClosesWithoutPuttingAnythingOn) {
    w.game->UnlockShow("ball1");
    Show(1);
    ASSERT_TRUE(w.TapBackground());
    EXPECT_TRUE(w.ui->PopupNames().empty());
    EXPECT_EQ(w.ui->WindowName(), "StartUICtr");
    // Checks for the key, not its value: closing must not write even a zero.
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::BallUsed));
    EXPECT_EQ(CreateCtr::Instance()->ballSkinSerial, 0);
    EXPECT_TRUE(signintest::MenuWorld::Saved("ball1"));
}

TEST_F(UsingTest, EverySignInCountShowsItsItemOrLeavesTheLastOne) {
    struct Case {
        int count;
        const char* sprite;  ///< what the display shows afterwards
        const char* caption;
    };
    // In order: counts without an item of their own keep what the display showed last.
    const Case cases[] = {
        {1, "UI/ball1", "解锁小球"},          {0, "UI/ball1", "解锁小球"},
        {2, "UI/skip1", "解锁皮肤"},          {3, "UI/skip1", "解锁皮肤"},
        {4, "UI/ball2", "解锁小球"},          {5, "UI/skip2", "解锁皮肤"},
        {6, "UI/skip2", "解锁皮肤"},          {7, "UI/skip2", "解锁皮肤"},
        {8, "UI/skip2", "解锁皮肤"},          {-1, "UI/skip2", "解锁皮肤"},
        {2147483647, "UI/skip2", "解锁皮肤"},
    };
    // One fixture serves all the rows, so each starts from the picture the row before left: 2 sets
    // skip1, 3 keeps it, 4 replaces it with ball2. Count 7 keeps skip2 although that sign-in pays
    // two items.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        UsingUICtr* u = Show(c.count);
        ASSERT_TRUE(u);
        EXPECT_EQ(u->temp, c.count);
        EXPECT_EQ(u->img_itemShow->sprite, c.sprite);
        EXPECT_EQ(u->txt_item->text(), c.caption);
        // The name must also lead to a real picture, which comparing strings alone would not show.
        EXPECT_TRUE(engine::Sprites::Exists(u->img_itemShow->sprite));
        w.ui->ClosePopupPanel();
    }
}

TEST_F(UsingTest, EachRewardPlayedIsWhatTheRunItStartsUses) {
    struct Case {
        int count;  ///< the sign-in that won it
        bool ball;
        int serial;
    };
    const Case cases[] = {{1, true, 1}, {2, false, 1}, {4, true, 2}, {5, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string name = (c.ball ? "ball" : "skin") + std::to_string(c.serial);
        w.game->UnlockShow(name);
        Show(c.count);
        ASSERT_TRUE(w.Tap("btnPlay"));
        ASSERT_EQ(w.ui->WindowName(), "InGameUICtr");
        EXPECT_FALSE(signintest::MenuWorld::Saved(name));
        w.rt.Advance(60);
        ASSERT_EQ(w.game->gameState, GameState::playing);
        if (c.ball) {
            EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallUsed), c.serial);
            // The balls the launcher fires wear the ball won.
            std::vector<BallCtr*> balls = w.rt.scene().FindObjectsOfType<BallCtr>();
            ASSERT_FALSE(balls.empty());
            for (BallCtr* b : balls)
                EXPECT_EQ(b->GetComponent<engine::SpriteRenderer>()->sprite, "UI/" + name);
        } else {
            EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::Used), c.serial);
            // The run's lines are made in the skin won: its colours and its break effect.
            ASSERT_FALSE(w.Lines().empty());
            for (engine::Transform* line : w.Lines())
                for (engine::Transform* t : line->children()) {
                    const Block* b = t->gameObject()->GetComponent<Block>();
                    ASSERT_TRUE(b);
                    EXPECT_EQ(b->_serial, c.serial);
                    EXPECT_EQ(b->_colors, SetColor::Instance()->GetColors(c.serial));
                }
        }
        // Leave the run for the menu before the next reward.
        w.game->GameRestar();
        w.ui->OpenPanel<StartUICtr>(ePanelType::Window);
        engine::Time::SetTimeScale(1.0f);
        w.rt.Advance(1);
    }
}

TEST_F(UsingTest, PlayingARewardAfterAFinishedRunStartsACleanRun) {
    // A run that went well, then failed with a buff running and was not revived.
    w.StartRun();
    w.rt.Advance(60);
    ASSERT_EQ(w.game->gameState, GameState::playing);
    w.game->currentScore = 5000;
    w.game->currentStar = 7;
    w.game->maxShootBallCount = 9;  // balls picked up
    w.game->Startbuff(BuffType::BuffSpeed, 8);
    w.game->GameFailed();
    w.rt.Advance(70);  // the revive offer opens a second later
    ASSERT_EQ(w.ui->PopupNames(), std::vector<std::string>{"RestarUICtr"});
    ASSERT_TRUE(w.TapBackground());  // declined: the settlement pays the run
    ASSERT_EQ(w.ui->WindowName(), "SettlementUICtr");
    EXPECT_EQ(w.game->star, 7);
    w.ui->OpenPanel<StartUICtr>(ePanelType::Window);
    w.rt.Advance(1);
    ASSERT_TRUE(w.Lines().empty());

    Show(2);
    ASSERT_TRUE(w.Tap("btnPlay"));
    ASSERT_EQ(w.ui->WindowName(), "InGameUICtr");
    const GameMain& g = *w.game;
    EXPECT_EQ(g.currentScore, 0);
    EXPECT_EQ(g.currentStar, 0);
    EXPECT_EQ(g.currentWave, 1);
    EXPECT_EQ(g.LineNum, 3);
    EXPECT_EQ(w.Lines().size(), 3u);  // the new run's opening lines, nothing of the last
    EXPECT_EQ(g.maxShootBallCount, g.ballCount);
    EXPECT_EQ(g.bt1, BuffType::none);
    EXPECT_FLOAT_EQ(g.ballSpeed, 12.5f);
    EXPECT_FALSE(g.isCol);
    EXPECT_TRUE(g.isCreateBall);
    EXPECT_TRUE(g.isCreateGrid);
    EXPECT_FLOAT_EQ(g.blockSetSpeed, 0.3f);
    EXPECT_EQ(g.star, 7);  // the balance the last run paid stays
    w.rt.Advance(40);
    EXPECT_EQ(g.gameState, GameState::playing);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

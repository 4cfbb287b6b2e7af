// The daily sign-in popup over the real start menu: the once-a-day button, the day marks, the
// reward of every calendar step, and the reward display that follows item rewards.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CreateCtr.h"
#include "services/NetTime.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/signin/SignInTestKit.h"
#include "tests/ui/UsedUpLook.h"
#include "ui/SignInUICtr.h"
#include "ui/StartUICtr.h"
#include "ui/UsingUICtr.h"

using engine::PlayerPrefs;

namespace {

class SignInTest : public ::testing::Test {
protected:
    SignInUICtr* Open() {
        w.ui->OpenPanel<SignInUICtr>(ePanelType::Popup);
        w.rt.Advance(1);
        return w.ui->TryGetUI<SignInUICtr>();
    }
    int MarksShown(SignInUICtr* p) {
        int n = 0;
        for (auto& img : p->imgsList) n += img && img->enabled();
        return n;
    }
    signintest::MenuWorld w;
};

}  // namespace

TEST_F(SignInTest, FirstSignInUnlocksBallOneShowsItAndPlayStartsARunWithIt) {
    SignInUICtr* p = Open();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->imgsList.size(), 7u);
    for (auto& img : p->imgsList) ASSERT_TRUE(img);
    EXPECT_TRUE(w.game->IsFirstSignInThisDay());
    EXPECT_TRUE(uitest::LooksLive(p->btn_SignIn.get()));
    EXPECT_EQ(MarksShown(p), 0);

    ASSERT_TRUE(w.Tap("btnSignIn"));
    EXPECT_EQ(w.game->SignInTime, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::SigninTime), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallUnlock(1)), 1);
    EXPECT_TRUE(signintest::MenuWorld::Saved("ball1"));
    EXPECT_FALSE(PlayerPrefs::GetString(SaveKeys::LastSignInTime).empty());
    EXPECT_EQ(NetTime::Instance()->lastSignInTime,
              PlayerPrefs::GetString(SaveKeys::LastSignInTime));

    // The sign-in gave way to the reward display over the start menu.
    EXPECT_EQ(w.ui->WindowName(), "StartUICtr");
    ASSERT_EQ(w.ui->PopupNames(), std::vector<std::string>{"UsingUICtr"});
    UsingUICtr* u = w.ui->TryGetUI<UsingUICtr>();
    ASSERT_TRUE(u && u->img_itemShow && u->txt_item);
    EXPECT_EQ(u->temp, 1);
    EXPECT_EQ(u->img_itemShow->sprite, "UI/ball1");
    EXPECT_EQ(u->img_itemShow->transform().rect()->sizeDelta, (engine::Vector2{80, 80}));
    EXPECT_EQ(u->txt_item->text(), "解锁小球");

    ASSERT_TRUE(w.Tap("btnPlay"));
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallUsed), 1);
    EXPECT_FALSE(signintest::MenuWorld::Saved("ball1"));
    EXPECT_EQ(CreateCtr::Instance()->ballSkinSerial, 1);
    EXPECT_EQ(w.ui->WindowName(), "InGameUICtr");
    EXPECT_TRUE(w.ui->PopupNames().empty());
    EXPECT_EQ(w.Lines().size(), 3u);  // the opening lines of one run
    w.rt.Advance(60);
    EXPECT_EQ(w.game->gameState, GameState::playing);
    EXPECT_FALSE(w.Lines().empty());
}

TEST_F(SignInTest, ReopeningTheSameDayDisablesTheButtonAndShowsTheMarks) {
    Open();
    ASSERT_TRUE(w.Tap("btnSignIn"));
    w.ui->ClosePopupPanel();  // the reward display
    SignInUICtr* p = Open();
    EXPECT_FALSE(w.game->IsFirstSignInThisDay());
    EXPECT_TRUE(uitest::LooksUsedUp(p->btn_SignIn.get())) << "taken today: grey, and says so";
    EXPECT_EQ(p->txt_SignIn->text(), std::string("今日已签到"));
    EXPECT_EQ(MarksShown(p), 1);
    EXPECT_TRUE(p->imgsList[0]->enabled());
    // A tap on the disabled button does nothing.
    ASSERT_TRUE(w.Tap("btnSignIn"));
    EXPECT_EQ(w.game->SignInTime, 1);
    // The background closes the popup back to the menu.
    ASSERT_TRUE(w.TapBackground());
    EXPECT_TRUE(w.ui->PopupNames().empty());
    EXPECT_EQ(w.ui->WindowName(), "StartUICtr");
}

TEST_F(SignInTest, EachStepPaysItsRewardAndMovesOn) {
    struct Case {
        int count;  // after the sign-in
        int stars;  // added
        std::vector<std::string> points;
        std::vector<const char*> unlocked;
        std::vector<std::string> popupsAfter;
    };
    const std::vector<std::string> none;
    const std::vector<std::string> display{"UsingUICtr"};
    const std::vector<std::string> stays{"SignInUICtr"};
    const Case cases[] = {
        {2, 0, {"skin1"}, {"skin1"}, display},
        {3, 300, {}, {}, none},
        {4, 0, {"ball2"}, {"ball2"}, display},
        {5, 0, {"skin2"}, {"skin2"}, display},
        {6, 500, {}, {}, none},
        {7, 0, {"ball3", "skin3"}, {"ball3", "skin3"}, none},
        {8, 0, {}, {}, stays},
        {12, 0, {}, {}, stays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A new day: the last sign-in is forgotten.
        PlayerPrefs::DeleteKey(SaveKeys::LastSignInTime);
        NetTime::Instance()->lastSignInTime.clear();
        PlayerPrefs::DeleteKey(SaveKeys::PointList);
        w.game->LoadPointList();
        w.game->SignInTime = c.count - 1;
        w.game->star = 1000;
        SignInUICtr* p = Open();
        ASSERT_TRUE(p->btn_SignIn->interactable);
        EXPECT_EQ(MarksShown(p), std::min(c.count - 1, 7));

        ASSERT_TRUE(w.Tap("btnSignIn"));
        EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::SigninTime), c.count);
        EXPECT_EQ(w.game->star, 1000 + c.stars);
        if (c.stars) {
            EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar), 1000 + c.stars);
        }
        EXPECT_EQ(signintest::MenuWorld::SavedPoints(), c.points);
        for (const char* key : c.unlocked) EXPECT_EQ(PlayerPrefs::GetInt(key), 1) << key;
        EXPECT_EQ(w.ui->PopupNames(), c.popupsAfter);
        if (c.count >= 8) {
            // Nothing more to win, but still one sign-in a day: the button is spent.
            EXPECT_FALSE(p->btn_SignIn->interactable);
            ASSERT_TRUE(w.Tap("btnSignIn"));
            EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::SigninTime), c.count);
        }
        while (!w.ui->PopupNames().empty()) w.ui->ClosePopupPanel();
    }
}

TEST_F(SignInTest, AnItemAlreadyOwnedIsNotUnlockedAgainButStillMarkedNew) {
    PlayerPrefs::SetInt(SaveKeys::SkinUnlock(1), 1);
    w.game->SignInTime = 1;
    Open();
    ASSERT_TRUE(w.Tap("btnSignIn"));
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::SkinUnlock(1)), 1);
    EXPECT_TRUE(signintest::MenuWorld::Saved("skin1"));
}

TEST_F(SignInTest, EachOpeningAsksForTheTimeOnce) {
    // A player who signed in yesterday: the rule compares against a real last time.
    PlayerPrefs::SetString(SaveKeys::LastSignInTime, "2019|3|6|10|0|0");
    NetTime::Instance()->lastSignInTime = "2019|3|6|10|0|0";
    w.SettleTime();
    const int before = w.time.served();
    Open();
    w.SettleTime();
    EXPECT_EQ(w.time.served(), before + 1);
    w.rt.Advance(30);
    EXPECT_EQ(w.time.served(), before + 1);
}

TEST_F(SignInTest, ASecondClickOnTheSameDaySignsInNothing) {
    Open();
    SignInUICtr* p = w.ui->TryGetUI<SignInUICtr>();
    p->OnClickSignIn();
    p->OnClickSignIn();  // a second click the same frame, before anything closed
    EXPECT_EQ(w.game->SignInTime, 1);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::SigninTime), 1);
}

TEST_F(SignInTest, ASignInStoresTheDayTheCountAndTheRewardTogether) {
    // A store that refuses the reward's write (a trigger stands in for a full disk): the day
    // and the count must not be stored without it.
    w.game->SignInTime = 2;  // the next sign-in pays 300 stars
    w.game->star = 10;
    Open();
    ASSERT_EQ(prefs_test::ExecSql(w.dir_.storeFile(),
                                  "CREATE TRIGGER no_stars BEFORE UPDATE ON prefs WHEN "
                                  "NEW.key = 'playerStar' BEGIN SELECT RAISE(ABORT, 'full'); END;"
                                  "CREATE TRIGGER no_new_stars BEFORE INSERT ON prefs WHEN "
                                  "NEW.key = 'playerStar' BEGIN SELECT RAISE(ABORT, 'full'); END;"),
              SQLITE_OK);
    ASSERT_TRUE(w.Tap("btnSignIn"));
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::SigninTime), 0);
    EXPECT_EQ(PlayerPrefs::GetString(SaveKeys::LastSignInTime), "");
    EXPECT_EQ(w.game->SignInTime, 2);
    EXPECT_EQ(w.game->star, 10);
    EXPECT_EQ(w.ui->PopupNames(), std::vector<std::string>{"SignInUICtr"});
    EXPECT_TRUE(w.game->IsFirstSignInThisDay()) << "the day is still to be signed";
}

TEST(SignInTimeTest, TheButtonSaysTheTimeIsNotKnownUntilAValidAnswerArrives) {
    signintest::MenuWorld w("garbage");
    EXPECT_FALSE(NetTime::Instance()->isTimeKnown);
    EXPECT_TRUE(w.ui->PopupNames().empty()) << "no start-up popup without a known day";

    // An answer under way: the button says the time is being fetched.
    w.time.Hold();
    w.ui->OpenPanel<SignInUICtr>(ePanelType::Popup);
    w.rt.Advance(1);
    SignInUICtr* p = w.ui->TryGetUI<SignInUICtr>();
    EXPECT_TRUE(uitest::LooksUsedUp(p->btn_SignIn.get())) << "grey, and says why";
    EXPECT_EQ(p->txt_SignIn->text(), std::string("正在获取网络时间…"));
    ASSERT_TRUE(w.Tap("btnSignIn"));
    EXPECT_EQ(w.game->SignInTime, 0);

    // It comes back as garbage: the time is not known.
    w.time.Release();
    w.SettleTime();
    EXPECT_EQ(p->txt_SignIn->text(), std::string("网络时间未知"));
    EXPECT_FALSE(p->btn_SignIn->interactable);
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::LastSignInTime));
    EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::LastLoginTime));

    // Reopened with the host answering a real date: the open popup turns ready.
    w.ui->ClosePopupPanel();
    w.time.SetBody(signintest::MenuWorld::kToday);
    w.ui->OpenPanel<SignInUICtr>(ePanelType::Popup);
    w.SettleTime();
    EXPECT_TRUE(uitest::LooksLive(p->btn_SignIn.get()));
    ASSERT_TRUE(w.Tap("btnSignIn"));
    EXPECT_EQ(w.game->SignInTime, 1);
    EXPECT_EQ(PlayerPrefs::GetString(SaveKeys::LastSignInTime), "2019|3|7|14|5|9");
    EXPECT_EQ(PlayerPrefs::GetString(SaveKeys::LastLoginTime), "2019|3|7|14|5|9");
}

TEST(MenuRefreshTest, TheMenuShowsWhatChangedWhenTheScreenOverItCloses) {
    signintest::MenuWorld w;
    StartUICtr* menu = w.ui->TryGetUI<StartUICtr>();
    ASSERT_TRUE(menu);
    auto shownStars = [&] { return menu->txt_Count->text(); };
    ASSERT_EQ(shownStars(), "0");

    // The shop: 300 stars bought, the shop closed by its corner button.
    ASSERT_TRUE(w.Tap("btnShop"));
    ASSERT_TRUE(w.Tap("btnBuyStar1"));
    ASSERT_TRUE(w.Tap("btnClose"));
    EXPECT_EQ(shownStars(), "300");

    // The upgrade screen: a level bought, back through its background.
    ASSERT_TRUE(w.Tap("btnUpgrade"));
    ASSERT_TRUE(w.Tap("btnUpCount"));
    ASSERT_TRUE(w.TapBackground());
    EXPECT_EQ(w.ui->WindowName(), "StartUICtr");
    EXPECT_EQ(shownStars(), "290");

    // The sign-in: day one's ball, then the reward display closed: the red point is up.
    ASSERT_TRUE(w.Tap("btnSignIn"));
    ASSERT_TRUE(w.Tap("btnSignIn"));
    ASSERT_EQ(w.ui->PopupNames(), std::vector<std::string>{"UsingUICtr"});
    ASSERT_TRUE(w.Tap("btnClose"));
    EXPECT_TRUE(w.ui->PopupNames().empty());
    EXPECT_TRUE(menu->img_point->gameObject()->activeSelf());

    // Day three (another day): 300 stars, and the popup gives way to the menu at once.
    w.game->SignInTime = 2;
    engine::PlayerPrefs::DeleteKey(SaveKeys::LastSignInTime);
    NetTime::Instance()->lastSignInTime.clear();
    ASSERT_TRUE(w.Tap("btnSignIn"));
    ASSERT_TRUE(w.Tap("btnSignIn"));
    EXPECT_TRUE(w.ui->PopupNames().empty());
    EXPECT_EQ(shownStars(), "590");
}

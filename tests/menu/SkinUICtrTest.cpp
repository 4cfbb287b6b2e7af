// The skin screen in the game scene: the first visit, purchases (balance and unlock stored
// together), selection storing "used"/"ballUsed" and clearing new markers, and the next lines
// taking the chosen colours.
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/SaveKeys.h"
#include "game/SetColor.h"
#include "tests/menu/MenuTestKit.h"
#include "ui/SkinUICtr.h"
#include "ui/StartUICtr.h"

using engine::PlayerPrefs;

namespace {

// Works the skin screen mainly through taps on named widgets and compares the widgets, the stored
// preferences and the running game's objects after each action. Open() has to come before any use
// of skin, because it taps the menu button and fetches the panel. Tests that depend on what the
// screen shows on opening set stars and unlocks on w.game first. Every test gets a fresh MenuWorld
// with the start menu open.
class SkinScreenTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from this helper only, not from the test that called it. It can be
    // called again after going back to the menu.
    void Open() {
        ASSERT_TRUE(w.Tap("btnSkin"));
        skin = w.ui()->TryGetUI<SkinUICtr>();
        ASSERT_TRUE(skin);
        ASSERT_EQ(w.ui()->WindowName(), "SkinUICtr");
    }
    // Relies on the toggle's second child carrying the Text.
    static std::string Label(engine::Toggle* t) {
        return t->transform().children()[1]->gameObject()->GetComponent<engine::Text>()->text();
    }
    // Reads the object's own flag, not its parents', so widgets in the ball box can be checked
    // while that box is hidden.
    static bool Shown(engine::Component* c) { return c->gameObject()->activeSelf(); }
    static bool Gray(engine::Button* b) {
        return b->gameObject()->GetComponent<engine::Image>()->isGray();
    }
    menu_test::MenuWorld w;
    // Null until Open() has run; the panel belongs to the UI, not to the fixture.
    SkinUICtr* skin = nullptr;
};

}  // namespace

TEST_F(SkinScreenTest, FirstVisitOwnsSkinZeroAndLocksTheRest) {
    Open();
    EXPECT_EQ(PlayerPrefs::GetInt("skin0"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("ball0"), 1);
    EXPECT_TRUE(skin->btn_Use0->isOn());
    EXPECT_EQ(Label(skin->btn_Use0.get()), std::string("使用中"));
    EXPECT_TRUE(skin->btn_BallUse0->isOn());
    // Skins 1 to 3 have no price, so they show a lock button instead of a purchase.
    for (auto* lock : {skin->btn_Buy1.get(), skin->btn_Buy2.get(), skin->btn_Buy3.get()})
        EXPECT_TRUE(Shown(lock));
    for (auto* use : {skin->btn_Use1.get(), skin->btn_Use4.get(), skin->btn_Use8.get(),
                      skin->btn_BallUse4.get()})
        EXPECT_FALSE(Shown(use));
    for (auto* buy : {skin->btn_Buy4.get(), skin->btn_Buy8.get(), skin->btn_BallBuy5.get()}) {
        EXPECT_TRUE(Shown(buy));
        EXPECT_TRUE(Gray(buy));  // no stars yet
    }
    EXPECT_TRUE(Shown(skin->img_skinBox.get()));
    EXPECT_FALSE(Shown(skin->img_ballBox.get()));
    // The two boxes share the screen: showing one has to hide the other.
    ASSERT_TRUE(w.Tap("btnBall"));
    EXPECT_TRUE(Shown(skin->img_ballBox.get()));
    EXPECT_FALSE(Shown(skin->img_skinBox.get()));
}

TEST_F(SkinScreenTest, BuyingSkinFourWithExactlyItsPriceStoresStarsAndUnlockTogether) {
    // Exactly the price of skin 4, so the check must accept an equal balance and leave 300 - 300 =
    // 0.
    w.game->star = 300;
    Open();
    EXPECT_FALSE(Gray(skin->btn_Buy4.get()));
    EXPECT_TRUE(Gray(skin->btn_Buy6.get()));

    ASSERT_TRUE(w.Tap("btnBuy4"));
    EXPECT_EQ(w.game->star, 0);
    EXPECT_EQ(skin->txt_StarCount->text(), "0");
    // Both written at once: a quit before the next save keeps neither the stars nor a free skin.
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::PlayerStar, -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("skin4"), 1);
    EXPECT_FALSE(Shown(skin->btn_Buy4.get()));
    EXPECT_TRUE(Shown(skin->btn_Use4.get()));
    EXPECT_FALSE(skin->btn_Use4->isOn());  // owned, not selected
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::Used), 0);
    // With the balance at 0 the remaining buy buttons must turn gray at once, without reopening
    // the screen.
    for (auto* buy : {skin->btn_Buy5.get(), skin->btn_Buy6.get(), skin->btn_Buy7.get(),
                      skin->btn_Buy8.get(), skin->btn_BallBuy4.get(), skin->btn_BallBuy5.get()})
        EXPECT_TRUE(Gray(buy));
}

TEST_F(SkinScreenTest, EveryItemsBuyButtonAndToggleAreItsOwn) {
    struct Item {
        bool ball;
        int n;
        int price;  ///< 0: won in the sign-in or free
    };
    // Item 0 stands last in each group because it is already in use on a first visit; tapping it
    // is a real change only after another item was chosen.
    const Item items[] = {
        {false, 1, 0},    {false, 2, 0},    {false, 3, 0},    {false, 4, 300}, {false, 5, 300},
        {false, 6, 1500}, {false, 7, 2800}, {false, 8, 8888}, {false, 0, 0},   {true, 1, 0},
        {true, 2, 0},     {true, 3, 0},     {true, 4, 500},   {true, 5, 1000}, {true, 0, 0},
    };
    // Items without a price cannot be bought here, and their use toggles stay hidden until they
    // are unlocked.
    for (int n = 1; n <= 3; ++n) {
        w.game->SkinUnlock(n);
        w.game->BallUnlock(n);
    }
    // Expected balance, kept apart from the game's own. All purchases come to 13788 for skins and
    // 1500 for balls, so 20000 covers them and 4712 remains.
    int stars = 20000;
    w.game->star = stars;
    Open();
    for (const Item& item : items) {
        const std::string number = std::to_string(item.n);
        SCOPED_TRACE((item.ball ? "ball " : "skin ") + number);
        // The item's box must be showing before its buttons can be tapped.
        ASSERT_TRUE(w.Tap(item.ball ? "btnBall" : "btnSkin"));
        if (item.price > 0) {
            ASSERT_TRUE(w.Tap((item.ball ? "btnBallBuy" : "btnBuy") + number));
            stars -= item.price;
            EXPECT_EQ(w.game->star, stars);
            EXPECT_EQ(PlayerPrefs::GetInt((item.ball ? "ball" : "skin") + number), 1);
        }
        ASSERT_TRUE(w.Tap((item.ball ? "btnBallUse" : "btnUse") + number));
        if (item.ball) {
            EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallUsed, -1), item.n);
            EXPECT_EQ(w.creator->ballSkinSerial, item.n);
        } else {
            // The default -1 tells a missing key from a stored 0, which matters for item 0.
            EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::Used, -1), item.n);
            EXPECT_EQ(w.creator->effectSerial, item.n);
        }
    }
}

TEST_F(SkinScreenTest, PurchasesBelowThePriceDoNothing) {
    // Plain functions rather than pointers to members: with a table of member pointers,
    // GCC 12's sanitizer build reported a misaligned `this` on the next member access.
    struct Case {
        int stars;
        // Calls the handler directly, so the price check is tested without help from the button's
        // gray state. Handler numbers count the priced items only: OnClickBuy1 sells skin 4 and
        // OnClickBuyBall1 sells ball 4.
        void (*buy)(SkinUICtr&);
        const char* key;
    };
    const Case cases[] = {
        {299, [](SkinUICtr& s) { s.OnClickBuy1(); }, "skin4"},
        {8887, [](SkinUICtr& s) { s.OnClickBuy5(); }, "skin8"},
        {499, [](SkinUICtr& s) { s.OnClickBuyBall1(); }, "ball4"},
        {999, [](SkinUICtr& s) { s.OnClickBuyBall2(); }, "ball5"},
    };
    Open();
    // Each balance is one star short, such as 299 against 300, and must stay as it was.
    for (const Case& c : cases) {
        w.game->star = c.stars;
        c.buy(*skin);
        EXPECT_EQ(w.game->star, c.stars) << c.key;
        EXPECT_EQ(PlayerPrefs::GetInt(c.key), 0) << c.key;
        // A refused purchase must not even store the unchanged balance.
        EXPECT_FALSE(PlayerPrefs::HasKey(SaveKeys::PlayerStar)) << c.key;
    }
    // One more star than the refused 8887 lets the same handler succeed, so price alone decided.
    w.game->star = 8888;
    skin->OnClickBuy5();
    EXPECT_EQ(w.game->star, 0);
    EXPECT_EQ(PlayerPrefs::GetInt("skin8"), 1);
}

TEST_F(SkinScreenTest, SelectingAWonSkinClearsItsMarkerAndAppliesAtOnce) {
    w.game->SkinUnlock(1);
    w.game->UnlockShow("skin1");
    w.game->BallUnlock(2);
    w.game->UnlockShow("ball2");
    Open();
    EXPECT_TRUE(skin->img_new1->enabled());
    // The marker of ball 2 is img_new5, while img_new1 belongs to skin 1.
    EXPECT_TRUE(skin->img_new5->enabled());
    EXPECT_FALSE(skin->img_new2->enabled());
    ASSERT_TRUE(Shown(skin->btn_Use1.get()));
    EXPECT_FALSE(Shown(skin->btn_Buy1.get()));

    ASSERT_TRUE(w.Tap("btnUse1"));
    EXPECT_TRUE(skin->btn_Use1->isOn());
    EXPECT_FALSE(skin->btn_Use0->isOn());  // one skin in use per box
    EXPECT_EQ(Label(skin->btn_Use1.get()), std::string("使用中"));
    EXPECT_EQ(Label(skin->btn_Use0.get()), std::string("使用"));
    EXPECT_FALSE(skin->img_new1->enabled());
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::Used), 1);
    EXPECT_EQ(w.creator->effectSerial, 1);
    EXPECT_EQ(w.creator->blockColors, SetColor::Instance()->GetColors(1));
    // Selecting skin 1 removes only its own entry; the ball's marker waits until that ball is
    // selected.
    EXPECT_EQ(w.game->LoadPointList(), std::vector<std::string>{"ball2"});

    ASSERT_TRUE(w.Tap("btnBall"));
    ASSERT_TRUE(w.Tap("btnBallUse2"));
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::BallUsed), 2);
    EXPECT_EQ(w.creator->ballSkinSerial, 2);
    EXPECT_TRUE(w.game->LoadPointList().empty());

    // Back on the menu the red point is gone; the choice survives the next visit.
    ASSERT_TRUE(w.Tap("imgBg"));
    EXPECT_EQ(w.ui()->WindowName(), "StartUICtr");
    EXPECT_FALSE(w.ui()->TryGetUI<StartUICtr>()->img_point->gameObject()->activeSelf());
    // Fetches the panel again, and both toggles must show the stored choices.
    Open();
    EXPECT_TRUE(skin->btn_Use1->isOn());
    EXPECT_TRUE(skin->btn_BallUse2->isOn());
}

TEST_F(SkinScreenTest, TheNextRunUsesTheChosenColours) {
    w.game->SkinUnlock(3);
    Open();
    ASSERT_TRUE(w.Tap("btnUse3"));
    ASSERT_TRUE(w.Tap("imgBg"));
    ASSERT_TRUE(w.Tap("btnStart"));
    // Makes sure a run has really begun, since the colours were already applied on selection and
    // must survive the start.
    ASSERT_FALSE(w.Lines().empty());
    EXPECT_EQ(w.creator->blockColors, SetColor::Instance()->GetColors(3));
}

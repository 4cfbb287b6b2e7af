// The browser page's back navigation in the shipped game: a run pauses, a popup closes as its
// close button would, and the start menu asks to quit, whose confirm saves and ends the game
// for the page's end card. No second press quits. (On the desktop the game controller's back
// key keeps its double press; its tests are the controller's.)
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "framework/ui/QUISingleton.h"
#include "tests/play/ShippedGameKit.h"
#include "ui/BrowserPage.h"

namespace {

struct Page {
    play_test::ShippedGame g;
    BrowserPage* page = nullptr;
    QUISingleton* ui = QUISingleton::Instance();

    Page() : g(Options()) {
        page = g.scene().FindObjectOfType<BrowserPage>();
        if (page) page->browser = true;
        ui = QUISingleton::Instance();
    }
    static play_test::GameOptions Options() {
        play_test::GameOptions o;
        o.autostart = false;
        return o;
    }
    bool Menu() {
        return g.FramesUntil([&] { return ui->WindowName() == "StartUICtr"; });
    }
    bool Popup(const char* name) {
        const auto popups = ui->PopupNames();
        return !popups.empty() && popups.back() == name;
    }
};

}  // namespace

TEST(BrowserBackTest, BackPausesARunClosesPopupsAndAsksToQuitOnlyFromTheMenu) {
    Page p;
    ASSERT_TRUE(p.page) << "the scene has a BrowserPage";
    ASSERT_TRUE(p.Menu());
    p.g.ClosePopups();

    // The start menu: the quit question; back again closes it, the menu stays.
    EXPECT_TRUE(p.page->Back());
    p.g.Frames(1);
    EXPECT_TRUE(p.Popup("QuitUICtr"));
    EXPECT_TRUE(p.page->Back());
    p.g.Frames(1);
    EXPECT_TRUE(p.ui->PopupNames().empty());
    EXPECT_EQ(p.ui->WindowName(), "StartUICtr");
    EXPECT_FALSE(p.g.rt().quitRequested());

    // Another popup closes as its close button would.
    ASSERT_TRUE(p.g.Tap("btnShop"));
    ASSERT_TRUE(p.Popup("ShopUICtr"));
    EXPECT_TRUE(p.page->Back());
    p.g.Frames(1);
    EXPECT_TRUE(p.ui->PopupNames().empty());

    // A run: back pauses it (time stands still), back again continues it.
    ASSERT_TRUE(p.g.Tap("btnStart"));
    ASSERT_TRUE(p.g.UntilPlaying());
    p.g.Frames(30);
    EXPECT_TRUE(BrowserPage::RunPlaying());
    EXPECT_TRUE(p.page->Back());
    p.g.Frames(1);
    EXPECT_TRUE(p.Popup("PauseUICtr"));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(BrowserPage::RunPlaying());
    const double paused = engine::Time::time();
    p.g.Frames(60);
    EXPECT_EQ(engine::Time::time(), paused);
    EXPECT_TRUE(p.page->Back());
    p.g.Frames(2);
    EXPECT_TRUE(p.ui->PopupNames().empty());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(BrowserPage::RunPlaying());

    // The page's own request (hidden, turned sideways) pauses the same way, once.
    EXPECT_TRUE(p.page->PauseRun());
    p.g.Frames(1);
    EXPECT_TRUE(p.Popup("PauseUICtr"));
    EXPECT_FALSE(p.page->PauseRun());
    ASSERT_TRUE(p.g.Tap("btnMenu"));
    ASSERT_TRUE(p.Menu());

    // Quitting from the menu saves and ends the game (the page then shows its end card).
    EXPECT_TRUE(p.page->Back());
    p.g.Frames(1);
    ASSERT_TRUE(p.g.Tap("btnConfirm"));
    EXPECT_TRUE(p.g.rt().quitRequested());
}

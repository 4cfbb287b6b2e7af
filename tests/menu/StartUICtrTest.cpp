// The start menu in the game scene: record and red point on entering, the sound toggle's stored
// values, the settings list's movers and click lock, and the start area starting one run.
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/audio/QGameSetupSingleton.h"
#include "game/SaveKeys.h"
#include "tests/menu/MenuTestKit.h"
#include "ui/SkinUICtr.h"
#include "ui/StartUICtr.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

class StartMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu = w.ui()->TryGetUI<StartUICtr>();
        ASSERT_TRUE(menu);
        ASSERT_EQ(w.ui()->WindowName(), "StartUICtr");
    }
    /// Leaves the menu and comes back, as the other screens do.
    void ReEnter() {
        w.ui()->OpenPanel<SkinUICtr>(ePanelType::Window);
        w.ui()->OpenPanel<StartUICtr>(ePanelType::Window);
    }
    float ItemY(size_t i) const { return menu->child[i]->transform().localPosition().y; }
    menu_test::MenuWorld w;
    StartUICtr* menu = nullptr;
};

}  // namespace

TEST_F(StartMenuTest, EnterShowsRecordStarsAndTheRedPointFromTheStore) {
    EXPECT_EQ(menu->txt_Score->text(), "0");  // no stored record
    EXPECT_FALSE(menu->img_point->gameObject()->activeSelf());

    PlayerPrefs::SetInt(SaveKeys::Score, 4321);
    w.game->star = 12345;
    w.game->UnlockShow("skin1");
    w.game->pointList.clear();  // the menu reads the stored list, not the controller's copy
    ReEnter();
    EXPECT_EQ(menu->txt_Score->text(), "4321");
    EXPECT_EQ(menu->txt_Count->text(), "12.3k");
    EXPECT_TRUE(menu->img_point->gameObject()->activeSelf());
    EXPECT_EQ(w.game->pointList, std::vector<std::string>{"skin1"});

    w.game->UnlockHide("skin1");
    ReEnter();
    EXPECT_FALSE(menu->img_point->gameObject()->activeSelf());
}

TEST_F(StartMenuTest, SoundToggleStoresTheInvertedSwitch) {
    ASSERT_TRUE(w.Tap("btnSet"));  // unfolds the list and writes the current state
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::IsOnSound, -1), 0);
    w.rt.Advance(30);
    ASSERT_TRUE(menu->btn_Sound->gameObject()->activeInHierarchy());

    ASSERT_TRUE(w.Tap("btnSound"));
    EXPECT_FALSE(w.game->isOn_Sound);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::IsOnSound, -1), 1);
    EXPECT_FALSE(QGameSetupSingleton::Instance()->SoundEffect());
    EXPECT_EQ(menu->img_Sound->sprite, StartUICtr::kSoundOffSprite);

    ASSERT_TRUE(w.Tap("btnSound"));
    EXPECT_TRUE(w.game->isOn_Sound);
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::IsOnSound, -1), 0);
    EXPECT_TRUE(QGameSetupSingleton::Instance()->SoundEffect());
    EXPECT_EQ(menu->img_Sound->sprite, StartUICtr::kSoundOnSprite);

    // A stored 2 (never written by the game) reads as off; the settings button rewrites it.
    w.game->isOn_Sound = false;
    PlayerPrefs::SetInt(SaveKeys::IsOnSound, 2);
    menu->OnClickSetButton();
    EXPECT_EQ(PlayerPrefs::GetInt(SaveKeys::IsOnSound, -1), 1);
}

TEST_F(StartMenuTest, SettingsListUnfoldsToItsSlotsAndFoldsAway) {
    ASSERT_GE(menu->child.size(), 2u);
    for (const auto& item : menu->child) EXPECT_FALSE(item->activeSelf());
    const float h = menu->child[0]->transform().RectSize().y;

    menu->OnClickSetButton();
    EXPECT_FALSE(menu->isCanClick);
    // Unfolding: every item is carried down to its own slot.
    EXPECT_EQ(menu->allObj.size(), menu->child.size());
    ASSERT_EQ(menu->allPos.size(), menu->child.size());
    for (size_t i = 0; i < menu->allPos.size(); ++i)
        EXPECT_FLOAT_EQ(menu->allPos[i], -50.0f - h - static_cast<float>(i) * (h + 39.0f));

    // A second click while moving is refused and keeps the direction.
    w.rt.Advance(2);
    const std::vector<float> targets = menu->allPos;
    menu->OnClickSetButton();
    EXPECT_FALSE(menu->isCanClick);
    EXPECT_EQ(menu->allPos, targets);

    w.rt.Advance(40);
    EXPECT_TRUE(menu->isCanClick);
    for (size_t i = 0; i < menu->child.size(); ++i) {
        EXPECT_TRUE(menu->child[i]->activeSelf());
        EXPECT_FLOAT_EQ(ItemY(i), menu->allPos[i]);
    }

    // Folding: every item goes back up to the top of the list, then away.
    menu->OnClickSetButton();
    EXPECT_FALSE(menu->isCanClick);
    ASSERT_EQ(menu->allPos.size(), menu->child.size());
    for (float y : menu->allPos) EXPECT_FLOAT_EQ(y, -50.0f);
    w.rt.Advance(40);
    for (size_t i = 0; i < menu->child.size(); ++i) {
        EXPECT_FALSE(menu->child[i]->activeSelf());
        EXPECT_FLOAT_EQ(ItemY(i), -50.0f);
    }
    EXPECT_TRUE(menu->isCanClick);
}

TEST_F(StartMenuTest, LeavingTheMenuMidMoveReleasesTheLock) {
    menu->OnClickSetButton();
    w.rt.Advance(2);
    ASSERT_FALSE(menu->isCanClick);
    ReEnter();
    EXPECT_TRUE(menu->isCanClick);
    for (size_t i = 0; i < menu->child.size(); ++i) EXPECT_FLOAT_EQ(ItemY(i), menu->allPos[i]);

    // The list is found unfolded and folds on the next click.
    menu->OnClickSetButton();
    ASSERT_EQ(menu->allPos.size(), menu->child.size());
    for (float y : menu->allPos) EXPECT_FLOAT_EQ(y, -50.0f);
    w.rt.Advance(40);
    for (const auto& item : menu->child) EXPECT_FALSE(item->activeSelf());
}

TEST_F(StartMenuTest, ReleasingOnTheStartAreaStartsExactlyOneRun) {
    // A call outside the release frame does nothing.
    menu->SlideStart();
    EXPECT_EQ(w.game->gameState, GameState::start);

    ASSERT_TRUE(w.Tap("btnStart"));
    EXPECT_EQ(w.ui()->WindowName(), "InGameUICtr");
    EXPECT_TRUE(w.game->gameUiCtr);  // the run found its display
    EXPECT_FALSE(menu->gameObject()->activeSelf());
    EXPECT_EQ(w.Lines().size(), 3u);  // the opening lines of one run
    w.rt.Advance(40);
    EXPECT_EQ(w.game->gameState, GameState::playing);
    EXPECT_EQ(w.game->LineNum, 3);  // no second start made three more
}

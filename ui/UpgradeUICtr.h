// UpgradeUICtr: the upgrade screen (window), opened from the start menu: the star balance, the
// three upgrade rows (ball count, firepower, ball speed) with their costs, the one-run double
// attributes, the star shop, and the way back to the start menu. Its buying rules are shared
// with the settlement screen.
#pragma once

#include <array>
#include <string>

#include "engine/core/Object.h"
#include "framework/ui/ButtonLook.h"
#include "framework/ui/QUIPanel.h"
#include "game/UpgradeTrack.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class UpgradeUICtr : public QUIPanel {
    BS_COMPONENT(UpgradeUICtr)
public:
    UpgradeUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    UpgradeUICtr(const UpgradeUICtr& o) : QUIPanel(o) {}

    engine::Ref<engine::Text> txt_StarCount;   ///< "txtStar": the star balance, abbreviated
    engine::Ref<engine::Text> txt_CountCost;   ///< "txtCountCost"
    engine::Ref<engine::Text> txt_FireCost;    ///< "txtFireCost"
    engine::Ref<engine::Text> txt_SpeedCost;   ///< "txtSpeedCost"
    engine::Ref<engine::Text> txt_Count;       ///< "txtCount": GameMain.ballCount
    engine::Ref<engine::Text> txt_FireLv;      ///< "txtFireLevel"
    engine::Ref<engine::Text> txt_SpeedLv;     ///< "txtSpeedLevel"
    engine::Ref<engine::Button> btn_UpCount;   ///< "btnUpCount"
    engine::Ref<engine::Button> btn_UpFire;    ///< "btnUpFire"
    engine::Ref<engine::Button> btn_UpSpeed;   ///< "btnUpSpeed"
    engine::Ref<engine::Button> btn_BuyStar1;  ///< "btnBuyStar1": the star shop
    engine::Ref<engine::Button> btn_AddStar;   ///< "btnAddStar": the star shop, beside the balance
    engine::Ref<engine::Button> btn_WatchAd;   ///< "btnWatchAd": the one-run double attributes
    engine::Ref<engine::Button> btn_Bg;        ///< "imgBg": the background, back to the start menu

    void Init() override;
    void End() override;
    void Enter() override;
    /// Saves the progress, then hides the screen.
    void Exit() override;

    void UpdateStarCount();
    void UpdateBallCost();
    void UpdateFireCost();
    void UpdateSpeedCost();
    void UpdateBall();
    void UpdateFireLevel();
    void UpdateSpeedLevel();
    /// Greys every upgrade button whose next level costs more than the balance.
    void ChangeBtnColor();
    /// The double-attributes button is interactable exactly while none are bought.
    void ShowDoubleBtnState();

    void OnClickCountUp();
    void OnClickFireUp();
    void OnClickSpeedUp();
    /// Buys the one-run double attributes through the store.
    void OnClickBuyStar1();
    /// Opens the star shop as a popup.
    void OnClickBuyStar2();
    void OnClickAddStar();
    /// Back to the start menu.
    void NextClick();

    // --- shared with the settlement screen -------------------------------------------------
    /// One upgrade row of a screen: its track, the buy button, the next level's cost and the
    /// number the track shows (UpgradeTrack::shown).
    struct Row {
        UpgradeId track;
        engine::Ref<engine::Button>& button;
        engine::Ref<engine::Text>& cost;
        engine::Ref<engine::Text>& shown;
    };
    using Rows = std::array<Row, 3>;
    /// The row of `track` among `rows`.
    static const Row& RowOf(const Rows& rows, UpgradeId track);
    /// The row's cost and number.
    static void ShowCost(const Row& row);
    static void ShowNumber(const Row& row);
    /// Greys the row's button when the balance is below its cost (UI/GrayMaterial on the
    /// button's image), the default look otherwise. The button stays clickable either way.
    static void GreyUnaffordable(const Row& row);
    /// Buys the row's next level (UpgradeTrack::Buy); false when nothing was bought.
    static bool BuyLevel(const Row& row);
    /// The double-attributes click: reports it to analytics, then asks the store.
    static void RequestDoubleAttributes();
    /// A button click report "点击按钮" through the analytics bridge.
    static void ReportButton(const std::string& btnId);
    /// A page click report "点击页面" through the analytics bridge.
    static void ReportPage(const std::string& pageName);

private:
    Rows UpgradeRows();
    /// A tap on a row's button: buys its level and refreshes what the purchase changed.
    void OnClickUp(UpgradeId track);
    void RefreshAll();

    /// The double-attributes button's own colours, to undo its greyed-out look.
    ButtonLook doubleLook_;
};

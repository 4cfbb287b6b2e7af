// SkinUICtr: the skin and ball selection screen (window): nine block-colour skins and six ball
// skins, their selection toggles ("使用" / "使用中"), locks for the sign-in rewards, purchases
// with stars, greyed buy buttons the player cannot afford, and the new markers.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Button;
class Image;
class Text;
class Toggle;
class Transform;
}  // namespace engine

class SkinUICtr : public QUIPanel {
    BS_COMPONENT(SkinUICtr)
public:
    SkinUICtr() = default;
    /// A copy keeps the configured prices; widgets are found again by Init.
    SkinUICtr(const SkinUICtr& o) : QUIPanel(o) { engine::CopyFields(o, *this); }

    static constexpr int kBallPrice4 = 500;
    static constexpr int kBallPrice5 = 1000;

    engine::Ref<engine::Text> txt_StarCount;  ///< "txtStar"
    engine::Ref<engine::Toggle> btn_Use0, btn_Use1, btn_Use2, btn_Use3, btn_Use4, btn_Use5,
        btn_Use6, btn_Use7, btn_Use8;  ///< "btnUse0".."btnUse8"
    engine::Ref<engine::Toggle> btn_BallUse0, btn_BallUse1, btn_BallUse2, btn_BallUse3,
        btn_BallUse4, btn_BallUse5;                            ///< "btnBallUse0".."btnBallUse5"
    engine::Ref<engine::Toggle> btn_skin;                      ///< "btnSkin": block-skin tab
    engine::Ref<engine::Toggle> btn_ball;                      ///< "btnBall": ball tab
    engine::Ref<engine::Button> btn_Buy1, btn_Buy2, btn_Buy3;  ///< locks of skins 1 to 3
    engine::Ref<engine::Button> btn_Buy4, btn_Buy5, btn_Buy6, btn_Buy7, btn_Buy8;
    engine::Ref<engine::Button> btn_BallBuy4, btn_BallBuy5;
    engine::Ref<engine::Button> btn_BuyStar;  ///< "btnBuyStar": the star shop
    engine::Ref<engine::Button> btn_Bg;       ///< "imgBg": back to the start menu
    engine::Ref<engine::Image> img_skinBox;   ///< "imgSkinBox"
    engine::Ref<engine::Image> img_ballBox;   ///< "imgBallBox"
    /// "imgNew1".."imgNew6": the new markers of block skins 1 to 3 and ball skins 1 to 3.
    engine::Ref<engine::Image> img_new1, img_new2, img_new3, img_new4, img_new5, img_new6;
    int tempSkin = 0;        ///< the block-skin toggle last handled
    int tempBall = 0;        ///< the ball toggle last handled
    int unlockCost1 = 300;   ///< price of block skin 4
    int unlockCost2 = 300;   ///< price of block skin 5
    int unlockCost3 = 1500;  ///< price of block skin 6
    int unlockCost4 = 2800;  ///< price of block skin 7
    int unlockCost5 = 8888;  ///< price of block skin 8

    /// The configured fields (Fields.h): the block-skin prices.
    template <class F>
    static void Fields(F&& field) {
        field("unlockCost1", &SkinUICtr::unlockCost1);
        field("unlockCost2", &SkinUICtr::unlockCost2);
        field("unlockCost3", &SkinUICtr::unlockCost3);
        field("unlockCost4", &SkinUICtr::unlockCost4);
        field("unlockCost5", &SkinUICtr::unlockCost5);
    }

    void Configure(const engine::ConfigFields& fields) override;
    void Init() override;
    void End() override;
    void Enter() override;
    void Exit() override;

    void CoinsNumShow();
    void TypeSkinChange(bool check);
    void TypeBallChange(bool check);
    void NextClick();
    void OnClickAddStar();

    /// Rebuilds the block-skin box from "used" and the unlock keys.
    void UpdateSkinBtnShow();
    /// Rebuilds the ball box from "ballUsed" and the unlock keys.
    void UpdateBallBtnShow();
    /// Label "使用" when off; when on, applies the skin to the next lines or balls, stores it
    /// and labels the toggle "使用中".
    void UpdateToggle(engine::Toggle* tf, bool check, bool isSkin, int temp);
    /// Greys every buy button whose price is above the balance.
    void ChangeBtnColor();
    /// Enables the new marker of every item named in the red-point list.
    void ShowNew();

    /// The selection toggle of block skin (or, with `isBall`, ball skin) `n` changed: clears
    /// the item's new mark and applies the state (UpdateToggle).
    void OnClickUse(bool isBall, int n, bool check);
    /// The buy button of block skin (or ball skin) `n`: nothing below the price; otherwise
    /// the lowered balance and the unlock key are stored together, the buy button goes and
    /// the skin's toggle shows (not selected).
    void OnClickBuy(bool isBall, int n);
    void OnClickBuy1() { OnClickBuy(false, 4); }
    void OnClickBuy2() { OnClickBuy(false, 5); }
    void OnClickBuy3() { OnClickBuy(false, 6); }
    void OnClickBuy4() { OnClickBuy(false, 7); }
    void OnClickBuy5() { OnClickBuy(false, 8); }
    void OnClickBuyBall1() { OnClickBuy(true, 4); }
    void OnClickBuyBall2() { OnClickBuy(true, 5); }

    /// The price of block skin (or ball skin) `n` in stars; 0 for one that is not sold.
    int Price(bool isBall, int n) const;

private:
    /// What the screen has of one item of a box, by skin number.
    struct Item {
        engine::Ref<engine::Toggle> SkinUICtr::*use;    ///< its selection toggle
        engine::Ref<engine::Button> SkinUICtr::*buy;    ///< its lock or buy button, or null
        engine::Ref<engine::Image> SkinUICtr::*marker;  ///< its new marker, or null
        int markerNumber;                               ///< "imgNew" + this, 0 for none
        int SkinUICtr::*configuredPrice;                ///< its configured price, or null
        int fixedPrice;                                 ///< the price otherwise; 0: not sold
    };
    static const Item kSkinItems[];
    static const Item kBallItems[];
    /// The item of block skin (or ball skin) `n`, or null for a number that names none.
    static const Item* ItemOf(bool isBall, int n);
    static int ItemCount(bool isBall);
    /// The item has a buy button and a price (the others are free or won).
    static bool Sold(const Item& item);

    void UpdateBox(engine::Image* box, bool isSkin);
    void ClearMarker(engine::Image* marker, const std::string& entry);
    engine::Toggle* SkinToggle(int n) const;
    engine::Toggle* BallToggle(int n) const;
};

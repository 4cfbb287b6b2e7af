// ShopUICtr: the star shop popup. Four star packs and the permanent double-coin product; each
// button reports its click to analytics and asks the store bridge for its product. The star
// count and the double-coin button follow the bridge's events, even while the shop is hidden.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/ui/ButtonLook.h"
#include "framework/ui/QUIPanel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

class ShopUICtr : public QUIPanel {
    BS_COMPONENT(ShopUICtr)
public:
    ShopUICtr() = default;
    /// A copy is a panel not yet initialised: widgets are found again by Init.
    ShopUICtr(const ShopUICtr& o) : QUIPanel(o) {}

    engine::Ref<engine::Button> btn_BuyStar1;  ///< "btnBuyStar1": gold_300
    engine::Ref<engine::Button> btn_BuyStar2;  ///< "btnBuyStar2": gold_1500
    engine::Ref<engine::Button> btn_BuyStar3;  ///< "btnBuyStar3": gold_7000
    engine::Ref<engine::Button> btn_BuyStar4;  ///< "btnBuyStar4": gold_20000
    engine::Ref<engine::Button> btn_BuyStar5;  ///< "btnBuyStar5": gold_double
    engine::Ref<engine::Button> btn_Bg;        ///< "imgBg": closes the shop
    engine::Ref<engine::Text> txt_StarCount;   ///< "txtStar": the star balance
    engine::Ref<engine::Text> txt_SaleOff;     ///< "txtSaleOff": why nothing is for sale
    std::string key;                           ///< product key of the last button pressed

    void Init() override;
    void End() override;
    /// Shows the shop, then refreshes the star count and the double-coin button.
    void Enter() override;
    void Exit() override;

    /// The star text shows the balance, shortened for display.
    void UpdateCoinShow();
    /// The double-coin button is interactable until the double coins are the player's; every
    /// buy button is greyed out, and "txtSaleOff" says why, while the store could not keep
    /// what it sells.
    void ShowBtnState();

    void OnClick300();
    void OnClick1500();
    void OnClick7000();
    void OnClick20000();
    void OnClickDouble();
    /// Closes the shop and re-enters what lies below.
    void OnClickNext();

private:
    /// Remembers `productKey`, reports the click as `clickName`, asks the bridge to buy.
    void Buy(const char* productKey, const char* clickName);
    /// The price label on `button` ("Price/Text" or "Live/Price/Text") shows the price that
    /// the store charges for `productKey`, in the language shown.
    void ShowPrice(engine::Button* button, const char* productKey);
    /// The buttons' own colours, captured by Init, to undo their greyed-out look.
    ButtonLook doubleLook_;
    std::vector<ButtonLook> packLooks_;
};

// ShopUICtr: the star shop popup.
#include "ui/ShopUICtr.h"

#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/EventName.h"
#include "framework/QEventSingleton.h"
#include "framework/data/QLanguageText.h"
#include "framework/ui/ButtonLook.h"
#include "framework/ui/QUISingleton.h"
#include "game/GameMain.h"
#include "game/Products.h"
#include "services/GameDataAnalysis.h"
#include "services/SDKManager.h"
#include "ui/SaleLook.h"

// Sells the star packs and the permanent double coins, and shows the balance and what can be
// bought now. Init finds the widgets, captures their colours and subscribes the two refresh
// methods to the event bus, so it has to run before either of them draws. A tap goes through its
// click handler into Buy, which hands the product key to the store bridge and credits nothing
// itself. The screen catches up when UpdateCoinShow or ShowBtnState is called, by a bus event or
// by Enter.
BS_REGISTER_COMPONENT(ShopUICtr);

void ShopUICtr::Init() {
    btn_BuyStar1 = GetGo<engine::Button>("btnBuyStar1");
    btn_BuyStar2 = GetGo<engine::Button>("btnBuyStar2");
    btn_BuyStar3 = GetGo<engine::Button>("btnBuyStar3");
    btn_BuyStar4 = GetGo<engine::Button>("btnBuyStar4");
    btn_BuyStar5 = GetGo<engine::Button>("btnBuyStar5");
    // Captured before ShowBtnState can grey the button; taken later, the grey would be remembered
    // as its own colour.
    doubleLook_ = CaptureLook(btn_BuyStar5.get());
    // Emptied first, so that a repeated Init does not append a second set. The order matters:
    // packLooks_[i] belongs to buttons[i] in ShowBtnState.
    packLooks_.clear();
    for (engine::Button* pack :
         {btn_BuyStar1.get(), btn_BuyStar2.get(), btn_BuyStar3.get(), btn_BuyStar4.get()})
        packLooks_.push_back(CaptureLook(pack));
    btn_Bg = GetGo<engine::Button>("imgBg");
    txt_StarCount = GetGo<engine::Text>("txtStar");
    txt_SaleOff = GetGo<engine::Text>("txtSaleOff");

    if (btn_Bg) AddEventOnBtn(btn_Bg.get(), [this] { OnClickNext(); });
    // The corner close button does what a tap on the background does.
    if (engine::Button* close = GetGo<engine::Button>("btnClose"))
        AddEventOnBtn(close, [this] { OnClickNext(); });
    if (btn_BuyStar1) AddEventOnBtn(btn_BuyStar1.get(), [this] { OnClick300(); });
    if (btn_BuyStar2) AddEventOnBtn(btn_BuyStar2.get(), [this] { OnClick1500(); });
    if (btn_BuyStar3) AddEventOnBtn(btn_BuyStar3.get(), [this] { OnClick7000(); });
    if (btn_BuyStar4) AddEventOnBtn(btn_BuyStar4.get(), [this] { OnClick20000(); });
    if (btn_BuyStar5) AddEventOnBtn(btn_BuyStar5.get(), [this] { OnClickDouble(); });

    // Every product shows the price that the store charges for it.
    const std::pair<engine::Button*, const char*> priced[] = {{btn_BuyStar1.get(), "gold_300"},
                                                              {btn_BuyStar2.get(), "gold_1500"},
                                                              {btn_BuyStar3.get(), "gold_7000"},
                                                              {btn_BuyStar4.get(), "gold_20000"},
                                                              {btn_BuyStar5.get(), "gold_double"}};
    for (const auto& [button, product] : priced) ShowPrice(button, product);

    QEventSingleton* bus = QEventSingleton::Instance();
    bus->AddEvent(EventName::UpdateCoinShow, this, &ShopUICtr::UpdateCoinShow);
    bus->AddEvent(EventName::ShowBtnState, this, &ShopUICtr::ShowBtnState);
}

void ShopUICtr::End() {}

void ShopUICtr::Enter() {
    QUIPanel::Enter();
    UpdateCoinShow();
    ShowBtnState();
}

void ShopUICtr::Exit() {
    QUIPanel::Exit();
}

void ShopUICtr::UpdateCoinShow() {
    if (txt_StarCount)
        txt_StarCount->SetText(GameMain::CountShowChange(GameMain::Instance()->star));
}

void ShopUICtr::ShowBtnState() {
    GameMain* gm = GameMain::Instance();
    const bool owned = gm->HasDoubleCoin();
    engine::Log::Info(owned ? "有双倍金币" : "没有双倍金币");
    // The star packs write the balance alone, the double coins their own key too: one look at
    // the store for each.
    const SaleBlock packs = gm->WhyNotForSale(*Products::Find(Products::Gold300));
    engine::Button* buttons[] = {btn_BuyStar1.get(), btn_BuyStar2.get(), btn_BuyStar3.get(),
                                 btn_BuyStar4.get()};
    // Counts the captured looks and not the buttons: before Init the list is empty and no pack is
    // drawn.
    for (size_t i = 0; i < packLooks_.size(); ++i)
        SaleLook::Show(buttons[i], packLooks_[i], packs, nullptr, false);
    // The packs' reason comes first; the double coins' reason is shown only when the packs are for
    // sale.
    SaleBlock shown = packs;
    // Owned double coins are switched off without asking the store, so they add no reason to the
    // sale text: with the packs on sale, the text is hidden.
    if (owned) {
        ShowInteractable(btn_BuyStar5.get(), false, doubleLook_);
    } else {
        const SaleBlock coins = gm->WhyNotForSale(*Products::Find(Products::GoldDouble));
        SaleLook::Show(btn_BuyStar5.get(), doubleLook_, coins, nullptr, false);
        if (shown == SaleBlock::None) shown = coins;
    }
    if (txt_SaleOff) {
        txt_SaleOff->gameObject()->SetActive(shown != SaleBlock::None);
        if (shown != SaleBlock::None)
            QLanguageText::Bind(txt_SaleOff.get(), GameMain::SaleBlockText(shown, false));
    }
}

// Tries the two label paths in turn and takes the first that exists. A missing button, product or
// label leaves the price unset, and the purchase handler bound in Init still works.
void ShopUICtr::ShowPrice(engine::Button* button, const char* productKey) {
    const Product* product = Products::Find(productKey);
    if (!button || !product) return;
    engine::Transform* label = button->transform().Find("Price/Text");
    if (!label) label = button->transform().Find("Live/Price/Text");
    if (!label) {
        engine::Log::Warning(std::string("ShopUICtr: no price label on ") + productKey);
        return;
    }
    QLanguageText::BindPrice(label->gameObject()->GetComponent<engine::Text>(), product->price);
}

// The click is reported before the bridge is asked, so analytics counts taps and not completed
// purchases.
void ShopUICtr::Buy(const char* productKey, const char* clickName) {
    key = productKey;
    GameDataAnalysis::Instance()->OnclickBtn(clickName);
    SDKManager::Instance()->GameToAndroid(key);
}

void ShopUICtr::OnClick300() {
    Buy("gold_300", "300金币");
}
void ShopUICtr::OnClick1500() {
    Buy("gold_1500", "1500金币");
}
void ShopUICtr::OnClick7000() {
    Buy("gold_7000", "7000金币");
}
void ShopUICtr::OnClick20000() {
    Buy("gold_20000", "20000金币");
}
void ShopUICtr::OnClickDouble() {
    Buy("gold_double", "双倍金币");
}

void ShopUICtr::OnClickNext() {
    QUISingleton::Instance()->ClosePopupPanel(true);
}

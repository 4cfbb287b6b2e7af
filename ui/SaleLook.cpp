// SaleLook: a buy button that cannot sell now.
#include "ui/SaleLook.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/data/QLanguageText.h"
#include "game/GameMain.h"

namespace SaleLook {

// The button is updated on each call, but the reason line is touched only while the sale is
// blocked; once the product is for sale again, its text is the caller's to replace.
bool Show(engine::Button* button, const ButtonLook& look, SaleBlock why, engine::Text* reason,
          bool shortForm) {
    const bool forSale = why == SaleBlock::None;
    ShowGreyed(button, forSale, look);
    if (reason && !forSale) {
        reason->gameObject()->SetActive(true);
        QLanguageText::Bind(reason, GameMain::SaleBlockText(why, shortForm));
    }
    return forSale;
}

}  // namespace SaleLook

// SaleLook: how the screens that sell show a product that cannot be sold now (the store could
// not keep it, GameMain::WhyNotForSale): the buy button greyed out and not pressable, its
// parts kept, and a line saying why in the player's language.
#pragma once

#include "framework/ui/ButtonLook.h"
#include "game/Products.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace SaleLook {

/// Shows `button` for sale (`why` is None: as made, pressable) or not (greyed). While not,
/// `reason` (when given) says why: the screen's line, or the button's own short one
/// (`shortForm`). Returns true when the product is for sale: the caller then shows its
/// usual texts.
bool Show(engine::Button* button, const ButtonLook& look, SaleBlock why, engine::Text* reason,
          bool shortForm);

}  // namespace SaleLook

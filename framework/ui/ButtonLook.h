// ButtonLook: the colours of a button's pictures as made, so that greying the button out
// while it cannot be pressed can be undone; and the parts of a one-time button that say
// whether it is still live or already bought or used up.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

struct ButtonLook {
    /// Every picture at or below the button (inactive ones included) with its colour.
    std::vector<std::pair<engine::Ref<engine::Image>, engine::Color>> tints;
    /// Objects named "Live" below the button: shown while it can be pressed (its price, its
    /// call to act).
    std::vector<engine::Ref<engine::GameObject>> live;
    /// Objects named "Done": shown instead while it cannot (what says it is bought or used up).
    std::vector<engine::Ref<engine::GameObject>> done;
};

/// The look of the button as made.
ButtonLook CaptureLook(engine::Button* btn);

/// Makes the button pressable or not, and shows it: while it cannot be pressed its tints turn
/// to their grey, its pictures take the grey material and its "Done" parts replace its "Live"
/// ones; `look` gives everything back.
void ShowInteractable(engine::Button* btn, bool on, const ButtonLook& look);
/// The same, but the button keeps its "Live" parts: it is not used up, it cannot be pressed
/// for now (a purchase the store could not keep).
void ShowGreyed(engine::Button* btn, bool on, const ButtonLook& look);

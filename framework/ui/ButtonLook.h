// ButtonLook: the colours of a button's pictures as made, so that greying the button out
// while it cannot be pressed can be undone.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

using ButtonLook = std::vector<std::pair<engine::Ref<engine::Image>, engine::Color>>;

/// The colours of every picture at or below the button (inactive ones included).
ButtonLook CaptureLook(engine::Button* btn);

/// Makes the button pressable or not, and shows it: while it cannot be pressed its tints turn
/// to their grey and its pictures take the grey material; `look` gives the colours back.
void ShowInteractable(engine::Button* btn, bool on, const ButtonLook& look);

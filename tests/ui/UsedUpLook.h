// How a one-time button looks: live (its own colours, its "Live" parts) or bought or used up
// (grey, its "Done" parts saying so), as a player sees it.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace uitest {

inline bool PartShown(engine::Button* btn, const char* name) {
    engine::Transform* t = btn ? btn->transform().Find(name) : nullptr;
    return t && t->gameObject()->activeSelf();
}

/// Grey, not pressable, and its "Done" part shown instead of its "Live" part.
inline bool LooksUsedUp(engine::Button* btn) {
    auto* img = btn ? btn->GetComponent<engine::Image>() : nullptr;
    return img && img->isGray() && !btn->interactable && PartShown(btn, "Done") &&
           !PartShown(btn, "Live");
}

/// In its own colours, pressable, and its "Live" part shown.
inline bool LooksLive(engine::Button* btn) {
    auto* img = btn ? btn->GetComponent<engine::Image>() : nullptr;
    return img && !img->isGray() && btn->interactable && PartShown(btn, "Live") &&
           !PartShown(btn, "Done");
}

}  // namespace uitest

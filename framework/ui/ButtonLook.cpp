// Greying buttons out and back.
#include "framework/ui/ButtonLook.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

ButtonLook CaptureLook(engine::Button* btn) {
    ButtonLook look;
    if (btn)
        for (engine::Image* img : btn->gameObject()->GetComponentsInChildren<engine::Image>(true))
            look.emplace_back(img, img->color());
    return look;
}

void ShowInteractable(engine::Button* btn, bool on, const ButtonLook& look) {
    if (!btn) return;
    btn->interactable = on;
    for (const auto& [ref, original] : look) {
        engine::Image* img = ref.get();
        if (!img) continue;
        const float l = 0.3f * original.r + 0.59f * original.g + 0.11f * original.b;
        img->SetColor(on ? original : engine::Color(l * 0.75f, l * 0.78f, l * 0.88f, original.a));
        img->SetMaterial(on ? "" : engine::kGrayMaterial);
    }
}

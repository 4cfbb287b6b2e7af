// Greying buttons out and back, and their live and used-up parts.
#include "framework/ui/ButtonLook.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace {

// Records a button's picture colours and its state objects once, then switches the button between
// that recorded look and a grey one. CaptureLook must run while the pictures still have their own
// colours, because the show functions compute from and restore to the record without reading the
// current colour. ShowInteractable first applies ShowGreyed, then sets the state objects again to
// follow the flag.
void CollectStates(engine::GameObject* go, ButtonLook& look) {
    for (engine::Transform* t : go->transform().children()) {
        engine::GameObject* child = t->gameObject();
        if (child->name == "Live") look.live.emplace_back(child);
        if (child->name == "Done") look.done.emplace_back(child);
        CollectStates(child, look);
    }
}

}  // namespace

ButtonLook CaptureLook(engine::Button* btn) {
    ButtonLook look;
    if (!btn) return look;
    for (engine::Image* img : btn->gameObject()->GetComponentsInChildren<engine::Image>(true))
        look.tints.emplace_back(img, img->color());
    CollectStates(btn->gameObject(), look);
    return look;
}

void ShowGreyed(engine::Button* btn, bool on, const ButtonLook& look) {
    if (!btn) return;
    btn->interactable = on;
    for (const auto& [ref, original] : look.tints) {
        engine::Image* img = ref.get();
        if (!img) continue;
        // Weighted brightness: pure red (1, 0, 0) gives l = 0.3 and the bluish grey (0.225, 0.234,
        // 0.264). Working from the captured colour keeps repeated greying from darkening it
        // further.
        const float l = 0.3f * original.r + 0.59f * original.g + 0.11f * original.b;
        img->SetColor(on ? original : engine::Color(l * 0.75f, l * 0.78f, l * 0.88f, original.a));
        img->SetMaterial(on ? "" : engine::kGrayMaterial);
    }
    for (const auto& ref : look.live)
        if (engine::GameObject* go = ref.get()) go->SetActive(true);
    for (const auto& ref : look.done)
        if (engine::GameObject* go = ref.get()) go->SetActive(false);
}

void ShowInteractable(engine::Button* btn, bool on, const ButtonLook& look) {
    if (!btn) return;
    ShowGreyed(btn, on, look);
    for (const auto& ref : look.live)
        if (engine::GameObject* go = ref.get()) go->SetActive(on);
    for (const auto& ref : look.done)
        if (engine::GameObject* go = ref.get()) go->SetActive(!on);
}

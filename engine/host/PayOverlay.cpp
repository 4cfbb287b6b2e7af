// Building the desktop host's purchase overlay from UI widgets, in the look of the game's
// popups: a dimmed screen, a navy card with a rim, two-tone rounded buttons.
#include "engine/host/PayOverlay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

namespace engine {
namespace {

using namespace ui_build;

/// Above every panel and popup of the game.
constexpr int kOverlaySortingOrder = 1000;

/// A two-tone button: the darker edge is the button's own image, the face sits above it.
Button* AddButton(Scene& scene, const std::string& name, Transform* card, float x, const char* edge,
                  const char* face, const std::string& label, std::function<void()> onClick) {
    GameObject* go = RectObject(scene, name, card, {0.5f, 0}, {0.5f, 0}, {x, 130}, {360, 140});
    AddImage(go, edge, "UI/round", 24, true);
    auto* button = go->AddComponent<Button>();
    button->onClick.AddListener(std::move(onClick));
    GameObject* faceGo = Stretch(scene, "Face", &go->transform(), {0, 6}, {0, -12});
    AddImage(faceGo, face, "UI/round", 24);
    GameObject* shine =
        RectObject(scene, "Shine", &faceGo->transform(), {0, 1}, {1, 1}, {0, -10}, {-24, 8});
    AddImage(shine, "#FFFFFF38");
    GameObject* text = Stretch(scene, "Text", &go->transform(), {0, 6}, {-20, -12});
    AddText(text, label, 48, "#FFFFFF", true);
    return button;
}

}  // namespace

GameObject* BuildPayOverlay(Scene& scene, const std::string& name, const std::string& confirmName,
                            const std::string& cancelName, PayOverlayContent content) {
    GameObject* root = scene.CreateObject(name);
    root->layer = LayerNames::kTopUI;
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kOverlaySortingOrder;
    canvas->UpdateLayout();

    // The dim takes every press that misses the card, so nothing below can be touched.
    Image* dim = AddImage(Stretch(scene, "imgDim", &root->transform()), "#000000", "", 0, true);
    dim->SetColor({0, 0, 0, kPayOverlayDimAlpha});

    GameObject* card = RectObject(scene, "imgCard", &root->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0, 0}, {880, 700});
    AddImage(card, "#3A4585", "UI/round40", 40, true);
    Transform* c = &card->transform();
    AddImage(Stretch(scene, "Inner", c, {}, {-8, -8}), "#1E2550", "UI/round40", 40);
    GameObject* header = RectObject(scene, "Header", c, {0, 1}, {1, 1}, {0, -4}, {-8, 200});
    header->transform().rect()->pivot = {0.5f, 1};
    AddImage(header, "#262E63", "UI/round40", 40);
    AddText(RectObject(scene, "txtTitle", c, {0.5f, 1}, {0.5f, 1}, {0, -104}, {760, 100}),
            content.title, 72, "#FFFFFF", true);
    AddText(RectObject(scene, "txtQuestion", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {780, 130}),
            content.question, 56, "#FFC83D", true);
    AddText(
        RectObject(scene, "txtDescription", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -70}, {780, 110}),
        content.description, 40, "#FFFFFF", false);

    AddButton(scene, cancelName, c, -200, "#2A3FC7", "#3D5AFE", content.cancelLabel,
              std::move(content.onCancel));
    AddButton(scene, confirmName, c, 200, "#D96518", "#FF8A3D", content.confirmLabel,
              std::move(content.onConfirm));
    return root;
}

}  // namespace engine

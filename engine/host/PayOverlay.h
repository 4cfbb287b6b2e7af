// PayOverlay: the desktop host's purchase question, built from UI widgets as scene objects:
// a root canvas above every other one, the screen dimmed, a rounded card with the question
// and the product's description, an orange confirm and a blue cancel button.
#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;
class Scene;

/// The alpha of the overlay's dim ("imgDim"), black over the screen.
inline constexpr float kPayOverlayDimAlpha = 0.6f;

struct PayOverlayContent {
    std::string title = "Purchase";  ///< in the card's header
    std::string question;            ///< "Pay 6.0 for 300金币?"
    std::string description;         ///< the product's description, smaller, below
    std::string confirmLabel = "Confirm";
    std::string cancelLabel = "Cancel";
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
};

/// Builds the overlay at the root of `scene` under the name `name`; the confirm and cancel
/// buttons are named `confirmName` and `cancelName`. The caller destroys it.
GameObject* BuildPayOverlay(Scene& scene, const std::string& name, const std::string& confirmName,
                            const std::string& cancelName, PayOverlayContent content);

}  // namespace engine

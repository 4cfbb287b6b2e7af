// Button: fires its click listeners when the pointer is pressed and released over it (the
// release over the same button it was pressed on) while it is interactable. While pressed, its
// subtree draws 6 UI units lower (the pressed look); layout and hit tests are not moved.
//
// Prefab fields: {"interactable": true}.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable {
    BS_COMPONENT(Button)
public:
    static constexpr float kPressedSink = 6.0f;  ///< UI units

    UIEvent<> onClick;

    void OnPointerClick() override { onClick.Invoke(); }
    void Configure(const ConfigFields& fields) override;
};

}  // namespace engine

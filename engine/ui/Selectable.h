// Selectable: the base of widgets that take pointer presses (Button, Toggle). The UI input
// finds the first active selectable at or above the top-most element hit, so a press over a
// button's label belongs to the button.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;

    /// The configured field every selectable has (Fields.h); a subclass with fields of its own
    /// lists these first.
    template <class F>
    static void Fields(F&& field) {
        field("interactable", &Selectable::interactable);
    }

    /// Interactable itself and not under a non-interactable canvas group.
    bool IsInteractable() const;
    /// True while the pointer that pressed this widget is held.
    bool isPressed() const { return pressed_; }

    /// The pointer was pressed on this widget.
    virtual void OnPointerDown() { pressed_ = true; }
    /// The pointer that pressed this widget was released (anywhere).
    virtual void OnPointerUp() { pressed_ = false; }
    /// Pressed and released on this widget. Only called when it is interactable.
    virtual void OnPointerClick() = 0;

    void OnDisable() override { pressed_ = false; }

protected:
    Selectable() = default;
    /// A copy keeps the configured fields, not the press in progress.
    Selectable(const Selectable& o) : Component(o) { CopyFields(o, *this); }
    bool pressed_ = false;
};

}  // namespace engine

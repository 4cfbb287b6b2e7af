// Button and Selectable: interactivity and configured fields.
#include "engine/ui/Button.h"

#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

// Combines a widget's own flag with its surrounding canvas groups, and hands a button's fields to
// ConfigureFields.
BS_REGISTER_COMPONENT(Button);

bool Selectable::IsInteractable() const {
    // When the widget's own flag is false, the parents aren't walked.
    return interactable && CanvasGroup::InteractableAt(gameObject());
}

void Button::Configure(const ConfigFields& fields) {
    ConfigureFields(*this, fields);
}

}  // namespace engine

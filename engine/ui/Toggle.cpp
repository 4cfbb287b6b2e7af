// Toggle and ToggleGroup: values, exclusive groups and the checkmark.
#include "engine/ui/Toggle.h"

#include "engine/core/FieldIO.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Keeps on/off widgets and their exclusive groups in step. A group holds no list: each toggle
// refers to its group's object, and the group searches the scene for members when asked. Clicks,
// setters and joining a group all change the value through Apply, which updates the graphic,
// switches the others off and then notifies.
BS_REGISTER_COMPONENT(Toggle);
BS_REGISTER_COMPONENT(ToggleGroup);

ToggleGroup* Toggle::group() const {
    GameObject* g = groupObject_.get();
    return g ? g->GetComponent<ToggleGroup>() : nullptr;
}

void Toggle::SetGroup(ToggleGroup* g) {
    // Set before the check below, so ActiveToggles() already counts this toggle; hence the test
    // against this.
    groupObject_ = g ? g->gameObject() : nullptr;
    // Joining a group that already has a toggle on: at most one stays on.
    if (g && isOn_ && isActiveAndEnabled())
        for (Toggle* other : g->ActiveToggles())
            if (other != this) {
                // The newcomer gives way, with a notification, and the toggle already on keeps its
                // place.
                Apply(false, true);
                break;
            }
}

void Toggle::SetGraphic(GameObject* go) {
    graphic_ = go;
    UpdateGraphic();
}

void Toggle::SetIsOn(bool on) {
    Apply(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Apply(on, false);
}

void Toggle::Apply(bool on, bool notify) {
    // An unchanged value stops here, so listeners hear real changes only.
    if (on == isOn_) return;
    // Stored before the others are switched off, so their listeners already see this toggle on.
    // With A on, turning B on notifies A false, then B true.
    isOn_ = on;
    UpdateGraphic();
    if (on)
        if (ToggleGroup* g = group())
            for (Toggle* other : g->Toggles())
                if (other != this && other->isOn_) other->Apply(false, notify);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::UpdateGraphic() {
    if (GameObject* g = graphic_.get()) g->SetActive(isOn_);
}

void Toggle::OnPointerClick() {
    if (isOn_) {
        ToggleGroup* g = group();
        if (g && !g->allowSwitchOff) return;  // the group keeps one toggle on
        SetIsOn(false);
    } else {
        SetIsOn(true);
    }
}

void Toggle::OnEnable() {
    // The field list binds "isOn" to isOn_ itself, bypassing Apply, so the graphic is brought in
    // line here.
    UpdateGraphic();
}

void Toggle::Configure(const ConfigFields& fields) {
    ConfigureFields(*this, fields);
}

void Toggle::Remap(const CloneMap& map) {
    RemapFields(*this, map);
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    if (!gameObject() || !gameObject()->scene()) return out;
    // Membership is compared by the group component found, so a toggle without one never matches.
    for (Toggle* t : gameObject()->scene()->FindObjectsOfType<Toggle>())
        if (t->enabled() && t->group() == this) out.push_back(t);
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    for (Toggle* t : Toggles()) t->SetIsOn(false);
}

void ToggleGroup::Configure(const ConfigFields& fields) {
    fields.Get("allowSwitchOff", allowSwitchOff);
}

}  // namespace engine

// Toggle: an on/off widget; a click flips it (inside an exclusive group, a click on the toggle
// that is on leaves it on unless the group allows switching off). Its `graphic` (a checkmark
// object) is shown only while it is on. ToggleGroup keeps at most one of its toggles on.
//
// Prefab fields: Toggle {"isOn": false, "interactable": true, "group": reference to the object
// with the ToggleGroup, "graphic": reference to the object shown while on};
// ToggleGroup {"allowSwitchOff": false}.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable {
    BS_COMPONENT(Toggle)
public:
    /// Called with the new value whenever isOn changes (not by SetIsOnWithoutNotify).
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Sets the value; when it changes, turns the group's other toggles off and notifies.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    ToggleGroup* group() const;
    void SetGroup(ToggleGroup* group);
    GameObject* graphic() const { return graphic_.get(); }
    void SetGraphic(GameObject* go);

    /// The configured fields (Fields.h): "interactable", "isOn", "group", "graphic".
    template <class F>
    static void Fields(F&& field) {
        Selectable::Fields(field);
        field("isOn", &Toggle::isOn_);
        field("group", &Toggle::groupObject_);
        field("graphic", &Toggle::graphic_);
    }

    void OnPointerClick() override;
    void OnEnable() override;
    void Configure(const ConfigFields& fields) override;
    void Remap(const CloneMap& map) override;

private:
    void Apply(bool on, bool notify);
    void UpdateGraphic();
    bool isOn_ = false;
    Ref<GameObject> groupObject_;
    Ref<GameObject> graphic_;
};

class ToggleGroup : public Component {
    BS_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;

    /// The active toggles that belong to this group, in scene order.
    std::vector<Toggle*> Toggles() const;
    /// The toggles of the group that are on.
    std::vector<Toggle*> ActiveToggles() const;
    bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
    /// Turns every toggle of the group off (notifying), whether or not switching off is allowed.
    void SetAllTogglesOff();

    void Configure(const ConfigFields& fields) override;
};

}  // namespace engine

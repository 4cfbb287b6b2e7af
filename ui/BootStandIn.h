// BootStandIn: brings the panels up until the real start-up object exists, which replaces
// it: initialises the panel manager, waits until every template is loaded and opens the
// start menu as the window.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class BootStandIn : public engine::Component {
    BS_COMPONENT(BootStandIn)
public:
    BootStandIn() = default;
    BootStandIn(const BootStandIn& o) : engine::Component(o) {}

    void Awake() override;

private:
    engine::Routine OpenMenu();
};

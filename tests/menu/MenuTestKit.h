// Test support for the menu screens: the game scene from the controller kit with the start
// menu open, window-pixel taps through the real input path, and widget lookups by name.
#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/UIHitTest.h"
#include "tests/game/ControllerTestKit.h"

namespace menu_test {

class MenuWorld : public controller_test::ControllerWorld {
public:
    /// Past the start-up's sign-in check, with any popup it opened closed again.
    MenuWorld() {
        Build();
        rt.Advance(40);
        for (int i = 0; i < 8 && !ui()->PopupNames().empty(); ++i) ui()->ClosePopupPanel();
    }

    QUISingleton* ui() { return QUISingleton::Instance(); }
};

}  // namespace menu_test

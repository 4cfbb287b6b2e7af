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

    /// Presses on one frame and releases on the next at the centre of the named widget.
    /// False when no active widget of that name is on screen.
    bool Tap(const std::string& name) {
        engine::Vector2 px;
        if (!engine::UIHitTest::FindWidgetCentre(name, px)) return false;
        engine::Input::InjectPointerDown(px);
        rt.Advance(1);
        engine::Input::InjectPointerUp(px);
        rt.Advance(1);
        return true;
    }
    QUISingleton* ui() { return QUISingleton::Instance(); }
};

}  // namespace menu_test

// The functions the browser page calls (Module._bs_... / Module.ccall): the back key, the page
// going out of sight, and read-only views of the running game for the page's tests (the state
// dump, where a widget is on screen, the logical size of the view).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/app/App.h"
#include "engine/app/StateDump.h"
#include "engine/core/Runtime.h"
#include "engine/host/HostModule.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screen.h"
#include "engine/ui/UIHitTest.h"

namespace {
/// The text handed back by the last call; valid until the next one.
std::string g_answer;
}  // namespace

extern "C" {

/// The browser's back navigation: one press of the back key (Escape), released next frame.
EMSCRIPTEN_KEEPALIVE void bs_back() {
    if (engine::InputModule* input = engine::Input::module())
        input->QueueKeyPress(engine::KeyCode::Escape);
}

/// The page is hidden or about to close (visibilitychange to hidden, pagehide): no frame may
/// come again. A purchase the host has confirmed is granted now, and the store goes to the
/// browser's storage at once.
EMSCRIPTEN_KEEPALIVE void bs_page_hidden() {
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull())
        if (engine::HostModule* host = rt->GetModule<engine::HostModule>()) host->DeliverQueued();
    engine::platform::PersistFiles();
}

/// Another tab takes the saved progress over (the page has stopped this tab's frames): what
/// the host has confirmed is granted and saved at once, and then nothing more is written.
EMSCRIPTEN_KEEPALIVE void bs_give_up() {
    bs_page_hidden();
    engine::platform::StopPersisting();
}

/// The state dump as JSON text ("{}" before the game runs).
EMSCRIPTEN_KEEPALIVE const char* bs_state_json() {
    g_answer = engine::App::Current() ? engine::StateDump::Collect().dump() : "{}";
    return g_answer.c_str();
}

/// "x y": the centre of the top-most active widget named `name`, in logical pixels of the
/// view; "" when no such widget shows.
EMSCRIPTEN_KEEPALIVE const char* bs_widget_centre(const char* name) {
    g_answer.clear();
    engine::Vector2 centre;
    if (name && engine::Runtime::CurrentOrNull() &&
        engine::UIHitTest::FindWidgetCentre(name, centre)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f %.1f", static_cast<double>(centre.x),
                      static_cast<double>(centre.y));
        g_answer = buf;
    }
    return g_answer.c_str();
}

/// "width height" of the logical view that the canvas letterboxes.
EMSCRIPTEN_KEEPALIVE const char* bs_logical_size() {
    g_answer.clear();
    if (engine::App::Current())
        g_answer = std::to_string(engine::Screen::width()) + " " +
                   std::to_string(engine::Screen::height());
    return g_answer.c_str();
}

}  // extern "C"
#endif  // __EMSCRIPTEN__

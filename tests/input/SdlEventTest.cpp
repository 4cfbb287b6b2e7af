// SDL events reach the game as Input state through a windowed render module (SDL's dummy
// video driver stands in for a display).
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/render/RenderModule.h"

using namespace engine;

namespace {

// The position travels in the button event itself, with no motion event sent. SDL_PushEvent copies
// the event into its queue, so a local one will do.
void PushMouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Only the scancode is filled in and the keycode stays 0, so the key has to be recognised by its
// scancode.
void PushKey(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

struct Windowed {
    Runtime rt;
    RenderModule* render = nullptr;
    Windowed() {
        // SDL picks its video driver when video starts, so the hint must be set before the render
        // module is added.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        rt.AddModule<InputModule>();
        RenderOptions o;
        o.vsync = false;
        render = &rt.AddModule<RenderModule>(o);
    }
    // Events are pumped first because queued input is applied at the next frame; the other way
    // round, a click would show one frame late.
    void Frame() {
        render->PumpEvents();
        rt.Advance(1);
    }
};

}  // namespace

TEST(SdlEventTest, MouseAndBackKeyBecomeInput) {
    Windowed w;
    ASSERT_TRUE(w.render->ok());
    EXPECT_EQ(w.render->ViewSize(), (Vector2{540, 960}));
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 700);
    PushKey(SDL_SCANCODE_AC_BACK, true);
    w.Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 700}));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    PushKey(SDL_SCANCODE_AC_BACK, false);
    PushMouse(SDL_MOUSEBUTTONUP, 110, 710);
    // The mouse copy of a touch is dropped: touches come as finger events.
    PushMouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID);
    // The touch copy is queued last, so if it got through, the button would read as held and the
    // pointer would sit at 5, 5 instead of 110, 710.
    w.Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(Input::mousePosition(), (Vector2{110, 710}));
}

TEST(SdlEventTest, QuitRequestIsAFlagTheAppReads) {
    Windowed w;
    ASSERT_TRUE(w.render->ok());
    EXPECT_TRUE(w.render->PumpEvents());
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // PumpEvents returns false once a quit has been seen, and quitRequested reports the same.
    EXPECT_FALSE(w.render->PumpEvents());
    EXPECT_TRUE(w.render->quitRequested());
}

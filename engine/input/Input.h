// Input: the primary pointer (mouse or first touch alike), the back key and a few keys, read
// by game code through static functions. The state is the InputModule's, updated once at the
// start of every frame, so it holds still through the whole frame.
//
// Window pixel coordinates: origin at the top left, y down.
//
// Injection (scripts, tests, the bot): events injected now are applied at the next frame's
// start, so a down injected for one frame and an up for the next behave like a real tap.
#pragma once

#include "engine/core/Math.h"

namespace engine {

enum class KeyCode {
    None,
    Escape,  ///< Escape and the phone's back key
    T,       ///< the test key
    Space,
    Return,
    Backspace,
    F12,
};

class InputModule;

class Input {
public:
    /// Held now (button 0, the primary pointer; other buttons are never held).
    static bool GetMouseButton(int button);
    /// Pressed during this frame.
    static bool GetMouseButtonDown(int button);
    /// Released during this frame.
    static bool GetMouseButtonUp(int button);
    /// The primary pointer's last position in window pixels.
    static Vector2 mousePosition();
    /// 1 while a pointer is held, else 0.
    static int touchCount();
    /// The key went down during this frame.
    static bool GetKeyDown(KeyCode key);
    /// The key is held.
    static bool GetKey(KeyCode key);

    static void InjectPointerDown(Vector2 windowPixels);
    static void InjectPointerMove(Vector2 windowPixels);
    static void InjectPointerUp(Vector2 windowPixels);
    /// A key press: down at the next frame, up at the frame after.
    static void InjectKey(KeyCode key);

    /// The current runtime's input module, or nullptr (then everything reads as idle and
    /// injections are dropped with a warning).
    static InputModule* module();
};

}  // namespace engine

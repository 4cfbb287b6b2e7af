// The static input accessors over the current runtime's input module.
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputModule.h"

namespace engine {

// Answers input questions from the current runtime's InputModule, which is looked up on each call,
// so nothing is kept here between calls or runtimes. Reads ask the module for its present state;
// injections only add to its queue, so a read straight after one does not see it yet.
InputModule* Input::module() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? rt->GetModule<InputModule>() : nullptr;
}

bool Input::GetMouseButton(int button) {
    InputModule* m = module();
    return button == 0 && m && m->held();
}

bool Input::GetMouseButtonDown(int button) {
    InputModule* m = module();
    return button == 0 && m && m->downThisFrame();
}

bool Input::GetMouseButtonUp(int button) {
    InputModule* m = module();
    return button == 0 && m && m->upThisFrame();
}

Vector2 Input::mousePosition() {
    InputModule* m = module();
    return m ? m->position() : Vector2{};
}

int Input::touchCount() {
    // Goes through the primary button, so a second finger is not counted.
    return GetMouseButton(0) ? 1 : 0;
}

bool Input::GetKeyDown(KeyCode key) {
    InputModule* m = module();
    return m && m->keyDown(key);
}

bool Input::GetKey(KeyCode key) {
    InputModule* m = module();
    return m && m->keyHeld(key);
}

// Shared by the injection functions. Reads fall back quietly, but a lost event is logged, as a
// script would otherwise seem to have no effect.
static InputModule* ForInjection() {
    InputModule* m = Input::module();
    if (!m) Log::Warning("input injected without an input module: dropped");
    return m;
}

void Input::InjectPointerDown(Vector2 px) {
    if (InputModule* m = ForInjection()) m->QueuePointer(PointerEvent::Kind::Down, px);
}
void Input::InjectPointerMove(Vector2 px) {
    if (InputModule* m = ForInjection()) m->QueuePointer(PointerEvent::Kind::Move, px);
}
void Input::InjectPointerUp(Vector2 px) {
    if (InputModule* m = ForInjection()) m->QueuePointer(PointerEvent::Kind::Up, px);
}
void Input::InjectKey(KeyCode key) {
    // One call queues the whole press, so there is no matching release to send, unlike a pointer
    // down.
    if (InputModule* m = ForInjection()) m->QueueKeyPress(key);
}

}  // namespace engine

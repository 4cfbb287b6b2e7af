// InputDriver: something that plays the app as a person would, through the same input path
// as a script: pointer down, move and up in window pixels and taps on named widgets
// (Input::Inject*, UIHitTest::FindWidgetCentre). The app calls it once per frame, before the
// frame runs, so what it injects is that frame's input.
#pragma once

#include <string>

namespace engine {

class InputDriver {
public:
    virtual ~InputDriver() = default;

    /// Looks at the state the last frame left and injects this frame's input. `now` is the
    /// unscaled time at the start of the frame. Returns false with `error` set when the
    /// driver cannot go on (the app then ends with a failure).
    virtual bool BeforeFrame(double now, std::string& error) = 0;
    /// True once the driver has done what it was asked to do; the app then ends normally.
    virtual bool finished() const = 0;
    /// Called once when the app ends (normally or not), before the state dump is written.
    virtual void End() {}
};

}  // namespace engine

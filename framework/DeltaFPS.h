// DeltaFPS: a frame-rate overlay. Measures the mean rate over short windows of game time
// and offers the label "FPS: " + the last rate, for the renderer to draw at the top left.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class DeltaFPS : public engine::Component {
    BS_COMPONENT(DeltaFPS)

public:
    /// Starts a new measuring window.
    void Init();
    /// Same as Init.
    void Reset();

    /// The measuring step, once per frame.
    void Update() override;
    /// Reads "_UpdateInterval" (seconds per window).
    void Configure(const engine::ConfigFields& fields) override;

    /// "FPS: " followed by the last measured rate with two decimals (nothing before the
    /// first window has closed).
    std::string LabelText() const { return "FPS: " + _Fps; }
    /// Drawn without background, in pure red, at this font size.
    static constexpr engine::Color LabelColor() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr int LabelFontSize() { return 40; }

    float _UpdateInterval = 0.1f;  ///< seconds of one measuring window

    const std::string& fps() const { return _Fps; }

private:
    void Measure();
    float _Accum = 0.0f;     ///< sum of the per-frame rates of the window
    int _Frames = 0;         ///< frames counted in the window
    float _Timeleft = 0.0f;  ///< 0 at first, so the first window closes after one frame
    std::string _Fps;
};

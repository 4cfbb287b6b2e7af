// DeltaFPS: the measuring windows of the frame-rate overlay.
#include "framework/DeltaFPS.h"

#include <cstdio>

#include "engine/core/Config.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/ImmediateGui.h"

BS_REGISTER_COMPONENT(DeltaFPS);

void DeltaFPS::Init() {
    _Accum = 0.0f;
    _Frames = 0;
    _Timeleft = _UpdateInterval;
}

void DeltaFPS::Reset() {
    Init();
}

void DeltaFPS::Configure(const engine::ConfigFields& fields) {
    fields.Get("_UpdateInterval", _UpdateInterval);
}

void DeltaFPS::Update() {
    Measure();
    // The label is an immediate-mode overlay: asked for every frame it should show.
    engine::ImmediateGui::Label(LabelText(), LabelColor(), LabelFontSize());
}

void DeltaFPS::Measure() {
    const float dt = engine::Time::deltaTime();
    // A paused frame lasts no game time and has no rate (0 / 0); it is left out, so the
    // window neither runs down nor takes a meaningless value while the game stands still.
    if (dt <= 0.0f) return;
    _Timeleft -= dt;
    _Accum += engine::Time::timeScale() / dt;
    ++_Frames;
    if (_Timeleft <= 0.0f) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f",
                      static_cast<double>(_Accum / static_cast<float>(_Frames)));
        _Fps = text;
        _Timeleft = _UpdateInterval;
        _Accum = 0.0f;
        _Frames = 0;
    }
}

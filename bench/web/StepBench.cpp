// stepbench: the game's fixed step over the benchmarks' field (150 balls in the swept
// integrator), timed with a steady clock; built natively and for the browser (bench.html),
// so that the two figures come from the same program.
//
//   ballstream_stepbench [steps]      prints {"balls":150,"steps":N,"msPerStep":...}
//
// In the browser the result also goes to window.BallstreamBench (see web/bench-shell.html).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "bench/field/GameField.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/tween/TweenModule.h"
#include "framework/Singleton.h"
#include "game/GameMain.h"

using namespace engine;

int main(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // timing only: no sound card needed
#endif
    int steps = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (steps < 1) steps = 2000;
    Log::SetConsoleEnabled(false);
    double msPerStep = 0;
    int inFlight = 0;
    {
        Runtime rt;
        rt.AddModule<InputModule>();
        rt.AddModule<PhysicsModule>();
        TweenModule::Of(rt);
        benchfield::BuildGameField(rt, benchfield::kBalls);
        for (int i = 0; i < 200; ++i) rt.Frame(0.02);  // warm-up
        // Three rounds; the best one, as the native benchmark library's figure would settle.
        for (int round = 0; round < 3; ++round) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < steps; ++i) rt.Frame(0.02);  // one fixed step per frame
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            const double ms = took.count() / steps;
            if (round == 0 || ms < msPerStep) msPerStep = ms;
        }
        inFlight = GameMain::Instance()->ShootBallCount;
        ResetSingletonsForTests();
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "{\"balls\":%d,\"inFlight\":%d,\"steps\":%d,\"msPerStep\":%.4f}",
                  benchfield::kBalls, inFlight, steps, msPerStep);
    std::puts(line);
#ifdef __EMSCRIPTEN__
    // JavaScript, which the formatter would break.
    // clang-format off
    EM_ASM({ if (typeof window !== "undefined") window.BallstreamBench = JSON.parse(UTF8ToString($0)); },
           line);
    // clang-format on
#endif
    return 0;
}

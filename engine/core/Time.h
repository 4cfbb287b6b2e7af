// Game time (scaled), real time (unscaled) and the fixed physics step, read through static
// accessors of the current runtime.
#pragma once

#include <cstdint>

namespace engine {

/// The runtime's clock. All values are read from the current Runtime.
struct TimeState {
    double time = 0.0;          ///< game seconds since start-up (stands still at time scale 0)
    double unscaledTime = 0.0;  ///< real seconds since start-up (the virtual clock headless)
    double fixedTime = 0.0;     ///< game time of the last fixed step
    float deltaTime = 0.0f;     ///< game seconds of this frame
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  ///< a longer real frame is counted as this long
    int64_t frameCount = 0;
    bool inFixedStep = false;    ///< true while FixedUpdate and physics run
    int64_t fixedStepCount = 0;  ///< fixed steps begun since start-up (the running one's number)
    /// How far the frame's game time has run past the last fixed step, in steps (0..1): where
    /// drawing stands between the poses before and after that step.
    float fixedStepFraction = 0.0f;
};

class Time {
public:
    /// Game seconds of the current frame; the fixed step while FixedUpdate runs.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    /// Sets the game time scale (0 pauses physics, routines on game time and tweens).
    static void SetTimeScale(float scale);
    static double time();
    /// Game time of the last fixed step's end (during a fixed step: the end of that step).
    static double fixedTime();
    /// Real seconds since start-up.
    static double realtimeSinceStartup();
    static int64_t frameCount();
    /// How far drawing stands between the last two fixed steps (0..1), see TimeState.
    static float fixedStepFraction();
};

}  // namespace engine

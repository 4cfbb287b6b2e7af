// The easing curves. Written out here rather than taken from Debian's tweeny: tweeny's
// tweens own their values (ours write through weak references to scene objects), so only
// its curves would be used, and its header needs M_PI, which strict-mode C libraries of
// the WebAssembly build do not define. The curves are a few lines each.
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

static float BounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float back = 1.70158f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::InBack:
            return (back + 1) * t * t * t - back * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (back + 1) * u * u * u + back * u * u;
        }
        case Ease::OutBounce:
            return BounceOut(t);
    }
    return t;
}

}  // namespace engine

// Ease: the easing curves of tweens, mapping a tween's progress 0..1 to its value's 0..1.
#pragma once

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,  ///< the default of every tween: fast start, gentle arrival
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    OutBounce,
};

/// The eased value of progress `t` (clamped to 0..1); 0 maps to 0 and 1 to 1 for every curve.
float EaseValue(Ease ease, float t);

}  // namespace engine

// The benchmarks' game field: walls, ten lines of seven shipped cube blocks that never
// break, the launcher with its pool and the run's values, listeners where the in-game display
// listens, then the stream filled to its balls. Shared by the native benchmarks and the
// browser's step benchmark.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderModule.h"
#include "game/GameMain.h"

namespace benchfield {

constexpr int kBalls = 150;
constexpr int kRows = 10;
constexpr float kPitch = 9.0f / 7.0f;
constexpr float kStepX = kPitch - GameMain::kBlockGap;

/// The centre of the block in `row` (0 at the top) and `col`.
engine::Vector2 BlockCentre(int row, int col);

/// Builds the field in `rt` (which has its input, physics and tween modules) and fills the
/// stream to `balls` balls. Up to kBalls the launcher's pool lends them while the launcher
/// fans out; beyond it, a benchmark-only scene places and pushes them directly.
void BuildGameField(engine::Runtime& rt, int balls = kBalls);

/// The field of `balls` balls in `rt` (a fresh runtime) with the modules it needs and a
/// headless software renderer at 540 x 960 (pictures kept at their size unless `picturesAtSize` is
/// false); the renderer, for drawing frames of it.
engine::RenderModule& BuildDrawnField(engine::Runtime& rt, int balls, bool picturesAtSize = true);

}  // namespace benchfield

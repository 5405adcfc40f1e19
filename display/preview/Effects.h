// The transitions a region page comes in and leaves with. Each effect is a
// fixed number of steps over the region's frame buffers; step s changes the
// shown frame towards the incoming one (an all-off incoming frame makes it a
// clear effect). Codes: 0-27 display or clear, 28-39 display only, 200
// random, 201 none, 202/203 continuous horizontal move (the steps of 1 and
// 2), 204/205 continuous vertical move (the steps of 3 and 4); every other
// code has no steps. The player feeds 203 and 205 their frames in reverse
// order, so the strip keeps moving the same way.
#pragma once

#include "display/preview/RegionFrames.h"

namespace preview {

inline constexpr int kEffectRandom = 200;
inline constexpr int kEffectNone = 201;
inline constexpr int kMoveLeft = 202;
inline constexpr int kMoveRight = 203;
inline constexpr int kMoveUp = 204;
inline constexpr int kMoveDown = 205;
inline constexpr int kLastDisplayEffect = 39;
inline constexpr int kLastClearEffect = 27;

// Number of steps of `code` on a w by h region (0 when it has none).
int StepCount(int code, int w, int h);

// Performs step s (0 to StepCount - 1) of `code`; other steps do nothing.
void RunStep(int code, int s, RegionFrames& f);

} // namespace preview

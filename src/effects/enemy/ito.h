// SPECIAL/ITO (enemy attack 2 by its preload only): twenty threads shot from the attacker
// wind about each target in circles at stacked heights, half one way and half the other,
// drawn as fading line segments trailing behind each thread; the target is struck at its
// frame 36. Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "effects/enemy/bakyu.h"

struct render_object;

constexpr int32_t ITO_SEGMENTS = 200;
constexpr int16_t ITO_SEGMENT_LIFE = 10; // drawn at ages 0-9
extern render_object *ito_handle;
// A segment's live word holds the mark of the target's timeline that drew it (0 free).
extern fx_line_record ito_segments[ITO_SEGMENTS];
void load_fx_ito(void);
int32_t start_fx_ito(uint16_t targets, int32_t actor);

// SPECIAL/KAHUN (enemy attacks 62 and 123 by their preload only): a stream of glowing
// pollen dots along a rolling ray from the attacker's joint 8 (or 9) to each target under
// a drifting haze, splashes on the target in frames 33-43 and the hit at frame 40.
// Targets 4 frames apart.
#pragma once

#include <cstdint>

#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct render_object;
struct effect_sprite_draw;

extern render_object *kahun_handle;
void load_fx_kahun(void);
// From the attacker's joint entry 8.
int32_t start_fx_kahun_0(uint16_t targets, int32_t actor);
// From its joint entry 9: set after the start, read by the per-target functions, which
// run later.
int32_t start_fx_kahun_1(uint16_t targets, int32_t actor);
// The joint entry the per-target functions take the source from.
extern int16_t kahun_joint;

// What the hazes over the view (KAHUN's, HUBUKI's) share: a sprite hanging in the viewer's
// space, drifting, its level up in frames 0-7 and down in 38-44, for 45 frames.
struct haze_kit {
    render_object **set;
    void **cursor;
    effect_sprite_draw *record;
    int16_t row;
    int16_t scale;  // of the diagonal, 4096 = 1.0
    int16_t drift;  // on x and y a frame
    int16_t colour; // the grey a level step
};
// Adds the kit's haze task (routine) at the point of the viewer's space, level 0.
void haze_add(task_routine routine, haze_kit *kit, const psx_svector &at);
// One frame of a haze task.
void haze_frame(task_slot &s);

// The arena shockwaves (SPECIAL/SAIKYO, special/s_bless; enemy attacks 117 and 106, reached
// by their preload rows only): a glowing dome swells 1200 above the arena's centre while
// sparks (s_bless: electric arcs) fly out of it, a ring spreads on the ground throwing up
// debris, rocks and smoke along a widening circle, the camera shakes, the stage darkens and
// comes back, and every target is hit at once. Everything stands at the arena's centre,
// whatever the targets. The wave and the ground are one code; each module keeps its own
// kit, which every task finds in the first pointer cell of its slot.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psx.h"

struct render_object;

struct shock_look {
    int16_t glow_row, debris_row, smoke_row;
    int16_t debris_choices; // debris frames 0 to this - 1
    int16_t arcs;           // s_bless sends arcs out of the wave, SAIKYO sparks
};

struct shock_kit {
    const shock_look *look;
    render_object **set;
    void *cursor = nullptr;
    uint16_t mask = 0;
    int16_t wave_count = 16;
    int16_t level = 0; // SAIKYO's flash, s_bless's swell
    effect_model_draw model{};
    effect_sprite_draw sprite{};
};

// The begin: the timeline added (every target struck at once when it cannot be), the stage
// darkening over 16 frames.
void shock_begin(shock_kit *kit, task_routine main, uint16_t mask);
// The wave and the ground at (0, -1200, 0).
void shock_wave(shock_kit *kit);
// A model under the camera: the rotation scaled uniformly at the point, far colour black.
void shock_draw_model(shock_kit &k, int32_t row, psx_matrix m, int32_t scale, const psx_svector &at,
                      int32_t fade);
spt_record *shock_draw_sprite(shock_kit &k, int32_t row, int32_t frame, int32_t grey,
                              fx_pool pool = FX_EFFECT_POOL);
// A task of the kit at the point; null when the pool is full.
struct shock_piece {
    psx_svector position;
    psx_svector velocity; // or angles
    int16_t angle;
    int16_t choice;
};
shock_piece *shock_add(shock_kit *kit, task_routine routine, const psx_svector &at,
                       fx_pool pool = FX_EFFECT_POOL);
shock_kit &shock_kit_of(task_slot &s);

extern render_object *saikyo_set;
extern shock_kit saikyo_kit;
void load_fx_saikyo(void);
int32_t start_fx_saikyo(uint16_t targets, int32_t actor);

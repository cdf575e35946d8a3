// The arena blasts (SPECIAL/NETU, SPECIAL/REIKI, SPECIAL/GEKI2; enemy attacks 18, 98 and
// 25, reached by their preload rows only): one large blast at the arena's middle whatever
// the targets' positions: a core of growing, animated models, a ring spreading over the
// floor that throws up rocks, debris and smoke along a widening circle, a screen flash
// (NETU red, REIKI blue over a darkened stage; GEKI2 darkens the stage), the camera's
// shake, and every target of the mask struck at frame 35. NETU and REIKI are twins of one
// code; each module keeps its own kit, which every task finds in the first pointer cell
// of its slot.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "effects/enemy/debris_pieces.h"
#include "graphics/psx.h"

struct render_object;

struct arena_look {
    int16_t rock_row, debris_row, smoke_row, smoke_common;
    fx_pool debris_pool;
    uint8_t flash_red, flash_blue; // the channels the flash level fills
    int16_t dims;                  // REIKI darkens the stage at its start
    int16_t sound;                 // the begin's sound (0 none)
};

struct arena_kit {
    const arena_look *look;
    render_object **set;
    void *cursor = nullptr;
    piece_kit pieces;
    uint16_t mask = 0;
    int16_t flash = 0, glow = 16; // NETU and REIKI
    effect_model_draw model{};
    once_look smoke{};
};

// The model of the set's row under the rotation scaled by the scale vector at the point,
// composed with the camera's view, far colour black.
void arena_model(arena_kit &k, int32_t row, const psx_matrix &rotation, const psx_vector &scale,
                 const psx_svector &at, int32_t fade);
// The spreading ring's pieces, at a point: a rock (model rock_row + index, spinning),
// debris flying up (its sprite frame), smoke playing its table once.
void arena_rock(arena_kit *k, const psx_svector &at, int16_t index, int16_t spin);
void arena_debris(arena_kit *k, const psx_svector &at, int16_t frame);
void arena_smoke(arena_kit *k, const psx_svector &at);
arena_kit &arena_kit_of(task_slot &s);
// The draw records at their start, the mask kept; the pieces' smoke look.
void arena_begin(arena_kit *k, uint16_t mask);

// The twins: the levels set afresh by every load (a preload's too), then the set loaded;
// the begin of the timeline.
void netu_twin_load(arena_kit *k, const char *folder);
int32_t netu_twin_start(arena_kit *k, uint16_t mask, int32_t actor);

extern render_object *netu_set;
extern arena_kit netu_kit;
void load_fx_netu(void);
int32_t start_fx_netu(uint16_t targets, int32_t actor);

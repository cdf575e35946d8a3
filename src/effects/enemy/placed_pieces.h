// What the light and atom attacks (SPECIAL/TRIANGLE, SPECIAL/ATMIC) build their pieces
// with: draw records at their starting values, a rotation scaled and moved to a point, and
// a piece task added at a point with its kind (each module lays out its own piece words).
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psx.h"

// A sprite record at full colour (128, 128, 128), no table yet.
constexpr effect_sprite_draw FULL_SPRITE = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// The rotation scaled and placed at the point (not yet composed with the view).
psx_matrix placed_matrix(const psx_matrix &rotation, const psx_vector &scale,
                         const psx_svector &at);

// A piece of the effect pool at the point with its kind; null when the pool is full.
template <class Piece>
Piece *add_placed_piece(task_routine routine, const psx_svector &at, int16_t kind) {
    Piece *p = fx_add<Piece>(routine);
    if (p) {
        p->position = at;
        p->kind = kind;
    }
    return p;
}

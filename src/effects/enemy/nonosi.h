// SPECIAL/NONOSI (enemy attack 10 by its preload only): five letters spiral one after
// another from the attacker to each target; when the first target's fifth letter arrives
// every letter vanishes and a red glyph bursts into its triangles, which spin, fly up,
// bounce on the floor and darken. A ring, sparks and the hit at frame 50. Targets 4
// frames apart.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct render_object;

constexpr int32_t NONOSI_PIECES = 128;

extern render_object *nonosi_handle;
// Set when the glyph bursts; every letter ends once it sees it.
extern int16_t nonosi_letters_done;
// Piece i follows the glyph's i-th triangle: its offset from where the triangle sits and
// its velocity.
extern psx_svector nonosi_piece_offsets[NONOSI_PIECES];
extern psx_svector nonosi_piece_velocities[NONOSI_PIECES];
// The glyph the module carries.
extern const uint8_t *const nonosi_glyph;
extern const size_t nonosi_glyph_size;

void load_fx_nonosi(void);
int32_t start_fx_nonosi(uint16_t targets, int32_t actor);

// SUMMON/KESP, summon 3: a rock mound rises at the effect origin under a flickering glow
// column, shaking the camera and shedding debris and smoke; the creature appears on its
// top after a white flash; a flash and a yellow ring burst at its bone 45, eight bolts spin
// out from it, sparks cross the screen, the targets shake and every target is struck at
// frame 239 with a spark at its hit joint.
//
// kesp.cpp holds the timeline, the shakers, the glow, dust, flash, ring, bolts and sparks;
// kesp_mound.cpp the mound with its morph, debris and smoke, and the cell-table drawers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct render_object;

void load_fx_kesp(void);
int32_t start_fx_kesp(uint16_t targets, int32_t actor);

extern render_object *kesp_set;
extern psx_svector kesp_angles;
extern psx_matrix kesp_effect_matrix;
// The point the glow, dust and bolts stand on, in the effect's frame: the mound's summit
// until frame 154, then the point before the creature's bone 45.
psx_svector fx_kesp_creature_point(void);
extern psx_svector kesp_bone_point;

// The rows of the file set.
enum : int32_t {
    KESP_ROW_GLOW = 0,
    KESP_ROW_DEBRIS = 2,
    KESP_ROW_DEBRIS_FADING = 3,
    KESP_ROW_SMOKE = 5,
    KESP_ROW_BOLT_A = 6,
    KESP_ROW_BOLT_B = 8,
    KESP_ROW_HIT_SPARK = 10,
    KESP_ROW_FLASH = 11,
    KESP_ROW_SPARK = 13,
    KESP_ROW_MOUND = 14,
};

// ---- the mound and the cell tables (kesp_mound.cpp)

constexpr int32_t KESP_MOUND_VERTICES = 136, KESP_MOUND_BYTES = 5412, KESP_KEY_SHAPES = 4;
constexpr int32_t KESP_SUMMIT = 27;

// The working mound back to its first shape.
void fx_kesp_reset_mound(void);
// Vertex i of the working mound (the creature point's, and what the tests read).
psx_svector fx_kesp_mound_vertex(int32_t i);
// The morph: each delta term (key - vertex) / n; then the deltas added to every vertex.
void fx_kesp_morph_begin(int32_t key, int32_t n);
void fx_kesp_morph_step(void);
void fx_kesp_mound(int32_t slot);

// A cell table of the module's data opened: its frames, null when it does not hold what it
// says (a debug line names it).
struct kesp_cells {
    const uint8_t *frames;
    int32_t frame_count;
    size_t size;
};
enum : int32_t { KESP_TABLE_GLOW, KESP_TABLE_BOLT_A, KESP_TABLE_BOLT_B, KESP_TABLE_FLASH };
const kesp_cells &fx_kesp_cell_table(int32_t table);
int32_t fx_kesp_open_cells(const uint8_t *bytes, size_t size, kesp_cells *out);
// Frame `frame` of the table at the current matrix, corners in units of 8 or of 32, every
// quad of the grey with code 0x2e; a frame past the table draws nothing.
void fx_kesp_draw_cells8(const kesp_cells &table, int32_t frame, uint8_t grey);
void fx_kesp_draw_cells32(const kesp_cells &table, int32_t frame, uint8_t grey);

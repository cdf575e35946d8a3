// The rock family's shared machinery: a body drawn from a built-in mesh breaks into its
// faces, each face a fragment that waits its delay, then spins about its own centre, falls
// (or rises) and fades. The rock spells and the shattering shield build their fragments
// from their meshes with their own delay and speed rules and draw them with the two
// shatter drawers here (textured faces, shaded faces); the quarter-wave sine table their
// fragment matrices turn by is here too.
#pragma once

#include <cstdint>

#include "battle/fx/fx_draw.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"

struct mesh_blob;
struct render_object;

// One fragment: a face of the mesh (24 bytes).
struct rock_fragment {
    int16_t cx, cy, cz; // centroid
    int16_t delay;      // frames after the break before it moves
    int16_t angle_x, angle_y, angle_z;
    int16_t age; // frames it has moved
    int16_t spin_x;
    int16_t fall; // offset along its way
    int16_t spin_z;
    int16_t speed; // per frame
};
static_assert(sizeof(rock_fragment) == 24);

// Sine and cosine in 4.12 of an angle's low 12 bits, from a table of 1025 entries
// (entry k = round(4096 sin(2 pi k / 4096))) folded by the quarter-wave symmetries.
int32_t rock_sin(int32_t angle);
int32_t rock_cos(int32_t angle);

// Rx(angle x) . Ry(angle y) . Rz(angle z), each product truncated by >> 12, column j scaled
// by scale j (4.12); the translation is left alone.
void rock_fragment_matrix(const rock_fragment *f, psx_matrix *out, const psx_vector *scale);

// The centroids of the faces of one section of the mesh (0 textured triangles, 1 textured
// quads, 2 shaded triangles), their vertices taken from `vertices` (the mesh's layout: the
// faces name a vertex by its byte offset); every other field cleared. Returns the faces
// filled, at most max.
int32_t rock_centroids(const mesh_blob *mesh, int32_t section, const psx_svector *vertices,
                       rock_fragment *out, int32_t max);
// The spins of a fragment from one rand() draw r: step x (r & 7) about x, negated unless
// r & 0x800; step x ((r >> 3) & 7) about z, negated unless r & 0x204080.
void rock_spins(rock_fragment *f, int32_t r, int32_t step);

// How a textured shatter draws its fragments.
struct rock_shatter_form {
    int16_t fade_start;  // age from which it fades
    uint32_t fade_step;  // grey taken off a frame (0x0a0a0a: ten of each)
    int16_t fall_sign;   // 1: the offset grows down (falls); -1: up (rises)
    uint8_t textured[2]; // the face kinds' codes: triangle, quad
};
extern const rock_shatter_form ROCK_FALLS;
extern const rock_shatter_form ROCK_RISES;

// The textured shatter: the mesh's textured triangles then quads, fragment i of face i,
// under the view matrix at a position and a scale (4.12; the vertices and centroids are
// scaled by it). A fragment whose fade passes 0x808080 is skipped (neither drawn nor
// advanced); a started one (delay below elapsed) is moved by its offset and, unless the
// battle is paused, turns, moves on and ages. Faces are semi-transparent from the fade's
// start. Returns the packet work buffer.
struct rock_shatter {
    const mesh_blob *mesh;
    rock_fragment *fragments;
    const psx_matrix *view;
    psx_vector scale;
    psx_svector position;
};
void *rock_draw_shatter(const rock_shatter *record, const rock_shatter_form *form, int32_t elapsed);

// Writes the little-endian words of a built-in mesh one after another.
struct rock_mesh_writer {
    uint8_t *at;
    void u16(uint32_t v);
    void u32(uint32_t v);
};

// Packet layouts the rock modules build by hand: a textured quad (tag length 9) with its
// colour, code, palette and page words and four u, v pairs, drawn from the projected
// slots; the caller has projected the corners.
void rock_textured_quad(uint8_t grey, uint8_t code, uint16_t palette, uint16_t page,
                        const uint8_t uv[4][2]);

// Dust puffs thrown up round a growing rock: a cell of the module's dust texture that
// rises and slows for eight frames, greying out over the last four.
struct rock_puff {
    psx_svector position;
    int16_t spare[3];
    int16_t cell_u, scale, speed, acceleration; // words 9-12
};
// What a module's puffs draw with: its shared cell record and matrix, its handle, the
// dust rows of the first four frames and of the rest, and its draw cursor.
struct rock_dust {
    effect_cell_draw *cell;
    psx_matrix *matrix;
    render_object *const *handle;
    int32_t row_early, row_late;
    void **cursor;
};
// The puff task's frame (draws, then tests the pause; ends after its frame 7).
void rock_puff_frame(const rock_dust *dust);
// `count` puffs round the point: one rand() % 4 picks the first cell, then per puff x, y
// and z within +-spread, up to rise, a scale of base + 0-3 x 1365, all drawn from rand()
// in that order; r, the rock's counter, speeds them up.
void rock_throw_puffs(task_routine puff, const psx_svector &at, int32_t spread, int32_t rise,
                      int32_t count, int32_t scale_base, int32_t r);

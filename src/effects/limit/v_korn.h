// LIMIT3/V_KORN: a force burst at the acting actor as it moves, then where it comes down a
// dome of light that grows for 20 frames while rings rise and eight light spirals turn
// round it; the dome breaks into its 176 triangles, which fly apart, spin and bounce on
// the floor. Every target is struck at run 80.
#pragma once

#include <cstdint>

#include "graphics/psx.h"

struct render_object;
struct mesh_draw;

extern render_object *v_korn_handle;
extern uint16_t v_korn_mask;
extern int32_t v_korn_morph; // the dome's morph step, 0-20
extern psx_svector v_korn_last, v_korn_motion;
constexpr int32_t V_KORN_PIECES = 176;
constexpr int32_t V_KORN_DOME_VERTICES = 114;
extern psx_svector v_korn_piece_velocity[V_KORN_PIECES];
extern psx_svector v_korn_piece_offset[V_KORN_PIECES];
extern psx_svector v_korn_dome1_a[V_KORN_DOME_VERTICES], v_korn_dome1_b[V_KORN_DOME_VERTICES];
extern psx_svector v_korn_dome3_a[V_KORN_DOME_VERTICES], v_korn_dome3_b[V_KORN_DOME_VERTICES];

void load_fx_v_korn(void);
int32_t start_fx_v_korn(uint16_t targets, int32_t actor);
void begin_fx_v_korn(uint16_t targets, int32_t actor);
void fx_v_korn_scatter_init(void);
void fx_v_korn_scatter_step(void);
// The shatter drawer: every triangle of the mesh's first and third sections under
// base x (spin about its own centre, moved by its offset); the packet work buffer.
void *fx_v_korn_draw_shatter(const mesh_draw *record, void *table, int32_t depth, void *cursor,
                             const psx_svector *offsets, const psx_matrix *base,
                             const psx_matrix *spin);
// The dome as loose triangles: its checked mesh.
const struct mesh_blob *v_korn_shatter_mesh(void);

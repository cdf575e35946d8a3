// magic/quenlar: at each target in turn, six frames apart, a turning model stands in front
// of it with a glow while four small models appear around it; after a white flash a body
// of the module's own (a four-sided prism capped by pyramids) takes the turning model's
// place and flies apart face by face, the small models circling outward; the target is
// struck at frame 44 of its part.
#pragma once

#include <cstdint>

struct mesh_blob;
struct mesh_draw;
struct render_object;

extern render_object *quenlar_handle;
void load_fx_quenlar(void);
int32_t start_fx_quenlar(uint16_t targets, int32_t actor);

constexpr int32_t QUENLAR_FACES = 24; // 16 triangles, then 8 quads
// A shatter table for every actor a mask can name.
constexpr int32_t QUENLAR_TABLES = 10;
struct quenlar_piece {
    int16_t offset[3], velocity[3];
};
extern quenlar_piece quenlar_shatter[QUENLAR_TABLES][QUENLAR_FACES];
extern int32_t quenlar_target_count;

// The body: 10 vertices, every face stored twice with opposite windings. Built on first use.
const mesh_blob *quenlar_mesh(void);
// Table n: every face at rest, moving along its own normal at 384 a frame.
void quenlar_build_shatter(int32_t n);
// The body under the current matrix and draw transform, each face displaced by table n's
// offset (advanced by its velocity unless paused), grey by shatter frame k, none culled.
void *quenlar_draw_mesh(const mesh_draw *record, int32_t n, int32_t k);

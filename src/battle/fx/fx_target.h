// Where the toolkit's drawing goes: the renderer (draw instances of render groups and
// primitive batches, console-style packets), or a recorder that the frame-log harness
// installs. The drawing routines compute everything first and hand one finished record
// to the target, so that both see the same values.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"
#include "graphics/psxgraph.h"
#include "graphics/vertex_op.h"

struct prim_batch;
struct render_group;
struct rsd_resource;

// One textured quad of a sprite cell, in model units under the world matrix.
struct fx_quad {
    prim_batch *batch;
    float x[4], y[4], z[4];
    float u[4], v[4];
    uint32_t color; // ARGB
    int32_t page;   // palette page
    float_matrix world;
};

// One model drawn as an instance of its render group.
struct fx_model {
    render_group *group;
    vertex_op op;
    float_matrix world;
};

struct fx_draw_target {
    // 1 drawn, 0 when no instance was free.
    int32_t (*quad)(const fx_quad *quad);
    int32_t (*model)(const fx_model *model);
    void (*packet)(const psx_prim_packet *packet);
    // A whole model drawn at once under a world matrix (the renderer's target fills it in
    // its initialiser, which the hook check cannot see).
    void (*rsd)(rsd_resource *model, const float_matrix *world);
};

// The renderer's target, the default.
extern const fx_draw_target fx_renderer_target;
// null: back to the renderer.
void fx_use_target(const fx_draw_target *target);
const fx_draw_target *fx_target(void);

// Packet output of the console layer is on.
int32_t fx_drawing_on(void);
// A console-style packet through the current target.
void fx_draw_prim(const psx_prim_packet *packet);

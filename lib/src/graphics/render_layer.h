// Render layers: a model or a posed skeleton drawn once, alone, into a rectangle of the
// back buffer and grabbed into a textured primitive batch that is then drawn every
// frame in the opaque or the blended pass; requested, created on the next update,
// drawn while active and freed on request.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"
#include "polygon/anm_pose.h"

struct anim;
struct app_record;
struct instance_list;
struct prim_batch;
struct prim_batch_pool;
struct rsd_resource;
struct skeleton;

enum : int32_t {
    RENDER_LAYER_FREE = 0,
    RENDER_LAYER_CREATE = 1,
    RENDER_LAYER_ACTIVE = 2,
    RENDER_LAYER_RELEASE = 3,
};

enum : int32_t {
    RENDER_LAYER_NOTHING = 0,
    RENDER_LAYER_RSD = 1,
    RENDER_LAYER_SKELETON = 2,
};

struct render_layer_desc {
    int32_t model_kind;
    rsd_resource *model;
    int32_t frame;
    anim *animation;
    skeleton *skel;
    anm_transform transform;
    float_matrix world;
    int32_t color_key;
    int32_t batch_kind;
    int32_t blend_mode;
    instance_list *instances;
    prim_batch_pool *pool;
    int32_t x, y, width, height;
    int32_t grab_source;
    int32_t x_step, y_step;
    int32_t index;
};

struct render_layer {
    int32_t state;
    int32_t index;
    prim_batch *batch;
    render_layer_desc desc;
};

void render_layer_desc_init(render_layer_desc *desc);
render_layer *render_layer_alloc(int32_t count, render_layer *array);
void render_layer_update_all(int32_t count, render_layer *array);
prim_batch *render_layer_create(render_layer_desc *desc, app_record *app);
void render_layer_draw(int pass, int32_t count, render_layer *array);
render_layer *render_layer_free(render_layer *layer);
void render_layer_free_all(int32_t count, render_layer *array);

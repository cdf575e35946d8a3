// Render layers.
#include "graphics/render_layer.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/draw_list.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "graphics/psx.h"
#include "graphics/sort_list.h"
#include "graphics/vertex_op.h"
#include "polygon/anm.h"
#include "polygon/plytopd.h"
#include "polygon/rsd.h"

// Renders a model or skeleton once, grabs the picture into a batch, and redraws that batch each
// frame from a caller-owned array of layers. A layer's state drives everything: render_layer_alloc
// claims a free entry, the caller fills in its description, and the next render_layer_update_all
// builds the batch or frees the entry if that fails. render_layer_draw then flushes it in the pass
// its blend mode selects, until a release state is picked up by a later update.
void render_layer_desc_init(render_layer_desc *desc) {
    if (!desc) return;
    memset(desc, 0, sizeof *desc);
    anm_transform_init(&desc->transform);
    desc->grab_source = GRAB_BACK;
}

// The claimed entry is zeroed, description included, so the caller must fill it before the next
// update. Returns null when no entry is free.
render_layer *render_layer_alloc(int32_t count, render_layer *array) {
    if (!array) return nullptr;
    for (int32_t i = 0; i < count; i++) {
        render_layer *layer = &array[i];
        if (layer->state != RENDER_LAYER_FREE) continue;
        memset(layer, 0, sizeof *layer);
        layer->state = RENDER_LAYER_CREATE;
        layer->index = i;
        return layer;
    }
    return nullptr;
}

// Creation and release both wait for this call. A failed creation frees the entry at once, so it
// is not retried.
void render_layer_update_all(int32_t count, render_layer *array) {
    if (!array) return;
    app_record *app = app_get();
    for (int32_t i = 0; i < count; i++) {
        render_layer *layer = &array[i];
        if (layer->state == RENDER_LAYER_CREATE) {
            layer->batch = render_layer_create(&layer->desc, app);
            if (layer->batch)
                layer->state = RENDER_LAYER_ACTIVE;
            else
                render_layer_free(layer);
        } else if (layer->state == RENDER_LAYER_RELEASE) {
            render_layer_free(layer);
        }
    }
}

static int32_t grab_size(int32_t value) {
    return pow2_check(value) ? value : pow2_round_up(value);
}

// Draws the description's model alone into its rectangle of the back buffer.
static void draw_model(render_layer_desc *desc, app_record *app) {
    // The whole back buffer is cleared before the viewport shrinks to the layer's rectangle.
    // Neither viewport nor projection is restored, so later drawing must set its own.
    gfx_set_viewport(0, 0, app->width, app->height, app);
    gfx_set_clear_color(0.0f, 0.0f, 0.0f, 1.0f, app);
    gfx_clear_viewport(1, 1, 1, app);
    psx_set_proj_center(0, 0);
    app->projection_height = 0;
    gfx_set_viewport(desc->x, desc->y, desc->width, desc->height, app);
    // Emptying both lists keeps primitives queued by others out of the picture.
    sort_list_clear(app);
    draw_list_clear(app);
    if (!gfx_begin_scene(0, app)) return;
    if (desc->model_kind == RENDER_LAYER_RSD) {
        rsd_set_matrix(&desc->world, desc->model, app);
        if (desc->model && desc->model->group) gfx_draw_group(desc->model->group, app);
    } else if (desc->model_kind == RENDER_LAYER_SKELETON && desc->skel) {
        vertex_op op;
        memset(&op, 0, sizeof op);
        vertex_op_init(14, &op);
        skeleton_apply_vertex_op(&op, desc->skel);
        mat_set_world(&desc->world, app);
        anm_pose(desc->frame, desc->animation, &desc->transform, desc->skel, app);
        // Posing draws only when the skeleton's flags ask for it.
        if (desc->skel->flags == 0) skeleton_draw(desc->skel, app);
    }
    gfx_set_render_mode(1, app);
    draw_list_flush(app);
    gfx_end_scene(app);
}

prim_batch *render_layer_create(render_layer_desc *desc, app_record *app) {
    if (!desc) return nullptr;
    // Drawing must come before the grab, which takes its pixels from the buffer. With
    // RENDER_LAYER_NOTHING, the grab takes what is already there.
    if (desc->model_kind != RENDER_LAYER_NOTHING && app) draw_model(desc, app);
    grab_desc grab;
    grab_desc_clear(&grab);
    grab.source = desc->grab_source;
    grab.x = desc->x;
    grab.y = desc->y;
    // Only the grab uses the adjusted sizes; draw_model keeps the description's own width and
    // height.
    grab.width = grab_size(desc->width);
    grab.height = grab_size(desc->height);
    grab.x_step = desc->x_step;
    grab.y_step = desc->y_step;
    grab.color_key = desc->color_key;
    return prim_batch_create_grab(desc->batch_kind, desc->blend_mode, 1, &grab, desc->instances,
                                  desc->pool);
}

void render_layer_draw(int pass, int32_t count, render_layer *array) {
    if (!array || (pass != 0 && pass != 1)) return;
    app_record *app = app_get();
    for (int32_t i = 0; i < count; i++) {
        render_layer *layer = &array[i];
        if (layer->state != RENDER_LAYER_ACTIVE && layer->state != RENDER_LAYER_RELEASE) continue;
        // Blend mode 4 is drawn in pass 0 and other modes in pass 1. Layers awaiting release are
        // still drawn, as their batch lives until the next update.
        const bool opaque = layer->desc.blend_mode == 4;
        if (opaque == (pass == 0)) prim_batch_flush(layer->batch, app);
    }
}

// Clearing the batch pointer keeps a second call from destroying the same batch twice.
render_layer *render_layer_free(render_layer *layer) {
    if (!layer) return nullptr;
    layer->state = RENDER_LAYER_FREE;
    prim_batch_destroy(layer->batch);
    layer->batch = nullptr;
    return layer;
}

// Frees entries in any state immediately, without waiting for an update.
void render_layer_free_all(int32_t count, render_layer *array) {
    if (!array) return;
    for (int32_t i = 0; i < count; i++)
        render_layer_free(&array[i]);
}

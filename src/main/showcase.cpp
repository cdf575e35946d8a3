#include "main/showcase.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/draw_list.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "graphics/sort_list.h"
#include "main/initpath.h"
#include "polygon/anm_model.h"
#include "polygon/anm_pose.h"

namespace {

struct showcase_scene {
    int opened; // tried once; a missing scene is not looked for every frame
    model_list *models;
    anim_model *figure;
    prim_batch *panel;
};
showcase_scene g_scene;

uint32_t float_bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

int showcase_open(app_record *app) {
    if (!app || g_scene.opened) return g_scene.figure != nullptr;
    g_scene.opened = 1;
    char path[260];
    if (!game_path_join(path, sizeof path, get_data_path(), "field\\showcase\\MODELS.LST"))
        return 0;
    g_scene.models = model_list_read(path);
    anim_model_desc *desc = model_list_current(g_scene.models);
    if (desc) {
        uint32_t flags = 0x4051; // the field's posing flags
        anm_set_flags(&flags);
        render_setup setup;
        render_setup_init(&setup);
        g_scene.figure = anim_model_load(desc->fps, 0, desc, &setup, app);
        if (g_scene.figure) {
            g_scene.figure->loop = 1;
            float_vector3 place = {0.0f, 40.0f, 700.0f};
            anim_model_move(&place, g_scene.figure);
        }
    }
    render_setup setup;
    render_setup_init(&setup);
    setup.matrix_count = 1;
    setup.source_flags = 1;
    g_scene.panel = prim_batch_create(1, PRIM_SF2D, &setup, nullptr, app->prim_batch_pool);
    return g_scene.figure != nullptr;
}

void showcase_frame(app_record *app) {
    if (!app) return;
    showcase_open(app);
    // The panel's primitives are the frame's own: they go back with the pool each frame,
    // as a module's frame gives back its own.
    instance_pool_reset(app);
    app_prim_batch_pool_reset(app);
    draw_list_clear(app);
    sort_list_clear(app);
    gfx_clear_viewport_all(app);
    if (!gfx_begin_scene(0, app)) return;
    if (g_scene.figure) anim_model_tick(nullptr, g_scene.figure);
    if (g_scene.panel) {
        const uint32_t z = float_bits(1e-6f);
        // Instances draw newest first: the inner panel is taken first to lie on top.
        prim_batch_add_rect(24, 408, 592, 48, 0xFF101830u, 0, z, g_scene.panel);
        prim_batch_add_rect(16, 400, 608, 64, 0xFF203060u, 0, z, g_scene.panel);
        gfx_draw_group(g_scene.panel->group, app);
    }
    gfx_set_render_mode(1, app);
    draw_list_flush(app);
    sort_list_draw(app);
    gfx_end_scene(app);
}

void showcase_close(app_record *app) {
    if (g_scene.panel) prim_batch_destroy(g_scene.panel);
    model_list_free(g_scene.models); // frees the figure through its description
    g_scene = {};
}

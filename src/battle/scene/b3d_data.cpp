// The battle's 3-D data record and its small operations.
#include "battle/scene/b3d_data.h"

#include <cstring>

#include "battle/fx/own/aura.h"
#include "battle/fx/own/hitmark.h"
#include "battle/scene/actor.h"
#include "battle/scene/scene_models.h"
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "mem/mem.h"
#include "menu/btlmenu/btlmenu.h"
#include "polygon/rsd.h"

// Owns the record behind the battle's shared drawing: create_b3d_data makes the render pool,
// builds the common batches inside it and publishes the record through b3d. The draw, flush and
// borrowed-layer functions work on that global, while the load, free and getter functions take the
// record as a parameter. Teardown runs the other way, with the batches released before the pool
// they were created in. The actor draw entries are a separate table: set_actor_draw_entry fills it
// from an actor's flags, and actor_draw_order turns it into the drawing list of one pass.
b3d_data *b3d;
actor_draw_entry actor_draw_entries[10];

namespace {

const char *const EFFECT_TEXTURES[3] = {"SEFFECT1.TIM", "SEFFECT2.TIM", "SEFFECT3.TIM"};

} // namespace

b3d_data *create_b3d_data(void) {
    // The record starts zeroed, so a batch slot, layer or model that is not loaded reads as null
    // until something fills it.
    b3d_data *data = static_cast<b3d_data *>(mem_calloc(1, sizeof(b3d_data), "b3ddata", __LINE__));
    if (data) {
        data->shadow[0] = scene_load_shadow(0);
        data->shadow[1] = scene_load_shadow(1);
        data->mark = scene_load_mark();
        render_pool_options options = {};
        options.create_batch_pool = 1;
        options.batch_sizes[0] = 50;
        options.batch_sizes[1] = 100;
        options.batch_sizes[2] = 100;
        options.batch_sizes[3] = 128;
        options.create_instances = 1;
        options.instance_size = 100;
        options.mode = {0, 1, 3, nullptr};
        data->pool = render_pool_create(50, &options);
        // Without a pool the record is still kept and returned; its batch slots then stay null,
        // which the getters hand on and draw_b3d_pass skips.
        if (data->pool) {
            psx_layers_create(data->pool->instances, data->pool->pool);
            load_common_effect_textures(data);
        }
    }
    // The global is set before the two effect loads below, so they already run with b3d pointing
    // at the new record.
    b3d = data;
    // The hit marks and the aura are in the pool from the start, for the whole battle.
    load_fx_hitmark();
    load_fx_limit();
    memset(actor_draw_entries, 0, sizeof actor_draw_entries);
    return data;
}

// Fills slots 0-2 and 3-5 from the same three textures, once as PRIM_S3D and once as PRIM_S2D,
// then the window slots from 6 on. The rain slot, 14, is not filled here.
void load_common_effect_textures(b3d_data *data) {
    if (!data || !data->pool) return;
    for (int32_t i = 0; i < 3; i++) {
        render_setup setup;
        render_setup_init_mode(1, &setup);
        setup.folder = scene_battle_data_dir();
        data->batches[B3D_EFFECT_A + i] =
            prim_batch_create(1, PRIM_S3D, &setup, EFFECT_TEXTURES[i], data->pool->pool);
        // The setup is initialised again so that the second batch does not start from whatever the
        // first creation left in it.
        render_setup_init_mode(1, &setup);
        setup.folder = scene_battle_data_dir();
        data->batches[B3D_EFFECT_B + i] =
            prim_batch_create(1, PRIM_S2D, &setup, EFFECT_TEXTURES[i], data->pool->pool);
    }
    // The battle menu's text bars and timer draw into these slots.
    render_setup setup;
    render_setup_init_mode(4, &setup);
    btlmenu_load_font_window(&data->batches[B3D_WINDOWS], &setup, data->pool->pool);
}

void free_common_effect_textures(b3d_data *data) {
    if (!data) return;
    // The menu code is told about the window slots before the loop below releases those same slots
    // along with the rest.
    btlmenu_forget_font_window(&data->batches[B3D_WINDOWS]);
    for (prim_batch *&b : data->batches)
        prim_batch_release(&b);
}

// Order matters: the layers and batches were made from the pool, so they go before it. The global
// is cleared just when it points at this record, which leaves another current record in place.
void destroy_b3d_data(b3d_data *data) {
    if (!data) return;
    psx_layers_free();
    free_b3d_extra_model(data);
    free_common_effect_textures(data);
    if (data->pool) render_pool_free(data->pool);
    data->pool = nullptr;
    scene_free_rsd(&data->mark);
    scene_free_rsd(&data->shadow[0]);
    scene_free_rsd(&data->shadow[1]);
    scene_free_stage(&data->stage);
    if (b3d == data) b3d = nullptr;
    mem_free(data, "b3ddata", __LINE__);
}

prim_batch *common_effect_texture(int32_t type, b3d_data *data) {
    if (!data) return nullptr;
    if (type >= 1 && type <= 3) return data->batches[B3D_EFFECT_A + type - 1];
    // Type 5, for example, is slot 6 + 5 - 4 = 7, the second window.
    if (type >= 4 && type <= 7) return data->batches[B3D_WINDOWS + type - 4];
    return nullptr;
}

prim_batch *common_effect_texture_b(int32_t type, b3d_data *data) {
    if (!data) return nullptr;
    if (type >= 1 && type <= 3) return data->batches[B3D_EFFECT_B + type - 1];
    // The window types 4-7 have one batch each, so both getters give the same one for them.
    return common_effect_texture(type, data);
}

void update_b3d_packages(void) {
    if (b3d && b3d->pool) render_pool_reset(b3d->pool);
}

void draw_b3d_pass(int32_t advance, int32_t pass) {
    if (!b3d || pass < 0 || pass > 3) return;
    app_record *app = app_get();
    render_pool_update(advance, pass, b3d->pool);
    psx_layers_flush(pass);
    // The layers effects borrow: the opaque ones before the actors, the others after.
    render_layer_draw(pass, B3D_LAYERS, b3d->layers);
    // The passes other than 1 end here, after the pool objects, the layer sets and the borrowed
    // layers.
    if (pass != 1 || !app) return;
    // The effects' sprites: the rain, then A1-A3 as instances of their render groups and
    // B1-B3 as screen batches.
    if (prim_batch *rain = b3d->batches[B3D_RAIN]) prim_batch_flush(rain, app);
    for (int32_t i = 0; i < 3; i++) {
        if (prim_batch *a = b3d->batches[B3D_EFFECT_A + i]) gfx_draw_object(a, app);
        if (prim_batch *b = b3d->batches[B3D_EFFECT_B + i]) prim_batch_flush(b, app);
    }
}

// A set drawn in this frame or the last may belong to an effect's trailing tasks: only
// the idle ones go.
void flush_b3d_packages(void) {
    if (b3d && b3d->pool) render_pool_remove_idle_key(0, 2, b3d->pool);
}

// The record takes the model over: it is freed when another one is set, on free_b3d_extra_model or
// with the record. Passing null just drops the current one.
void set_b3d_extra_model(battle_model *model, b3d_data *data) {
    if (!data) return;
    free_b3d_extra_model(data);
    data->extra_model = model;
}

void free_b3d_extra_model(b3d_data *data) {
    if (!data) return;
    scene_free_model(&data->extra_model);
}

// A layer drawn over the battle (such as a grab of the screen) that an effect borrows
// through the effect toolkit; the battle frame builds and frees them.
render_layer_desc *alloc_b3d_layer(void) {
    if (!b3d) return nullptr;
    render_layer *layer = render_layer_alloc(B3D_LAYERS, b3d->layers);
    if (!layer) return nullptr;
    render_layer_desc_init(&layer->desc);
    if (b3d->pool) {
        layer->desc.instances = b3d->pool->instances;
        layer->desc.pool = b3d->pool->pool;
    }
    // The description carries its slot number, which is what b3d_layer_object and free_b3d_layer
    // take to reach the same layer again.
    layer->desc.index = layer->index;
    return &layer->desc;
}

prim_batch *b3d_layer_object(int32_t i) {
    if (!b3d || i < 0 || i >= B3D_LAYERS) return nullptr;
    return b3d->layers[i].batch;
}

render_layer *free_b3d_layer(int32_t i) {
    if (!b3d || i < 0 || i >= B3D_LAYERS) return nullptr;
    return render_layer_free(&b3d->layers[i]);
}

void step_b3d_layers(void) {
    if (b3d) render_layer_update_all(B3D_LAYERS, b3d->layers);
}

void set_actor_draw_entry(int32_t on, int32_t variant, int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    actor_draw_entry &e = actor_draw_entries[actor];
    e.on = on ? 1 : 0;
    // Switching an actor off leaves its other fields as they were; actor_draw_order looks at `on`
    // first, so they do not matter until the next switch on.
    if (!on) return;
    const battle_actor &a = battle_actors[actor];
    e.variant = variant;
    e.second_pass = (a.model_flags >> 7) & 1;
    e.pass = (a.draw_flags & 0x08) ? 1 : 0;
}

// With actors 0, 4 and 5 switched on for the pass, the result is 0, 4, 5, or 5, 4, 0 when one of
// the first three draw states has flag bit 0 set.
int32_t actor_draw_order(int32_t pass, int32_t order[9]) {
    bool down = false;
    for (int32_t p = 0; p < 3; p++)
        down = down || (actor_draw_states[p].flags & 1);
    int32_t n = 0;
    for (int32_t k = 0; k < SCENE_ACTORS; k++) {
        const int32_t i = down ? SCENE_ACTORS - 1 - k : k;
        // Leaving out index 3 is also what keeps the list within the nine places of `order`.
        if (i == 3) continue;
        if (actor_draw_entries[i].on && actor_draw_entries[i].pass == pass) order[n++] = i;
    }
    return n;
}

// The batch sets console packets are drawn into: one set per blending, each with six
// untextured batches of its own and four borrowed textured ones, and the layer set of
// seven entries that the battle creates with its 3-D data and flushes pass by pass.
#include "graphics/directx.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_spr.h"
#include "graphics/g_drv.h"
#include "graphics/psxgraph.h"
#include "mem/mem.h"
#include "polygon/rsd.h"

// Creates, draws and frees the batch sets for untextured primitives, one set per blending.
// psx_layers_create builds the single shared layer record, replacing an earlier one, and
// psx_layers_flush then draws chosen entries pass by pass. Creating, flushing and freeing a set
// deal only with its six owned batches; the four textured pointers start null and are neither
// drawn nor destroyed here. The instance list and the pool come from the caller.
static const char SRC[] = "lib/src/graphics/psxgraph";

static psx_layer_set *layers = nullptr;

psx_layer_set *psx_get_layers(void) {
    return layers;
}

psx_batch_set *psx_batch_set_create(int32_t blend_mode, instance_list *list,
                                    prim_batch_pool *pool) {
    auto *set = static_cast<psx_batch_set *>(mem_calloc(1, sizeof(psx_batch_set), SRC, __LINE__));
    if (!set) return nullptr;
    // One setup serves all six batches, so they share blending and instance list and differ only
    // in primitive kind.
    render_setup setup;
    render_setup_init_mode(blend_mode, &setup);
    setup.instance_mode = 1;
    setup.instances = list;
    setup.batch_flags = PRIM_FLAG_FORWARD;
    set->line_flat = prim_batch_create(1, PRIM_LINE_FLAT, &setup, nullptr, pool);
    set->line_gouraud = prim_batch_create(1, PRIM_LINE_GOURAUD, &setup, nullptr, pool);
    set->tri_flat = prim_batch_create(1, PRIM_TF2D, &setup, nullptr, pool);
    set->quad_flat = prim_batch_create(1, PRIM_SF2D, &setup, nullptr, pool);
    set->tri_gouraud = prim_batch_create(1, PRIM_TG2D, &setup, nullptr, pool);
    set->quad_gouraud = prim_batch_create(1, PRIM_SG2D, &setup, nullptr, pool);
    return set;
}

void psx_batch_set_free(psx_batch_set *set) {
    if (!set) return;
    prim_batch *own[6] = {set->line_flat, set->line_gouraud, set->tri_flat,
                          set->quad_flat, set->tri_gouraud,  set->quad_gouraud};
    for (prim_batch *b : own)
        if (b) prim_batch_destroy(b);
    mem_free(set, SRC, __LINE__);
}

void psx_batch_set_flush(psx_batch_set *set) {
    if (!set) return;
    app_record *app = app_get();
    gfx_set_render_state(RS_NO_CULL, 1, app);
    prim_batch *own[6] = {set->line_flat, set->line_gouraud, set->tri_flat,
                          set->quad_flat, set->tri_gouraud,  set->quad_gouraud};
    // Array order is draw order: lines, then flat faces, then shaded ones.
    for (prim_batch *b : own)
        prim_batch_flush(b, app);
    gfx_set_render_state(RS_NO_CULL, 0, app);
}

void psx_layers_free(void) {
    if (!layers) return;
    for (psx_batch_set *set : layers->sets)
        psx_batch_set_free(set);
    mem_free(layers, SRC, __LINE__);
    // Cleared so that a second call does nothing and psx_get_layers reports null.
    layers = nullptr;
}

int psx_layers_create(instance_list *list, prim_batch_pool *pool) {
    psx_layers_free();
    layers = static_cast<psx_layer_set *>(mem_calloc(1, sizeof(psx_layer_set), SRC, __LINE__));
    if (!layers) return 0;
    // Entries and modes pair up by position: entry 5 gets mode 0 and entry 6 mode 4. Entries 2 and
    // 3 stay null from the zeroed allocation, and freeing skips null sets.
    const int entries[5] = {0, 1, 4, 5, 6};
    const int32_t modes[5] = {0, 1, 4, 0, 4};
    for (int i = 0; i < 5; i++)
        layers->sets[entries[i]] = psx_batch_set_create(modes[i], list, pool);
    return 1;
}

void psx_layers_flush(int which) {
    if (!layers) return;
    switch (which) {
    case 0:
        psx_batch_set_flush(layers->sets[4]);
        break;
    case 1:
        psx_batch_set_flush(layers->sets[0]);
        psx_batch_set_flush(layers->sets[1]);
        break;
    case 2:
        psx_batch_set_flush(layers->sets[5]);
        break;
    case 3: {
        app_record *app = app_get();
        gfx_set_render_state(RS_Z_TEST, 0, app);
        gfx_set_render_state(RS_Z_WRITE, 0, app);
        psx_batch_set_flush(layers->sets[6]);
        // Both depth states are set to 1 rather than put back to their earlier values, so the code
        // after this pass finds them on.
        gfx_set_render_state(RS_Z_TEST, 1, app);
        gfx_set_render_state(RS_Z_WRITE, 1, app);
        break;
    }
    default:
        break;
    }
}

/*
 * Keeps the battle's fixed array of render layers and hands it, with its length, to the general
 * layer routines. A caller takes a layer, fills in the description it gets back, and the whole
 * array is then stepped and drawn until the layer is freed by its index.
 */
#include "battle/fx/battle_layers.h"

#include "graphics/directx.h"

render_layer battle_layers[BATTLE_LAYER_COUNT];

render_layer_desc *alloc_battle_layer(app_record *app) {
    render_layer *layer = render_layer_alloc(BATTLE_LAYER_COUNT, battle_layers);
    if (!layer) return nullptr;
    render_layer_desc *desc = &layer->desc;
    render_layer_desc_init(desc);
    desc->model = nullptr;
    desc->frame = 0;
    desc->pool = app ? app->prim_batch_pool : nullptr;
    desc->index = layer->index;
    return desc;
}

render_layer *free_battle_layer(int32_t i) {
    // An index outside the array gives null, as in battle_layer_object, instead of an address past
    // its end.
    if (i < 0 || i >= BATTLE_LAYER_COUNT) return nullptr;
    return render_layer_free(&battle_layers[i]);
}

prim_batch *battle_layer_object(int32_t i) {
    if (i < 0 || i >= BATTLE_LAYER_COUNT) return nullptr;
    return battle_layers[i].batch;
}

void step_battle_layers(void) {
    render_layer_update_all(BATTLE_LAYER_COUNT, battle_layers);
}

void draw_battle_layers(int pass) {
    render_layer_draw(pass, BATTLE_LAYER_COUNT, battle_layers);
}

// Built with the layers' other routines; nothing in the battle frees all four at once.
void free_all_battle_layers(void) {
    render_layer_free_all(BATTLE_LAYER_COUNT, battle_layers);
}

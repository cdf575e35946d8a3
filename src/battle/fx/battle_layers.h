// The battle's four render layers: pictures grabbed from the back buffer into textured
// batches (the battle-entry transition cuts the field's last picture from them).
#pragma once

#include <cstdint>

#include "graphics/render_layer.h"

struct app_record;
struct prim_batch;

constexpr int32_t BATTLE_LAYER_COUNT = 4;
extern render_layer battle_layers[BATTLE_LAYER_COUNT];

// A free layer's description, ready to fill; null when all four are taken.
render_layer_desc *alloc_battle_layer(app_record *app);
render_layer *free_battle_layer(int32_t i);
prim_batch *battle_layer_object(int32_t i);
void step_battle_layers(void);
void draw_battle_layers(int pass);
void free_all_battle_layers(void);

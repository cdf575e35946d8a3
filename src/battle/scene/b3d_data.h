// The battle's shared 3-D data: stage, shadow and mark models, the common effect
// textures, the render pool the effect modules load into, the extra model and four
// borrowed render layers; its draw passes, the actor draw entries and small actor reads.
// Every operation does nothing (or gives null or 0) while no b3d_data exists.
#pragma once

#include <cstdint>

#include "battle/fx/fx_world.h" // intensity_of
#include "graphics/render_layer.h"

struct battle_model;
struct prim_batch;
struct render_pool;
struct rsd_resource;
struct stage_model;

constexpr int32_t B3D_LAYERS = 4;
constexpr int32_t B3D_BATCHES = 15;
// Batch slots: A1-A3 (kind 13), B1-B3 (kind 12), the eight window and font slots, rain.
enum : int32_t {
    B3D_EFFECT_A = 0,
    B3D_EFFECT_B = 3,
    B3D_WINDOWS = 6,
    B3D_RAIN = 14,
};

struct b3d_data {
    stage_model *stage;
    rsd_resource *shadow[2];
    rsd_resource *mark;
    prim_batch *batches[B3D_BATCHES];
    render_pool *pool;
    battle_model *extra_model;
    render_layer layers[B3D_LAYERS];
};
extern b3d_data *b3d;

struct actor_draw_entry {
    int32_t on;
    int32_t variant;
    int32_t second_pass;
    int32_t pass;
};
extern actor_draw_entry actor_draw_entries[10];

b3d_data *create_b3d_data(void);
void destroy_b3d_data(b3d_data *data);
void load_common_effect_textures(b3d_data *data);
void free_common_effect_textures(b3d_data *data);
// Types 1-3: effect texture A1-A3 (B1-B3 from the second getter); 4-7 windows A-D.
prim_batch *common_effect_texture(int32_t type, b3d_data *data);
prim_batch *common_effect_texture_b(int32_t type, b3d_data *data);

void update_b3d_packages(void);
// One of the draw passes of the render pool's objects and the console-style sets; pass 1
// (after the actors) also draws the rain batch and the common effect textures' sprites.
// advance: the pool's objects count the frame (not while paused).
void draw_b3d_pass(int32_t advance, int32_t pass);
void flush_b3d_packages(void);
void set_b3d_extra_model(battle_model *model, b3d_data *data);
void free_b3d_extra_model(b3d_data *data);

render_layer_desc *alloc_b3d_layer(void);
prim_batch *b3d_layer_object(int32_t i);
render_layer *free_b3d_layer(int32_t i);
void step_b3d_layers(void);

void set_actor_draw_entry(int32_t on, int32_t variant, int32_t actor);
// The actors drawn in `pass` (0 or 1) in their order: 0-9 without 3, or 9 down to 0 while
// a party member hangs on another actor's bone. Returns the count written to `order`.
int32_t actor_draw_order(int32_t pass, int32_t order[9]);

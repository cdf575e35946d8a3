// Render objects and the render pool: an effect module's static list of files (models,
// textures, sprite tables) loaded once into an object that the pool draws in the
// opaque and blended passes while the module keeps asking for it, and frees, clearing
// the module's handle, once nobody has asked for it for long enough.
#pragma once

#include <cstdint>

#include "file/file.h"

struct instance_list;
struct prim_batch_pool;
struct render_state;
struct rsd_resource;
struct spt_record;
struct prim_batch;

// Row flag bits.
enum : uint16_t {
    RENDER_ROW_BLEND = 0x0007,
    RENDER_ROW_SOURCE = 0x0008,    // keep per-group source vertex records
    RENDER_ROW_MATRIX = 0x0010,    // the object gets its own matrix
    RENDER_ROW_INSTANCE = 0x0020,  // instance mode 1
    RENDER_ROW_GOURAUD = 0x0040,   // sprite rows: gouraud textured kinds
    RENDER_ROW_LIT = 0x0080,       // keep source data, light with normals
    RENDER_ROW_TEXTURE = 0x0100,   // model rows: file 2 is the model's texture
    RENDER_ROW_SPT = 0x0200,       // sprite rows: file 2 is an SPT file
    RENDER_ROW_TRIANGLES = 0x0400, // sprite rows: triangle kinds
    RENDER_ROW_SPRITE = 0x0800,    // sprite row (clear: model row)
    RENDER_ROW_SCREEN = 0x1000,    // sprite rows: screen-space kinds
    RENDER_ROW_CLIP = 0x2000,      // sprite rows: clipped by the device
    RENDER_ROW_NO_CULL = 0x4000,   // drawn with culling off
    RENDER_ROW_THRESHOLD = 0x8000, // textures thresholded to black
};

// Item kinds; RENDER_ITEM_BLENDED is added for blend modes 0-3.
enum : int32_t {
    RENDER_ITEM_MODEL = 0,
    RENDER_ITEM_BATCH = 1,
    RENDER_ITEM_SCREEN = 2,
    RENDER_ITEM_BLENDED = 4,
};

// Results of render_object_update.
enum : int32_t {
    RENDER_OBJECT_NONE = 0,
    RENDER_OBJECT_EXPIRED = 1,
    RENDER_OBJECT_IDLE = 2,
    RENDER_OBJECT_DRAWN = 3,
};

// One row of an effect module's static file list.
struct render_file_entry {
    uint16_t flags;
    uint16_t vertex_scale;
    const char *file1;        // an RSD model or a TIM texture, or null
    const char *file2;        // an SPT sprite table or a second texture, or null
    uint32_t threshold_color; // 0: the load parameters' default
    uint32_t unused;
};

struct render_item {
    int32_t kind;
    void *primary;   // rsd_resource of a model row, prim_batch of a sprite row
    void *secondary; // render_state of a model row, spt_record of a sprite row
};

struct render_object {
    int32_t row_count;
    const char *folder;            // not copied
    const render_file_entry *rows; // not copied
    render_item *items;
    int32_t key;  // 0: expires when not used
    int32_t life; // frames
    int32_t last_use;
    int32_t current;
    render_object **handle; // the owner's pointer to this object
};

struct render_object_request {
    int32_t key;
    int32_t life;
    const char *folder;
};

struct render_object_params {
    prim_batch_pool *pool;    // null: the app record's
    instance_list *instances; // null: the render set-up's default
    uint32_t default_color;
    file_mode mode;
};

struct render_pool_options {
    int32_t create_batch_pool;
    int32_t batch_sizes[4];
    int32_t create_instances;
    int32_t instance_size;
    file_mode mode;
};

struct render_pool_lock;

struct render_pool {
    int32_t used;
    int32_t capacity;
    render_object **slots;
    int32_t free_top;
    int32_t *free_slots;
    prim_batch_pool *pool;
    instance_list *instances;
    file_mode mode;
    // Guards the slots, the counts and the free stack: the effect loader registers
    // objects while the main thread walks them.
    render_pool_lock *lock;
};

void render_object_request_init(render_object_request *request);
void render_object_params_init(render_object_params *params);

void render_object_create(int32_t row_count, const render_file_entry *rows,
                          const render_object_request *request, render_object **handle,
                          render_pool *pool);
render_object *render_object_load(int32_t key, int32_t life, const char *folder, int32_t row_count,
                                  const render_file_entry *rows, render_object **handle,
                                  const render_object_params *params);
render_object *render_object_take_last(void);

rsd_resource *render_object_get_model(int32_t i, render_object *object);
prim_batch *render_object_get_batch(int32_t i, render_object *object);
void *render_object_get_sprite(int32_t i, render_object *object);

int render_object_update(int advance, int pass, render_object *object);
void render_object_free(render_object *object);
void render_object_release(render_object **object);

render_pool *render_pool_create(int32_t capacity, const render_pool_options *options);
void render_pool_free(render_pool *pool);
render_object *render_pool_add(render_object *object, render_pool *pool);
void render_pool_remove(int32_t slot, render_object *object, render_pool *pool);
void render_pool_reset(render_pool *pool);
void render_pool_update(int advance, int pass, render_pool *pool);
void render_pool_remove_key(int32_t key, render_pool *pool);
// Only the sets of the key that nothing used in their last idle_frames frames.
void render_pool_remove_idle_key(int32_t key, int32_t idle_frames, render_pool *pool);

// The batch kind of a sprite row's flags.
int32_t render_row_batch_kind(uint16_t flags);

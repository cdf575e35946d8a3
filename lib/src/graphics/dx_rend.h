// Render groups and render states: the records every drawable is made of, blend modes
// on render states, vertex locks, the renderer's state groups and blend-mode states,
// and the Direct3D driver routines that set and apply render states (slots 24, 26-28).
#pragma once

#include <cstdint>

#include "file/file.h"
#include "host/host_display.h"
#include "host/host_exec.h"
#include "graphics/vertex_op.h"

struct app_record;
struct blend_desc;
struct draw_instance;
struct instance_list;
struct light_record;
struct matrix_set;
struct polygon_data;
struct polygon_uv;
struct polygon_vector;
struct tex_data;
struct texture;
struct vertex_array;
struct vertex_light;

// render_state_id n is bit n of a render_state's value and mask.
enum : int {
    RS_WIREFRAME = 0,
    RS_TEXTURE = 1,
    RS_BILINEAR = 2,
    RS_PERSPECTIVE = 3,
    RS_MODULATE = 4,
    RS_WRAP_U = 5,
    RS_WRAP_V = 6,
    RS_COLOR_KEY = 8,
    RS_DITHER = 9,
    RS_BLEND = 10,
    RS_ALPHA_TEST = 11,
    RS_ANTIALIAS = 12,
    RS_CULL_ORDER = 13,
    RS_NO_CULL = 14,
    RS_Z_TEST = 15,
    RS_Z_WRITE = 16,
    RS_SHADING = 17,
    RS_SPECULAR = 18,
    RS_MATERIAL = 19,
    RS_FOG = 20,
    RS_TEXTURE_ADDRESS = 21,
    RS_COUNT = 22,
};

// The ids that have Direct3D 1 state groups.
static const uint32_t STATE_GROUP_IDS = 0x25F77Du;

// The state of one vertex group: device render states as value bits under a mask,
// with texture, shading, blend factors and alpha.
struct render_state {
    int32_t created; // 1
    int32_t compile; // 1: execute buffers carry this state's instructions
    uint32_t value;
    uint32_t mask;
    int32_t owner_tag;
    texture *tex; // not owned
    int32_t spare[3];
    uint32_t shade_mode; // 1 flat, 2 gouraud
    uint32_t ambient;
    int32_t unused0;
    uint32_t *material_handle;
    uint32_t src_blend;
    uint32_t dest_blend;
    int32_t word2; // 2
    uint32_t alpha_ref;
    int32_t blend_mode;
    int32_t sort;
    int32_t sort_triangles;
    int32_t page_by_handle;
    int32_t unused1;
    uint32_t *handle_slot; // Direct3D 1: the texture handle inside an execute buffer
    int32_t alpha;
    uint32_t blend_last;
};

// Per-frame instances of a render group.
struct instance_head {
    int32_t active;
    int32_t count;
    int32_t matrix_mode; // 0 none, 1 the instance's matrix, 2 it times the world matrix
    uint32_t generation;
    draw_instance *first;
    instance_list *list;
};

// One vertex group's vertices as edited in place, with their source data.
struct vertex_lock {
    int32_t unused0;
    int32_t vertex_count;
    void *vertices; // valid between lock and unlock
    int32_t unused1;
    int32_t *source_indices;
    polygon_vector *positions;
    vertex_light *colors;
    polygon_uv *uvs;
    texture *tex;
};

// A drawable: one or more vertex groups, each with a render_state and a device buffer.
struct render_group {
    int32_t enabled;
    int32_t clip; // 0 draws unclipped
    int32_t unused[2];
    int32_t group_count;
    instance_head instances;
    int32_t use_states;
    polygon_data *model;
    render_state *states; // group_count consecutive records, or one handed in
    int32_t use_state_table;
    render_state **state_table;
    matrix_set *matrices;
    light_record *light_set;
    void **d3d1_spare;
    void **d3d1_buffers;
    // Direct3D 1: the viewport's vertex transform of a lit vertex group whose model asks
    // for transformable copies; the group owns the three arrays.
    host_d3d_transform_data transform;
    vertex_array **arrays;
    host_d3d_tlvertex immediate[4];
    uint8_t *projected; // 20 bytes per model vertex, for per-triangle sorting
    vertex_lock *locks;
    // 1 once an op was applied; last_op is a copy, since callers apply ops from their
    // own stack frames and deferred entries read it after those frames are gone.
    int32_t vertex_op_flag;
    vertex_op last_op;
    uint32_t raster_options;
};

// The renderer state record of the application record.
struct state_groups {
    uint8_t values[32]; // kept by the software rasteriser
    int32_t blend_mode;
    int32_t gouraud;
    texture *current_texture;
    render_group *on[RS_COUNT];
    render_group *off[RS_COUNT];
    render_state *flat;
    render_state *gouraud_state;
};

// Bits of a render_setup's flags (and of rsd_default_flags). A skeleton keeps the flags
// of its set-up, so posing reads the skeleton bits from there. Bits not named here are
// carried unchanged.
enum : uint32_t {
    RSD_FLAG_TEX_PALETTISED = 0x1,        // texture format choice: try palettised formats
    RSD_FLAG_TEX_DIRECT = 0x2,            // try direct-colour formats
    RSD_FLAG_TEX_SCREEN = 0x4,            // try screen-like formats
    RSD_FLAG_KEEP_TRANSPARENT = 0x10,     // TIMs keep transparent entries where they are
    RSD_FLAG_KEEP_NEAR_BLACK = 0x20,      // the textures made keep near-black colours
    RSD_FLAG_NAME_AS_IS = 0x200,          // texture names are the texture data file names
    RSD_FLAG_SAVE_ROOT = 0x400,           // a posed skeleton saves its root matrix
    RSD_FLAG_SAVE_POSED_ROOT = 0x800,     // and its posed root matrix
    RSD_FLAG_POSE_POSITIONS = 0x2000,     // posing writes the root and bone positions
    RSD_FLAG_POSE_MATRICES = 0x4000,      // posing writes every bone matrix
    RSD_FLAG_POSE_DRAW = 0x100000,        // posing draws each bone's models at once
    RSD_FLAG_SPRITE_IMMEDIATE = 0x200000, // a sprite sheet has its own quad, drawn per cell
    RSD_FLAG_LIT = 0x2000000,             // groups keep source data and normals, and are lit
    RSD_FLAG_GOURAUD = 0x8000000,         // every material is drawn gouraud-shaded
    RSD_FLAG_SORT = 0x10000000,           // every render_state is depth-sorted
    RSD_FLAG_SORT_TRIANGLES = 0x20000000, // sorted triangle by triangle
};

// The load options every model and texture loader takes.
struct render_setup {
    uint32_t flags;
    int32_t group_word;
    int32_t convert_mode;
    int32_t own_matrix_set;
    int32_t instance_mode;
    int32_t matrix_count;
    instance_list *instances; // instead of the record's own list
    int32_t source_flags;
    int32_t blend_mode;
    const char *folder;
    tex_data *texture_data;
    uint32_t batch_flags;
    light_record *light_set;
    float vertex_scale;
    int32_t load_models;
    file_mode mode;
    uint32_t tim_options;
    uint32_t threshold_color;
    uint32_t palette_flags;
    int32_t palette_row;
    uint32_t raster_options;
};

render_setup *render_setup_init(render_setup *setup);

// Render states with their defaults, and the camera's two render groups (both defined
// with the matrix sets).
render_state *render_state_create(void);
int render_state_free(render_state *state);
int render_camera_create(app_record *app);
void render_camera_free(app_record *app);

// Blend modes on render states.
void render_state_set_blend(int apply, int mode, render_state *state);
void render_state_apply_blend(const blend_desc *desc, render_state *state);
render_state *render_state_create_plain(int shading, render_setup *setup, app_record *app);
// A textured render_state: its texture from the set-up's texture data, else loaded from
// the path; null when the texture cannot be had.
render_state *render_state_create_tex(int tag, int shading, const char *path, render_setup *setup,
                                      app_record *app);
// Release the state's texture (and its data with the flag, always for _free_tex), then
// the state; 0 for null.
int render_state_destroy(int release_data, render_state *state);
int render_state_free_tex(render_state *state);
// Draws an RSD resource's render group through slot 29; 0 for null.
struct rsd_resource;
int gfx_draw_rsd(rsd_resource *resource, app_record *app);

// Selects a palette page of the state's texture: uploads it and sets the colour key
// from the page's flag (or the texture data's) through driver slot 24.
void render_state_set_page(int page, render_state *state);

// Render-group storage.
render_group *render_group_alloc(void);
void render_group_free(render_group *group);
void render_group_register(render_group *group, app_record *app);
void render_group_unregister(render_group *group, app_record *app);
vertex_lock *render_group_lock_vertices(int index, render_group *group, app_record *app);
void render_group_unlock_vertices(int index, render_group *group, app_record *app);
void vertex_locks_free(int count, vertex_lock *locks);

// The renderer's state groups and five blend-mode states.
state_groups *state_groups_create(app_record *app);
void state_groups_free(state_groups *record, app_record *app);
void blend_states_create(app_record *app);
void blend_states_free(app_record *app);

// Direct3D driver slots 24, 26, 27 and 28.
void d3d_set_render_state(int id, int on, app_record *app);
void d3d_apply_state(render_state *state, app_record *app);
void d3d_apply_state_restore(render_state *state, app_record *app);
void d3d_apply_blend_state(int index, app_record *app);

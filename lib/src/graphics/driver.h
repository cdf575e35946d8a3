// The driver table: every drawing operation reaches the graphics back end through
// these slots, filled either with the Direct3D routines or the software rasteriser's.
// Slots 0-8 and 16-53 are routines; words 9-15 hold the clear colour.
#pragma once

#include <cstdint>

// Lets drawing code call a graphics back end through a table of function pointers without knowing
// which one it is. A builder takes the app_record and returns a filled table, and callers then go
// through its slots. The table holds no pointer back to that record, so slots that need it take it
// again as an argument. Clear colour values sit in the same structure, between two runs of
// pointers. The record types appear here only behind pointers, so forward declarations are enough
// and their headers need not be included.
struct app_record;
struct float_matrix;
struct host_surface_desc;
struct matrix_set;
struct render_group;
struct render_state;
struct polygon_group;
struct polygon_data;
struct texture;
struct tex_data;
struct tex_format;
struct tex_palette;
struct light_record;
struct draw_entry;
struct sort_entry;
struct prim_chunk;

// A blend mode as the device realises it: nine 32-bit words.
struct blend_desc {
    // All nine members are four bytes wide, so the record takes 36 bytes with no padding on 32-bit
    // and 64-bit alike.
    int32_t valid;
    int32_t sort;
    int32_t alpha;
    uint32_t src_blend;
    uint32_t src_cap;
    uint32_t dest_blend;
    uint32_t dest_cap;
    int32_t stipple;
    uint32_t last;
};

using drv_app_int_proc = int (*)(app_record *app);
using drv_app_proc = void (*)(app_record *app);
using drv_lock_proc = host_surface_desc *(*)(int surface);
using drv_unlock_proc = int (*)(int surface);
using drv_clear_proc = void (*)(int color, int depth, int viewport, app_record *app);
using drv_viewport_proc = void (*)(int x, int y, int width, int height, app_record *app);
using drv_clear_color_proc = void (*)(const float *color, app_record *app);
using drv_group_alloc_proc = int (*)(render_group *group);
using drv_group_build_proc = int (*)(int index, matrix_set *set, render_state *state,
                                     polygon_group *record, polygon_data *model,
                                     render_group *group, app_record *app);
using drv_set_matrix_proc = void (*)(int kind, float_matrix *matrix, matrix_set *set,
                                     app_record *app);
using drv_tex_load_proc = texture *(*)(texture *tex, tex_data *data, tex_format *format);
using drv_palette_upload_proc = int (*)(int first, int count, int device_first,
                                        tex_palette *palette, texture *tex);
using drv_palette_write_proc = int (*)(int first, int count, const uint32_t *colors, int dest_first,
                                       tex_palette *palette);
using drv_blend_desc_proc = blend_desc *(*)(int mode, app_record *app);
using drv_light_proc = void (*)(render_group *group, light_record *light);
using drv_set_state_proc = void (*)(int id, int value, app_record *app);
using drv_apply_state_proc = void (*)(render_state *state, app_record *app);
using drv_index_proc = void (*)(int index, app_record *app);
using drv_draw_group_proc = void (*)(render_group *group, app_record *app);
using drv_draw_entry_proc = void (*)(draw_entry *entry, app_record *app);
// The object is any record that holds its render group in its sixth word.
using drv_draw_object_proc = void (*)(void *object, app_record *app);
using drv_begin_scene_proc = int (*)(int mode, app_record *app);
using drv_sort_entry_proc = void (*)(sort_entry *entry, app_record *app);
using drv_batch_proc = void (*)(render_group *group, prim_chunk *chunk, app_record *app);

// The 54 words in their order; on 64-bit a routine slot is pointer-sized.
struct driver_table {
    // The slot numbers count entries, not bytes. They give a byte offset (number times four) only
    // where pointers are four bytes wide.
    drv_app_int_proc create;                  // 0
    drv_app_proc destroy;                     // 1
    // Locking hands back a surface description and unlocking takes the surface number again, not
    // that description, so a caller must keep the number for as long as it holds the lock.
    drv_lock_proc lock_surface;               // 2
    drv_unlock_proc unlock_surface;           // 3
    drv_app_proc flip;                        // 4
    drv_clear_proc clear;                     // 5
    drv_app_proc clear_all;                   // 6
    drv_viewport_proc set_viewport;           // 7
    // Takes the colour as floats, whereas the clear slot takes an integer colour as an argument of
    // its own.
    drv_clear_color_proc set_clear_color;     // 8
    uint32_t clear_pixel;                     // 9: in the screen's pixel format
    // Blue comes first, so a colour held as red, green, blue, alpha needs elements 0 and 2 swapped
    // on its way in.
    float clear_color[4];                     // 10-13: blue, green, red, alpha
    uint32_t clear_color32;                   // 14
    uint32_t unused;                          // 15
    // Routine slots resume here. With 4-byte pointers this is byte 64 (16 * 4). With 8-byte
    // pointers the nine slots above take 72 bytes and the seven colour words 28, which makes 100,
    // and alignment moves this slot to 104.
    drv_group_alloc_proc group_buffers_alloc; // 16
    drv_group_build_proc group_build;         // 17
    drv_set_matrix_proc set_matrix;           // 18
    drv_tex_load_proc tex_load;               // 19
    drv_palette_upload_proc palette_upload;   // 20
    drv_palette_write_proc palette_write;     // 21
    drv_blend_desc_proc get_blend_desc;       // 22
    drv_light_proc light_group;               // 23
    drv_set_state_proc set_render_state;      // 24
    // Slots 25 to 27 share one signature, so a back end that fills them in the wrong order still
    // compiles.
    drv_apply_state_proc apply_render_state;  // 25: masked
    drv_apply_state_proc apply_state;         // 26
    drv_apply_state_proc apply_state_restore; // 27
    // Has the same type as set_render_mode in slot 32, so the compiler cannot tell a blend index
    // from a render mode.
    drv_index_proc apply_blend_state;         // 28
    drv_draw_group_proc draw_group;           // 29
    drv_draw_entry_proc draw_entry;           // 30
    // The untyped pointer accepts any record without a cast, so only the sixth-word rule stated at
    // the typedef protects the call.
    drv_draw_object_proc draw_object;         // 31
    drv_index_proc set_render_mode;           // 32
    drv_begin_scene_proc begin_scene;         // 33
    drv_app_proc end_scene;                   // 34
    drv_sort_entry_proc draw_sort_entry;      // 35
    // The slots from here to 52 all have the batch signature, so position alone tells them apart.
    // Setup and draw slots do not pair one to one: five setups (36 to 40) stand before four draws
    // (41 to 44).
    drv_batch_proc batch_setup_flat;          // 36
    drv_batch_proc batch_setup_gouraud;       // 37
    drv_batch_proc batch_setup_tex;           // 38
    drv_batch_proc batch_setup_page;          // 39
    drv_batch_proc batch_setup_pal;           // 40
    drv_batch_proc batch_draw_flat;           // 41
    drv_batch_proc batch_draw_gouraud;        // 42
    drv_batch_proc batch_draw_tex;            // 43
    drv_batch_proc batch_draw_pages;          // 44
    drv_batch_proc batch_setup_3d_flat;       // 45
    drv_batch_proc batch_setup_3d_gouraud;    // 46
    drv_batch_proc batch_draw_3d_flat;        // 47
    drv_batch_proc batch_draw_3d_gouraud;     // 48
    drv_batch_proc batch_setup_lines;         // 49
    drv_batch_proc batch_setup_lines3;        // 50
    drv_batch_proc batch_draw_lines;          // 51
    drv_batch_proc batch_draw_lines3;         // 52
    drv_app_proc end_frame;                   // 53
};

driver_table *driver_table_alloc(void);
void driver_table_free(driver_table *table);
// Both builders take the same argument and return the same type, so code that draws through the
// table stays the same whichever one made it.
driver_table *driver_table_build_d3d(app_record *app);
driver_table *driver_table_build_sw(app_record *app);

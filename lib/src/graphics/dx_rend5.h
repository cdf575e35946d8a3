// The Direct3D 2 (DrawPrimitive) renderer: one vertex array with a 16-bit index list
// per vertex group (driver slots 16 and 17), the masked application of a render_state
// (slot 25), and drawing render groups with the scene and render-pass routines
// (slots 29-34).
#pragma once

#include <cstdint>

struct app_record;
struct matrix_set;
struct polygon_data;
struct polygon_group;
struct render_group;
struct render_state;
struct draw_entry;

// The vertices and index list of one vertex group.
struct vertex_array {
    int32_t vertex_size;     // 32
    uint32_t primitive_type; // triangle list
    uint32_t vertex_type;    // 1 unlit, 2 lit, 3 transformed and lit
    void *vertices;
    int32_t vertex_count;
    uint16_t *indices;
    int32_t index_count;
    uint32_t flags; // draw flags; bit 2 (do not clip) follows the group's clip word
};

vertex_array *vertex_array_create(void);
void vertex_array_free(vertex_array *array);
vertex_array *vertex_array_build(int index, polygon_data *model);

// Driver slots 16, 17 and 25.
int d3d2_group_arrays_alloc(render_group *group);
int d3d2_group_array_build(int index, matrix_set *set, render_state *state, polygon_group *record,
                           polygon_data *model, render_group *group, app_record *app);
void d3d2_apply_state(render_state *state, app_record *app);

// Driver slots 29 and 32-34.
void d3d_draw_group(render_group *group, app_record *app);
void d3d_set_render_mode(int mode, app_record *app);
int d3d_begin_scene(int mode, app_record *app);
void d3d_end_scene(app_record *app);
// Driver slot 30: draws one deferred entry of the draw list.
void d3d2_draw_entry(draw_entry *entry, app_record *app);
// Driver slot 31: draws the render group held in the object's sixth word.
void d3d_draw_object(void *object, app_record *app);
// Draws one vertex array of a render group with the group's clip word, timed into the
// statistics.
void d3d2_draw_array(vertex_array *array, const render_group *group, app_record *app);
// Draws a render group on the flavour's device whether or not a scene is open.
void d3d_draw_group_now(render_group *group, app_record *app);
// 1 while slot 33 has a scene open on the flavour's device.
int d3d_scene_open(app_record *app);

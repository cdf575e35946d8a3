// The execute-buffer renderer (the d3d2 switch off): every vertex group of a render
// group compiled once into an execute buffer of its vertices, render and light states,
// matrix bindings and triangles (driver slots 16 and 17), drawing render groups and
// deferred entries on the first device (slots 29 and 30), drawing the registered render
// groups for the opaque and semi-transparent passes in both Direct3D flavours, and the
// end-of-frame flush (slot 53).
#pragma once

#include <cstdint>

struct app_record;
struct draw_entry;
struct host_d3d_transform_data;
struct list_record;
struct matrix_set;
struct polygon_data;
struct polygon_group;
struct render_group;
struct render_state;

// What one pass over the layout counted (or wrote).
struct exec_layout {
    uint32_t vertex_bytes;
    uint32_t instruction_bytes;
    int32_t vertex_count;
    int32_t render_states;
    int32_t light_states;
    int32_t texture_handle_offset; // of the TEXTUREHANDLE value, -1 when none is written
};

// The execute buffer of one vertex group: with out null only measured, else written to
// out, which must hold the measured size. The byte count, or -1 when the group's ranges
// leave the model (a line is written then).
int32_t d3d1_buffer_layout(matrix_set *set, render_state *state, polygon_group *record,
                           polygon_data *model, uint8_t *out, exec_layout *layout, app_record *app);

// Pre-transformed triangles (indexed, as a batch chunk holds them) drawn on the first
// device with the render state's states; nothing without the device and its viewport.
void d3d1_draw_tl_triangles(const render_state *state, const void *vertices, int32_t vertex_count,
                            const uint16_t *indices, int32_t index_count, int clip,
                            app_record *app);

// Driver slots 16 and 17 of the execute-buffer flavour.
int d3d1_group_buffers_alloc(render_group *group);
int d3d1_group_compile(int index, matrix_set *set, render_state *state, polygon_group *record,
                       polygon_data *model, render_group *group, app_record *app);

// Frees the arrays of a transform description and clears it.
void d3d1_transform_free(host_d3d_transform_data *transform);

// Slot 29's drawing on the first device, without the in-scene test: each vertex group's
// buffer executed (once per current instance), semi-transparent ones deferred in the
// opaque pass.
void d3d1_draw_group(render_group *group, app_record *app);
// Driver slot 30 of the execute-buffer flavour: one deferred entry.
void d3d1_draw_entry(draw_entry *entry, app_record *app);
// Slot 24's state groups: every buffer of the group executed now, whatever the pass;
// nothing outside a scene.
void d3d1_execute_states(render_group *group, app_record *app);

// One pass (0 opaque, 1 semi-transparent) of the registered groups of the list.
void d3d1_draw_registered(int pass, list_record *list, app_record *app);
void d3d2_draw_registered(int pass, list_record *list, app_record *app);
// The registered groups in a scene of their own: which 0 opaque, 1 semi-transparent,
// 5 both (opaque first).
void draw_registered_groups(int which, app_record *app);
// Driver slot 53.
void d3d_end_frame_flush(app_record *app);

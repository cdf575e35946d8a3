// Render states, textures and palettes of the software back end (driver slots 16-28):
// states are bytes and words of the renderer's state groups that the routine choice
// reads, textures are pixel blocks in memory, palettes tables of screen pixels.
#pragma once

#include <cstdint>

struct app_record;
struct blend_desc;
struct float_matrix;
struct light_record;
struct matrix_set;
struct polygon_data;
struct polygon_group;
struct render_group;
struct render_state;
struct tex_data;
struct tex_format;
struct tex_palette;
struct texture;

int sw_group_buffers_alloc(render_group *group); // 16
int sw_group_build(int index, matrix_set *set, render_state *state, polygon_group *record,
                   polygon_data *model, render_group *group, app_record *app);   // 17
void sw_set_matrix(int kind, float_matrix *m, matrix_set *set, app_record *app); // 18
texture *sw_tex_load(texture *tex, tex_data *data, tex_format *format);          // 19
int sw_palette_upload(int first, int count, int device_first, tex_palette *palette,
                      texture *tex); // 20
int sw_palette_write(int first, int count, const uint32_t *colors, int dest_first,
                     tex_palette *palette);                        // 21
blend_desc *sw_get_blend_desc(int mode, app_record *app);          // 22
void sw_light_group(render_group *group, light_record *light);     // 23
void sw_set_render_state(int id, int value, app_record *app);      // 24
void sw_apply_render_state(render_state *state, app_record *app);  // 25
void sw_apply_state(render_state *state, app_record *app);         // 26
void sw_apply_state_restore(render_state *state, app_record *app); // 27
void sw_apply_blend_state(int index, app_record *app);             // 28

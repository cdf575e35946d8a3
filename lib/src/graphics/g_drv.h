// The graphics wrappers: callers reach the back end only through these routines,
// which take the driver table from the application record and call one slot.
#pragma once

#include <cstdint>

struct app_record;
struct blend_desc;
struct float_matrix;
struct host_surface_desc;
struct matrix_set;
struct render_group;
struct render_state;
struct light_record;
struct tex_palette;
struct texture;

// Wrappers on the global record's table.
host_surface_desc *gfx_lock_surface(int surface);
int gfx_unlock_surface(int surface);
int gfx_palette_write(int first, int count, const uint32_t *colors, int dest_first,
                      tex_palette *palette);
// Makes page `index` the texture's device palette; 0 without a palette.
int gfx_palette_select(int index, texture *tex);
void gfx_light_group(render_group *group, light_record *light);

// 0 when the record has no driver table.
int gfx_flip(app_record *app);
void gfx_clear_viewport(int color, int depth, int viewport, app_record *app);
void gfx_clear_viewport_all(app_record *app);
void gfx_set_matrix(int kind, float_matrix *m, matrix_set *set, app_record *app);
void gfx_set_render_state(int id, int value, app_record *app);
void gfx_apply_render_state_masked(render_state *state, app_record *app);
void gfx_apply_render_state(render_state *state, app_record *app);
void gfx_apply_render_state_restored(render_state *state, app_record *app);
// Slot 26 with the state groups' flat (a) or gouraud (b) untextured render_state.
void gfx_apply_state_group_a(app_record *app);
void gfx_apply_state_group_b(app_record *app);
void gfx_apply_blend_state(int index, app_record *app);
void gfx_draw_group(render_group *group, app_record *app);
void gfx_draw_object(void *object, app_record *app);
void gfx_set_render_mode(int pass, app_record *app);
int gfx_begin_scene(int pass, app_record *app);
void gfx_end_scene(app_record *app);
void gfx_end_of_frame(app_record *app);
blend_desc *gfx_get_blend_desc(int mode, app_record *app);

// Wrappers with work of their own.
void gfx_set_viewport(int x, int y, int width, int height, app_record *app);
void gfx_set_clear_color(float blue, float green, float red, float alpha, app_record *app);
float gfx_viewport_aspect(app_record *app);

// The graphics wrappers: callers reach the back end only through these routines,
// which take the driver table from the application record and call one slot.
#pragma once

#include <cstdint>

struct app_record;
struct blend_desc;
struct draw_list;
struct float_matrix;
struct host_surface_desc;
struct matrix_set;
struct render_group;
struct render_state;
struct light_record;
struct list_record;
struct polygon_data;
struct render_setup;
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

// The record's deferred draw list: emptied at the start of each frame, and drawn
// entry by entry through slot 30 once the semi-transparent render mode is set.
void draw_list_clear(app_record *app);
void draw_list_flush(app_record *app);
void draw_list_draw(draw_list *list, app_record *app);

// A render group for a model (or a state-only group without one); null on failure.
render_group *gfx_create_render_group(matrix_set *set, render_state *states, polygon_data *model,
                                      render_setup *setup, app_record *app);

// AND or OR a mask into the rasteriser options of a render group: the group itself, the
// group in an item's second word, of every item of a list, or in an object's sixth word.
void group_flags_and(uint32_t mask, render_group *group);
void group_flags_or(uint32_t mask, render_group *group);
void item_group_flags_and(uint32_t mask, void *item);
void item_group_flags_or(uint32_t mask, void *item);
void list_group_flags_and(uint32_t mask, list_record *list);
void list_group_flags_or(uint32_t mask, list_record *list);
void object_group_flags_and(uint32_t mask, void *object);
void object_group_flags_or(uint32_t mask, void *object);
// Every render group of every bone model of an animated model.
struct anim_model;
void anm_group_flags_and(uint32_t mask, anim_model *model);
void anm_group_flags_or(uint32_t mask, anim_model *model);

// The graphics wrappers over the driver table's slots.
#include "graphics/g_drv.h"

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_tex.h"

// Forwards graphics requests to the back end through the driver table of an application record.
// The table is looked up afresh on every forwarded call, and both it and the slot are tested, so
// an absent back end turns a request into a no-op, a zero or a null. Surface locks, palettes and
// group lighting use the global record, while the other wrappers use the record they are given.
// Setting the viewport or the clear colour also stores the values, before the slot runs, so they
// are kept even when that slot is empty.
static driver_table *table_of(app_record *app) {
    return app_get_driver_table(app);
}

// Null means either that there is no slot or that the slot itself returned null; callers must test
// it before using the description.
host_surface_desc *gfx_lock_surface(int surface) {
    driver_table *t = table_of(app_get());
    return t && t->lock_surface ? t->lock_surface(surface) : nullptr;
}

int gfx_unlock_surface(int surface) {
    driver_table *t = table_of(app_get());
    return t && t->unlock_surface ? t->unlock_surface(surface) : 0;
}

int gfx_palette_write(int first, int count, const uint32_t *colors, int dest_first,
                      tex_palette *palette) {
    driver_table *t = table_of(app_get());
    return t && t->palette_write ? t->palette_write(first, count, colors, dest_first, palette) : 0;
}

int gfx_palette_select(int index, texture *tex) {
    if (!tex || !tex->palette) return 0;
    tex_palette *p = tex->palette;
    driver_table *t = table_of(app_get());
    // Turns the page number into an entry range: page 2 of a palette with 16 entries per page
    // passes 32 as the first entry and 16 as the count. The index is used as given, so it must
    // name an existing page.
    return t && t->palette_upload
               ? t->palette_upload(index * p->entries_per_page, p->entries_per_page, 0, p, tex)
               : 0;
}

void gfx_light_group(render_group *group, light_record *light) {
    driver_table *t = table_of(app_get());
    if (t && t->light_group) t->light_group(group, light);
}

// A result of 1 says that the slot was called, not that the flip succeeded.
int gfx_flip(app_record *app) {
    driver_table *t = table_of(app);
    if (!t || !t->flip) return 0;
    t->flip(app);
    return 1;
}

void gfx_clear_viewport(int color, int depth, int viewport, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->clear) t->clear(color, depth, viewport, app);
}

void gfx_clear_viewport_all(app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->clear_all) t->clear_all(app);
}

void gfx_set_matrix(int kind, float_matrix *m, matrix_set *set, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->set_matrix) t->set_matrix(kind, m, set, app);
}

void gfx_set_render_state(int id, int value, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->set_render_state) t->set_render_state(id, value, app);
}

// The slot names are easily confused: this wrapper calls apply_render_state, while
// gfx_apply_render_state calls apply_state.
void gfx_apply_render_state_masked(render_state *state, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->apply_render_state) t->apply_render_state(state, app);
}

void gfx_apply_render_state(render_state *state, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->apply_state) t->apply_state(state, app);
}

void gfx_apply_render_state_restored(render_state *state, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->apply_state_restore) t->apply_state_restore(state, app);
}

// Does nothing until the record has its state groups. The state then takes the same path as a
// caller's own, through gfx_apply_render_state.
void gfx_apply_state_group_a(app_record *app) {
    if (app && app->state_groups) gfx_apply_render_state(app->state_groups->flat, app);
}

void gfx_apply_state_group_b(app_record *app) {
    if (app && app->state_groups) gfx_apply_render_state(app->state_groups->gouraud_state, app);
}

void gfx_apply_blend_state(int index, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->apply_blend_state) t->apply_blend_state(index, app);
}

void gfx_draw_group(render_group *group, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->draw_group) t->draw_group(group, app);
}

void gfx_draw_object(void *object, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->draw_object) t->draw_object(object, app);
}

void gfx_set_render_mode(int pass, app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->set_render_mode) t->set_render_mode(pass, app);
}

// Zero covers a missing slot as well as a zero from the slot itself, so callers cannot tell the
// two apart.
int gfx_begin_scene(int pass, app_record *app) {
    driver_table *t = table_of(app);
    return t && t->begin_scene ? t->begin_scene(pass, app) : 0;
}

void gfx_end_scene(app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->end_scene) t->end_scene(app);
}

void gfx_end_of_frame(app_record *app) {
    driver_table *t = table_of(app);
    if (t && t->end_frame) t->end_frame(app);
}

// Null when no slot can answer, so the result needs a test before use.
blend_desc *gfx_get_blend_desc(int mode, app_record *app) {
    driver_table *t = table_of(app);
    return t && t->get_blend_desc ? t->get_blend_desc(mode, app) : nullptr;
}

void gfx_set_viewport(int x, int y, int width, int height, app_record *app) {
    if (!app) return;
    // The last two values are the inclusive right column and bottom row: x 100 with width 200 ends
    // at 299. They are stored before the slot runs, so the back end already sees the new rectangle
    // in the record.
    app->viewport = {x, y, width, height, x + width - 1, y + height - 1};
    driver_table *t = table_of(app);
    if (t && t->set_viewport) t->set_viewport(x, y, width, height, app);
    const app_projection_params &p = app->projection_params;
    // Set here too, so that the projection follows the new size even when the table has no
    // viewport slot. The field of view, planes and offsets stay those of the record.
    gfx_set_projection(p.fov, p.near_plane, p.far_plane, p.projection_offset_x,
                       p.projection_offset_y, float(width), float(height), app);
}

void gfx_set_clear_color(float blue, float green, float red, float alpha, app_record *app) {
    driver_table *t = table_of(app);
    if (!t) return;
    float color[4] = {blue, green, red, alpha};
    // The table keeps its own copy, in blue, green, red, alpha order, which is also the order
    // d3d_material_set_color reads.
    for (int i = 0; i < 4; i++)
        t->clear_color[i] = color[i];
    if (t->set_clear_color) t->set_clear_color(color, app);
}

// Height over width, not the reverse: 640 by 480 gives 0.75. A viewport without a positive width
// falls back to the window's size, and a window without one to 1, so neither division can be by
// zero.
float gfx_viewport_aspect(app_record *app) {
    if (!app) return 1.0f;
    if (app->viewport.width > 0) return float(app->viewport.height) / float(app->viewport.width);
    if (app->width < 1) return 1.0f;
    return float(app->height) / float(app->width);
}

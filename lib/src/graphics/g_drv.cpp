// The graphics wrappers over the driver table's slots.
#include "graphics/g_drv.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_pal.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_tex.h"
#include "graphics/light.h"
#include "graphics/vertex_op.h"
#include "polygon/polygon.h"
#include "list/list.h"
#include "mem/mem.h"

static const char SRC[] = "lib/src/graphics/g_drv";

static driver_table *table_of(app_record *app) {
    return app_get_driver_table(app);
}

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
    return t && t->palette_upload
               ? t->palette_upload(index * p->entries_per_page, p->entries_per_page, 0, p, tex)
               : 0;
}

void gfx_light_group(render_group *group, light_record *light) {
    driver_table *t = table_of(app_get());
    if (t && t->light_group) t->light_group(group, light);
}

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

blend_desc *gfx_get_blend_desc(int mode, app_record *app) {
    driver_table *t = table_of(app);
    return t && t->get_blend_desc ? t->get_blend_desc(mode, app) : nullptr;
}

void gfx_set_viewport(int x, int y, int width, int height, app_record *app) {
    if (!app) return;
    app->viewport = {x, y, width, height, x + width - 1, y + height - 1};
    driver_table *t = table_of(app);
    if (t && t->set_viewport) t->set_viewport(x, y, width, height, app);
    const app_projection_params &p = app->projection_params;
    gfx_set_projection(p.fov, p.near_plane, p.far_plane, p.projection_offset_x,
                       p.projection_offset_y, float(width), float(height), app);
}

void gfx_set_clear_color(float blue, float green, float red, float alpha, app_record *app) {
    driver_table *t = table_of(app);
    if (!t) return;
    float color[4] = {blue, green, red, alpha};
    for (int i = 0; i < 4; i++)
        t->clear_color[i] = color[i];
    if (t->set_clear_color) t->set_clear_color(color, app);
}

float gfx_viewport_aspect(app_record *app) {
    if (!app) return 1.0f;
    if (app->viewport.width > 0) return float(app->viewport.height) / float(app->viewport.width);
    if (app->width < 1) return 1.0f;
    return float(app->height) / float(app->width);
}

// ---- the deferred draw list

void draw_list_clear(app_record *app) {
    if (app) draw_list_reset(app->draw_list);
}

void draw_list_flush(app_record *app) {
    if (app) draw_list_draw(app->draw_list, app);
}

void draw_list_draw(draw_list *list, app_record *app) {
    if (!list) return;
    driver_table *t = table_of(app);
    for (draw_entry *e = list->head; e; e = e->next) {
        if (e->group && e->has_op) {
            vertex_op *op = &e->op;
            if (op->kind == 1 && op->callback)
                reinterpret_cast<vertex_matrix_proc>(op->callback)(
                    e->own_matrix ? &e->matrix : nullptr,
                    e->has_second ? e->second_matrix : nullptr);
            vertex_op_apply_group(e->group_index, e->group, op);
        }
        if (t && t->draw_entry) t->draw_entry(e, app);
    }
}

// ---- render groups

static void fill_lock(vertex_lock *lock, const polygon_group *record, const render_state *state,
                      const polygon_data *model, uint32_t setup_flags) {
    int32_t first = record && model->group_count >= 2 ? record->first_vertex : 0;
    int32_t count = record ? record->vertex_count : model->vertex_count;
    lock->vertex_count = count;
    if (model->vertices && first >= 0 && count >= 0 &&
        int64_t(first) + count <= model->vertex_count)
        lock->positions = model->vertices + first;
    if (record && record->textured) {
        lock->tex = state ? state->tex : nullptr;
        // The coordinates are read per vertex: all of them must lie inside the model's.
        if (model->uvs && record->first_uv >= 0 && count >= 0 &&
            int64_t(record->first_uv) + count <= model->uv_count)
            lock->uvs = model->uvs + record->first_uv;
    }
    // One record per vertex of the group (of the model without group records).
    if (setup_flags & RSD_FLAG_LIT) lock->colors = light_vertex_normals(record, model);
}

render_group *gfx_create_render_group(matrix_set *set, render_state *states, polygon_data *model,
                                      render_setup *setup, app_record *app) {
    if (!app) return nullptr;
    render_setup defaults;
    if (!setup) setup = render_setup_init(&defaults);
    render_group *g = render_group_alloc();
    if (!g) return nullptr;
    g->model = model;
    g->raster_options = setup->raster_options;
    memset(&g->instances, 0, sizeof g->instances);
    g->instances.list = setup->instances ? setup->instances : app->instances;
    g->instances.matrix_mode = setup->instance_mode;

    bool whole = states || !model || !model->groups || model->group_count <= 0;
    g->group_count = whole ? 1 : model->group_count;
    polygon_group *records = whole ? nullptr : model->groups;
    if (states)
        g->states = states;
    else if (model && model->render_states && model->render_state_count >= 1)
        g->states = model->render_states;
    g->matrices = set;

    const int32_t n = g->group_count;
    if ((setup->source_flags & 1) || (setup->flags & RSD_FLAG_LIT)) {
        g->locks =
            static_cast<vertex_lock *>(mem_calloc(size_t(n), sizeof(vertex_lock), SRC, __LINE__));
        if (g->locks) g->light_set = setup->light_set;
    }
    g->state_table =
        static_cast<render_state **>(mem_calloc(size_t(n), sizeof(render_state *), SRC, __LINE__));
    driver_table *t = table_of(app);
    bool ok = g->state_table != nullptr;
    if (ok && t && t->group_buffers_alloc) ok = t->group_buffers_alloc(g) != 0;
    if (!ok) {
        render_group_free(g);
        return nullptr;
    }

    bool need_projected = false;
    for (int32_t i = 0; i < n && ok; i++) {
        render_state *s = g->states ? g->states + i : nullptr;
        polygon_group *record = records ? &records[i] : nullptr;
        if (s) {
            if (setup->blend_mode != 4) render_state_set_blend(1, setup->blend_mode, s);
            if ((s->value & 0x8000u) && !app->zbuffer_wanted) s->value &= ~0x8000u;
            if (setup->flags & RSD_FLAG_SORT) s->sort = 1;
            if (setup->flags & RSD_FLAG_SORT_TRIANGLES) {
                s->sort_triangles = 1;
                need_projected = true;
            }
        }
        if (g->locks && model) fill_lock(&g->locks[i], record, s, model, setup->flags);
        if ((setup->flags & RSD_FLAG_GOURAUD) && s) s->shade_mode = 2;
        if (model && t && t->group_build)
            ok = t->group_build(i, set, s, record, model, g, app) != 0;
    }
    if (ok && need_projected && model && model->vertex_count > 0) {
        g->projected =
            static_cast<uint8_t *>(mem_calloc(size_t(model->vertex_count), 20, SRC, __LINE__));
        ok = g->projected != nullptr;
    }
    if (!ok) {
        render_group_free(g);
        return nullptr;
    }
    return g;
}

// ---- rasteriser option flags

void group_flags_and(uint32_t mask, render_group *group) {
    if (group) group->raster_options &= mask;
}

void group_flags_or(uint32_t mask, render_group *group) {
    if (group) group->raster_options |= mask;
}

// Instances and draw objects hold their render group in their second word.
static render_group *item_group(void *item) {
    return item ? static_cast<render_group **>(item)[1] : nullptr;
}

void item_group_flags_and(uint32_t mask, void *item) {
    group_flags_and(mask, item_group(item));
}

void item_group_flags_or(uint32_t mask, void *item) {
    group_flags_or(mask, item_group(item));
}

void list_group_flags_and(uint32_t mask, list_record *list) {
    if (!list) return;
    for (list_node *n = list->head; n; n = n->next)
        item_group_flags_and(mask, n->item);
}

void list_group_flags_or(uint32_t mask, list_record *list) {
    if (!list) return;
    for (list_node *n = list->head; n; n = n->next)
        item_group_flags_or(mask, n->item);
}

static render_group *object_group(void *object) {
    return object ? static_cast<render_group **>(object)[5] : nullptr;
}

void object_group_flags_and(uint32_t mask, void *object) {
    group_flags_and(mask, object_group(object));
}

void object_group_flags_or(uint32_t mask, void *object) {
    group_flags_or(mask, object_group(object));
}

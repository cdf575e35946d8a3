// The render-group builder: a render group for a model (or a state-only group), its
// vertex groups, source-data locks and sort buffers as the set-up asks.
#include "graphics/group_build.h"

#include <cstring>

#include "graphics/directx.h"
#include "graphics/driver.h"
#include "graphics/dx_rend.h"
#include "graphics/light.h"
#include "mem/mem.h"
#include "polygon/polygon.h"

static const char SRC[] = "lib/src/graphics/group_build";

static void fill_lock(vertex_lock *lock, const polygon_group *record, const render_state *state,
                      const polygon_data *model, uint32_t setup_flags) {
    int32_t first = record && model->group_count >= 2 ? record->first_vertex : 0;
    int32_t count = record ? record->vertex_count : model->vertex_count;
    lock->vertex_count = count;
    const bool inside = first >= 0 && count >= 0 && int64_t(first) + count <= model->vertex_count;
    if (model->vertices && inside) lock->positions = model->vertices + first;
    // The model vertex each vertex was made from, for the walks that reshape a model by
    // its source vertices.
    if (model->source_indices && inside) lock->source_indices = model->source_indices + first;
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
    driver_table *t = app_get_driver_table(app);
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
        // Without a model too: the execute-buffer flavour compiles the states and matrix
        // bindings of a state-only group; the vertex-array flavour builds nothing then.
        if (t && t->group_build) ok = t->group_build(i, set, s, record, model, g, app) != 0;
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

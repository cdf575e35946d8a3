// Render groups and batches through the software rasteriser, walked as the Direct3D back
// end walks them.
#include "graphics/sw/sw_draw.h"

#include <cstring>
#include <utility>

#include "graphics/directx.h"
#include "graphics/draw_list.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_mat.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/dx_sfx.h"
#include "graphics/dx_stat.h"
#include "graphics/g_drv.h"
#include "graphics/instance.h"
#include "polygon/polygon.h"
#include "graphics/sort_list.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_span.h"
#include "graphics/sw/sw_triangle.h"
#include "graphics/sw/sw_vertex.h"
#include "graphics/vertex_op.h"
#include "host/host_display.h"
#include "host/host_time.h"

// Brings render groups, draw list entries and primitive batches down to triangles for the software
// rasteriser held in the app's sw_state. The group walk settles the render state of each vertex
// group, then draws it at once, hands it to the sort list or defers it to the draw list; the batch
// routines come as setup and draw steps over a chunk. Immediate drawing ends in this function,
// which loads the shared vertex buffer, then culls, clips and draws. Matrices, texture and render
// state are held between calls, so they must be set before it runs.
void sw_draw_batch_triangles(int transformed, int32_t vertex_count, const uint16_t *indices,
                             int32_t triangle_count, const void *vertices, app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s || !vertices || !indices || triangle_count < 1 || vertex_count < 1) return;
    sw_raster *r = &s->raster;
    sw_vertex_buffer *vb = s->vb;
    if (transformed)
        sw_transform_vertices(vertex_count, vertices, vb, r);
    else
        sw_load_tl_vertices(vertex_count, vertices, vb, r);
    // Valid only after the load above. A non-zero clip_and drops the whole batch before any
    // triangle is looked at; a zero clip_or later spares every triangle the per-corner visible
    // test.
    if (vb->clip_and) return;
    // Without state_groups both cull settings count as off, so back faces are dropped in the
    // default order.
    const int cull_off = app->state_groups ? app->state_groups->values[RS_NO_CULL] : 0;
    // The clockwise cull order keeps the faces the other order drops: the same test on the
    // corners taken the other way round.
    const bool clockwise_culled =
        !cull_off && app->state_groups && app->state_groups->values[RS_CULL_ORDER];
    span_routine_set *set = &r->routines;
    const sw_triangle_proc draw = r->triangle;
    SW_VERTEX *v = vb->vertices;
    const bool any_outside = vb->clip_or != 0;
    for (int32_t t = 0; t < triangle_count; t++) {
        const uint16_t i0 = indices[3 * t], i1 = indices[3 * t + 1], i2 = indices[3 * t + 2];
        // A bad index drops its own triangle only; the rest of the batch is still drawn.
        if (i0 >= vertex_count || i1 >= vertex_count || i2 >= vertex_count) continue;
        SW_VERTEX *a = &v[i0], *b = &v[i1], *c = &v[i2];
        // Only the local pointers change places, which reverses the winding for the facing test
        // and for the draw; the loaded vertices stay as they are for other triangles that share
        // them.
        if (clockwise_culled) std::swap(b, c);
        if (any_outside) {
            if (a->visible && b->visible && c->visible) {
                if (sw_front_facing(a, b, c))
                    draw(a, b, c, set, r);
                else if (cull_off)
                    draw(c, b, a, set, r);
            } else {
                // Facing has not been tested on this path, so the clipper is given cull_off along
                // with the corners.
                sw_clip_and_draw(transformed, cull_off, a, b, c, set, r);
            }
        } else if (sw_front_facing(a, b, c)) {
            draw(a, b, c, set, r);
        } else if (cull_off) {
            draw(a, c, b, set, r);
        }
    }
}

namespace {

bool is_tl(const vertex_array *a) {
    return a->vertex_type == HOST_D3DVT_TLVERTEX;
}

// Draws a vertex array's triangles from the given vertices: transformed by m and the
// screen matrix, or as they stand when they are screen vertices or (allow_plain) when
// there is no matrix.
void draw_vertices(const vertex_array *a, const void *vertices, int32_t vertex_count,
                   render_group *g, const float_matrix *m, bool allow_plain, app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s || !a || !vertices || !a->indices || a->index_count < 3) return;
    // Screen vertices ignore m. Other vertices without a matrix are drawn as they stand if
    // allow_plain is set, as for primitives, and otherwise not at all, as for draw_array.
    const bool plain = is_tl(a) || (!m && allow_plain);
    if (!plain && !m) return;
    sw_bind_texture(g, app);
    // The flag lives in the shared vertex buffer, so it is set before the load and cleared after
    // the draw; otherwise the next batch would inherit it.
    s->vb->unlit = a->vertex_type == HOST_D3DVT_VERTEX;
    if (!plain) {
        float_matrix full;
        // The load needs both matrices: m alone as the world matrix, and m combined with the
        // screen matrix as the full transform.
        mat_mul(m, &app->screen_matrix, &full);
        sw_vertex_buffer_set_world(m, s->vb);
        sw_vertex_buffer_set_transform(&full, s->vb);
    }
    sw_draw_batch_triangles(plain ? 0 : 1, vertex_count, a->indices, a->index_count / 3, vertices,
                            app);
    s->vb->unlit = 0;
}

void draw_array(const vertex_array *a, render_group *g, const float_matrix *m, app_record *app) {
    if (a) draw_vertices(a, a->vertices, a->vertex_count, g, m, false, app);
}

// The vertex_op path: each triangle on its own, moved by the op's offset, at the op's
// depth with depth mode 2; nothing with depth modes above 2.
void draw_op(const vertex_array *a, render_group *g, const float_matrix *m, vertex_op *op,
             app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s || !a || !a->vertices || !a->indices || !op || !m) return;
    if (op->mesh[1] > 2) return;
    sw_bind_texture(g, app);
    float_matrix full;
    mat_mul(m, &app->screen_matrix, &full);
    sw_vertex_buffer_set_world(m, s->vb);
    sw_vertex_buffer_set_transform(&full, s->vb);
    sw_raster *r = &s->raster;
    // sw_draw_batch_triangles reads r->triangle afresh on each call, so the swap has to stand
    // before the loop and be undone after it. A return added in between would leave the op's
    // routine and pointer in place for later draws.
    const sw_triangle_proc previous = r->triangle;
    r->triangle = sw_draw_triangle_tex;
    r->op = op;
    static const uint16_t order[3] = {0, 1, 2};
    const auto *src = static_cast<const uint8_t *>(a->vertices);
    // A trailing part of a triangle is ignored: with 7 indices, t takes 0 and 3 and stops at 6.
    for (int32_t t = 0; t + 2 < a->index_count; t += 3) {
        uint8_t copy[3][32];
        bool ok = true;
        for (int k = 0; k < 3; k++) {
            const uint16_t i = a->indices[t + k];
            if (i >= a->vertex_count) {
                ok = false;
                break;
            }
            // The offset is applied to a copy, so the array keeps its own positions for the next
            // instance. The copies stand in corner order, which is why the index list is always 0,
            // 1, 2.
            memcpy(copy[k], src + size_t(i) * 32, 32);
            if (op->mesh[0]) {
                // The offset goes to the first three floats of the vertex; memcpy reads and writes
                // them without needing the byte buffer to be float-aligned.
                for (int c = 0; c < 3; c++) {
                    float f;
                    memcpy(&f, copy[k] + 4 * c, 4);
                    f += op->mesh_offset[c];
                    memcpy(copy[k] + 4 * c, &f, 4);
                }
            }
        }
        if (ok) sw_draw_batch_triangles(1, 3, order, 1, copy, app);
    }
    r->triangle = previous;
    r->op = nullptr;
}

// The pointer table wins over the plain array when both are there. Null means the group has no
// state of its own, and sw_draw_group then neither sorts nor defers it.
render_state *state_of(int i, render_group *g) {
    if (!g->use_states) return nullptr;
    if (g->use_state_table && g->state_table) return g->state_table[i];
    return g->states ? &g->states[i] : nullptr;
}

// What sw_draw_group works out once per vertex group and the three instance walks share. s, record
// and a may be null, and sorted and deferred are never both set, since deferral requires an
// unsorted group.
struct group_pass {
    int index;
    render_group *g;
    render_state *s;
    polygon_group *record;
    vertex_array *a;
    bool sorted;
    bool deferred;
};

void draw_matrix_instances(const group_pass &p, app_record *app) {
    for (draw_instance *inst = p.g->instances.first; inst; inst = inst->next) {
        // A deferred instance is queued without its state having been applied, so nothing may be
        // drawn for it here.
        if (p.deferred) {
            draw_list_defer_instance(p.index, p.g, p.s, inst, app);
            continue;
        }
        float_matrix scratch;
        float_matrix *world = instance_world_matrix(p.g, inst, &scratch, app);
        if (!p.a) continue;
        if (p.sorted)
            sort_list_add_group(world, nullptr, p.a, p.g, p.s, p.record, app);
        else
            draw_array(p.a, p.g, world, app);
    }
}

void draw_op_instances(const group_pass &p, app_record *app) {
    for (draw_instance *inst = p.g->instances.first; inst; inst = inst->next) {
        if (p.deferred) {
            draw_list_defer_instance(p.index, p.g, p.s, inst, app);
            continue;
        }
        float_matrix scratch;
        float_matrix *world = instance_world_matrix(p.g, inst, &scratch, app);
        // Tested before sorted: an instance whose op has either mesh field set is drawn at once
        // through draw_op, even in a sorted group. Only instances with both fields zero can reach
        // the sort list.
        if (inst->op.mesh[0] || inst->op.mesh[1]) {
            vertex_op_apply_group(p.index, p.g, &inst->op);
            draw_op(p.a, p.g, world, &inst->op, app);
        } else if (p.sorted) {
            if (p.a) sort_list_add_group(world, nullptr, p.a, p.g, p.s, p.record, app);
        } else {
            vertex_op_apply_group(p.index, p.g, &inst->op);
            draw_array(p.a, p.g, world, app);
        }
    }
}

void draw_prim_instances(const group_pass &p, app_record *app) {
    if (!p.a) return;
    // Primitives cannot wait for the draw list (each is written into the same vertices):
    // a deferred state is applied here, before they are drawn.
    if (p.deferred) gfx_apply_render_state_masked(p.s, app);
    for (draw_instance *inst = p.g->instances.first; inst; inst = inst->next) {
        float_matrix scratch;
        float_matrix *world = instance_world_matrix(p.g, inst, &scratch, app);
        auto *record = static_cast<prim_record *>(inst->data);
        if (!record) continue;
        const void *vertices;
        int32_t count = p.a->vertex_count;
        // A sheet brings its own four vertices and borrows only the indices of the array, so an
        // array of more than 4 vertices is passed over. Other kinds are written into the array's
        // vertices and have to be used before the next instance overwrites them.
        if (record->kind == PRIM_SHEET) {
            vertices = record->quad;
            if (!vertices || p.a->vertex_count > 4) continue;
            count = 4;
        } else {
            prim_batch_write_prim(p.sorted ? 1 : 0, p.s, record);
            vertices = p.a->vertices;
        }
        // The true in the direct draw lets a primitive without a world matrix through as plain
        // vertices.
        if (p.sorted)
            sort_list_add_prim(world, const_cast<void *>(vertices), p.a, p.s, record, app);
        else
            draw_vertices(p.a, vertices, count, p.g, world, true, app);
    }
}

} // namespace

void sw_draw_group(render_group *g, app_record *app) {
    if (!g || !app || !g->enabled || !sw_state_of(app)) return;
    const uint64_t start = host_cycle_counter();
    matrix_set *m = g->matrices;
    polygon_data *model = g->model;
    // A group without a model is not counted, though its cycles are still added at the end.
    frame_stats *stats = model ? app->stats : nullptr;
    instance_head &head = g->instances;
    const bool instanced = head.active != 0;
    // The instance list is usable only while its generation equals that of the list it belongs to;
    // a missing list counts as out of date.
    const bool current = instanced && head.list && head.generation == head.list->generation;
    for (int i = 0; i < g->group_count; i++) {
        render_state *s = state_of(i, g);
        polygon_group *record =
            model && model->groups && i < model->group_count ? &model->groups[i] : nullptr;
        const bool sorted = s && app->sort_enabled && s->sort;
        bool deferred = false;
        if (s) {
            const bool semi = (s->value & ((1u << RS_MODULATE) | (1u << RS_BLEND))) != 0;
            // Pass 0 defers modulated or blended groups that are not sorted, passes 1 and 3 defer
            // nothing, and other passes skip the group. A blended unsorted group is thus queued in
            // pass 0, drawn at once in pass 1 and left out in pass 2. Groups without a state
            // bypass this choice and go through in every pass.
            if (app->render_pass == 0)
                deferred = semi && !sorted;
            else if (app->render_pass != 1 && app->render_pass != 3)
                continue;
        }
        // A deferred state is left unapplied, because sw_draw_entry applies the entry's state when
        // the entry is drawn.
        if (!deferred) gfx_apply_render_state_masked(s, app);
        group_pass p = {i, g, s, record, g->arrays ? g->arrays[i] : nullptr, sorted, deferred};
        if (!instanced) {
            // Counted before the deferral, so a queued group already counts in the pass that
            // queues it.
            stats_count_group(record, model, 1, stats);
            if (deferred) {
                draw_list_defer_group(i, g, s, app);
                continue;
            }
            if (!p.a) continue;
            // Without a matrix set world is null, and draw_array then draws screen vertices only.
            float_matrix *world = m ? m->world : nullptr;
            if (sorted)
                sort_list_add_group(world, nullptr, p.a, g, s, record, app);
            else
                draw_array(p.a, g, world, app);
            continue;
        }
        // Instances of an earlier frame are never drawn.
        if (!current || !head.first) continue;
        stats_count_group(record, nullptr, head.count, stats);
        // The first instance's type picks the walk for the whole list, so the instances of one
        // list must share a type.
        switch (head.first->type) {
        case INSTANCE_MATRIX:
            draw_matrix_instances(p, app);
            break;
        case INSTANCE_VERTEX_OP:
            draw_op_instances(p, app);
            break;
        case INSTANCE_PRIM:
            draw_prim_instances(p, app);
            break;
        default:
            break;
        }
    }
    if (app->stats) app->stats->draw_cycles += int64_t(host_cycle_counter() - start);
}

void sw_draw_entry(draw_entry *entry, app_record *app) {
    if (!entry || !app || !sw_state_of(app)) return;
    render_group *g = entry->group;
    // The index is checked against the group as it is now, before it is used to reach into arrays.
    if (!g || !g->arrays || entry->group_index < 0 || entry->group_index >= g->group_count) return;
    vertex_array *a = g->arrays[entry->group_index];
    if (!a) return;
    const uint64_t start = host_cycle_counter();
    gfx_apply_render_state_masked(entry->state, app);
    // A second matrix takes precedence over the entry's own. With neither, m stays null and only
    // screen vertices are drawn.
    const float_matrix *m = nullptr;
    if (entry->own_matrix) m = &entry->matrix;
    if (entry->has_second && entry->second_matrix) m = entry->second_matrix;
    draw_array(a, g, m, app);
    if (app->stats) app->stats->draw_cycles += int64_t(host_cycle_counter() - start);
}

void sw_draw_object(void *object, app_record *app) {
    // The object is a primitive batch: its render group by name, not by a 32-bit word offset.
    if (!object) return;
    gfx_draw_group(static_cast<prim_batch *>(object)->group, app);
}

// ---- batches

static render_state *group_state(render_group *group) {
    // Batches use the first state only, not the state table. On null the setup routines leave the
    // current render state in force.
    return group && group->use_states ? group->states : nullptr;
}

// A chunk's primitives share one index pattern from vertex 0 on, so primitives beyond
// what one load holds are drawn in runs of whole primitives.
static void draw_prims(int transformed, const uint8_t *vertices, int32_t prims, int32_t per_prim,
                       const uint16_t *indices, app_record *app) {
    sw_state *s = sw_state_of(app);
    if (!s || !vertices || !indices || per_prim < 1) return;
    const int32_t tris_per_prim = per_prim == 4 ? 2 : 1;
    // Counted in whole primitives so that none is split between loads. With room for 1000
    // vertices, 600 quads go out as 250, 250 and 100, each run using the index pattern from its
    // start.
    int32_t most = s->vb->capacity / per_prim;
    // A step of zero would keep the loop below from ending.
    if (most < 1) most = 1;
    for (int32_t first = 0; first < prims; first += most) {
        const int32_t run = prims - first < most ? prims - first : most;
        sw_draw_batch_triangles(transformed, run * per_prim, indices, run * tris_per_prim,
                                vertices + size_t(first) * size_t(per_prim) * 32, app);
    }
}

static void draw_chunk(int transformed, const prim_chunk *c, app_record *app) {
    if (!c || !c->batch) return;
    const int32_t per_prim = c->batch->vertices_per_prim;
    if (per_prim < 1) return;
    const int32_t tris_per_prim = per_prim == 4 ? 2 : 1;
    int32_t prims = c->vertex_count / per_prim;
    // The shorter of the two lists decides. For quads, 40 vertices give 10 primitives, but 48
    // indices at 6 each give 8, so 8 are drawn.
    if (c->index_count / (3 * tris_per_prim) < prims) prims = c->index_count / (3 * tris_per_prim);
    draw_prims(transformed, c->vertices, prims, per_prim, c->indices, app);
}

void sw_batch_setup_plain(render_group *group, prim_chunk *, app_record *app) {
    if (render_state *s = group_state(group)) gfx_apply_render_state(s, app);
    sw_bind_texture(group, app);
}

void sw_batch_setup_tex(render_group *group, prim_chunk *, app_record *app) {
    if (render_state *s = group_state(group)) gfx_apply_render_state_restored(s, app);
    sw_bind_texture(group, app);
}

void sw_batch_setup_page(render_group *group, prim_chunk *chunk, app_record *app) {
    render_state *s = group_state(group);
    if (s) gfx_apply_render_state_restored(s, app);
    prim_batch *batch = chunk ? chunk->batch : nullptr;
    // -1 means the batch has no single page. Otherwise the page is written into the state before
    // the texture is bound, the same order as in sw_batch_draw_pages.
    if (s && batch && batch->single_page != -1) render_state_set_page(batch->single_page, s);
    sw_bind_texture(group, app);
}

void sw_batch_setup_pal(render_group *group, prim_chunk *chunk, app_record *app) {
    sw_batch_setup_tex(group, chunk, app);
}

void sw_batch_draw_2d(render_group *, prim_chunk *c, app_record *app) {
    draw_chunk(0, c, app);
}

void sw_batch_draw_tex(render_group *group, prim_chunk *c, app_record *app) {
    sw_batch_draw_2d(group, c, app);
}

void sw_batch_draw_pages(render_group *group, prim_chunk *chunk, app_record *app) {
    render_state *s = group_state(group);
    // A state is required here, because each run's page is written into it.
    if (!s || !chunk || !chunk->batch || !chunk->pages || !chunk->vertices) return;
    const prim_batch *batch = chunk->batch;
    const int32_t per_prim = batch->vertices_per_prim;
    int32_t start = 0;
    while (start < chunk->prim_count) {
        const uint8_t page = chunk->pages[start];
        int32_t end = start + 1;
        // Only neighbours are joined, which keeps the drawing order: pages 3, 3, 5, 3 make runs of
        // 2, 1 and 1.
        while (end < chunk->prim_count && chunk->pages[end] == page)
            end++;
        const int32_t run = end - start;
        render_state_set_page(page, s);
        sw_bind_texture(group, app);
        // start counts primitives, so vertex_bytes is stepped as the size of one whole primitive.
        // It has to agree with the per_prim * 32 that draw_prims steps by, 128 for quads.
        draw_prims(0, chunk->vertices + size_t(start) * size_t(batch->vertex_bytes), run, per_prim,
                   chunk->indices, app);
        start = end;
    }
}

void sw_batch_setup_3d(render_group *group, prim_chunk *chunk, app_record *app) {
    sw_state *st = sw_state_of(app);
    prim_batch *batch = chunk ? chunk->batch : nullptr;
    if (st && batch) {
        // The matrix is either read through the batch's pointer or taken from the batch itself. If
        // that pointer is null, the vertex buffer keeps the matrices it had.
        const float_matrix *m = batch->world_by_address ? batch->world_address : &batch->world;
        if (m) {
            float_matrix full;
            mat_mul(m, &app->screen_matrix, &full);
            sw_vertex_buffer_set_world(m, st->vb);
            sw_vertex_buffer_set_transform(&full, st->vb);
        }
    }
    sw_batch_setup_plain(group, chunk, app);
}

void sw_batch_draw_3d(render_group *, prim_chunk *c, app_record *app) {
    // The 1 asks for transformed loading, so sw_batch_setup_3d has to have put this batch's
    // matrices into the vertex buffer first.
    draw_chunk(1, c, app);
}

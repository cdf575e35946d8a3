// Vertex group operations and the vertex walkers.
#include "graphics/vertex_op.h"

#include <climits>
#include <cstring>

#include "bytes/bytes.h"
#include "graphics/directx.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_rend5.h"
#include "graphics/g_drv.h"
#include "graphics/light.h"
#include "polygon/polygon.h"

// Applies one vertex_op to the vertex groups of a render group and walks locked vertices for
// callers' routines. vertex_op_apply stores the op in the group and then runs
// vertex_op_apply_group on each vertex group, which changes colours first and then state, texture
// coordinates and page. Texture coordinates are computed from the source values in the lock, not
// from the vertices' current ones, so applying the same op twice does not add up. The code here
// that indexes vertices bounds itself with locked_count, and each successful lock is paired with
// an unlock before the next vertex group.
static const float UNIT = 0.003921569f;

// The lock's vertex count, never more than the device array holds.
static int32_t locked_count(const vertex_lock *l, int i, const render_group *g) {
    int32_t n = l->vertex_count;
    const vertex_array *a = g->arrays ? g->arrays[i] : nullptr;
    if (a && a->vertex_count < n) n = a->vertex_count;
    return n < 0 ? 0 : n;
}

// Leaves the colour, callback, offsets, palette_page and page_table as they were, so the caller
// sets what its op needs. apply_color looks at page_table whatever the op code, so it must be null
// or hold an entry for every vertex group even when the op uses no page.
void vertex_op_init(int op_code, vertex_op *op) {
    if (!op) return;
    op->op = uint8_t(op_code);
    op->kind = 0;
    op->uv_mode = 0;
    op->v_mode = 0;
    op->page_mode = 0;
    op->state_mode = 0;
    op->mesh[0] = op->mesh[1] = 0;
    op->state = nullptr;
}

static uint32_t color_word(const vertex_op *op) {
    return le32(op->color);
}

// Picks the colour change by op code. A code not listed changes no colour, which lets an op carry
// only state, texture or page work.
static void apply_color(int i, render_group *g, vertex_op *op) {
    // The alpha byte becomes a fraction: 255 gives about 1, and 128 gives about 0.502, leaving
    // 0.498 as the other weight of a blend.
    float c = float(op->color[3]) * UNIT;
    const float target[3] = {float(op->color[0]), float(op->color[1]), float(op->color[2])};
    // Without a table every vertex group takes the op's own page.
    int page = op->page_table ? op->page_table[i] : op->palette_page;
    switch (op->op) {
    case 1:
        vertex_group_set_alpha(op->color[3], i, g);
        break;
    case 5:
        vertex_group_set_color(color_word(op), i, g);
        break;
    case 8:
        vertex_group_brightness(op->color[3], i, g);
        break;
    case 9:
        vertex_group_blend(c, 1.0f - c, target, i, g);
        break;
    case 10:
        vertex_group_fade(c, i, g);
        break;
    case 11:
        vertex_group_blend_palette(c, 1.0f - c, target, page, i, g);
        break;
    case 12:
        vertex_group_fade_palette(c, page, i, g);
        break;
    case 14:
        vertex_group_restore_colors(i, g);
        break;
    case 15:
        // Ops 15 and 16 share one callback word but cast it to different signatures, so the op
        // code must match the routine that was stored.
        if (op->callback)
            vertex_group_apply(reinterpret_cast<vertex_color_proc>(op->callback), i, g);
        break;
    case 16:
        if (op->callback)
            vertex_group_apply_saved(reinterpret_cast<vertex_saved_proc>(op->callback), i, g);
        break;
    default:
        break;
    }
}

static float wrap_once(float x) {
    return x >= 1.0f ? x - 1.0f : x;
}

void vertex_op_apply_group(int index, render_group *group, vertex_op *op) {
    if (!group || !op) return;
    app_record *app = app_get();
    apply_color(index, group, op);

    // The state is applied only if the vertex group can be locked; a failed lock skips this step
    // and the later ones still try their own.
    if (op->state_mode == 1) {
        if (render_group_lock_vertices(index, group, app)) {
            gfx_apply_render_state_restored(op->state, app);
            render_group_unlock_vertices(index, group, app);
        }
    }

    if (op->uv_mode == 1 || op->uv_mode == 2) {
        vertex_lock *l = render_group_lock_vertices(index, group, app);
        if (l) {
            auto *v = static_cast<host_d3d_lvertex *>(l->vertices);
            if (l->uvs)
                for (int32_t j = 0; j < locked_count(l, index, group); j++) {
                    const polygon_uv &s = l->uvs[j];
                    // Scrolling starts from the source pair each time, so a moving texture needs
                    // the caller to advance u_offset and v_value between calls.
                    if (op->uv_mode == 1) {
                        v[j].tu = s.u;
                        v[j].tv = s.v;
                    } else {
                        v[j].tu = wrap_once(s.u + op->u_offset);
                        v[j].tv = wrap_once(s.v + op->v_value);
                    }
                }
            render_group_unlock_vertices(index, group, app);
        }
    }

    // Runs after the texture coordinate step and overwrites its tv, while tu keeps what that step
    // wrote. Mirroring with v_value 1 turns a source v of 0.25 into 0.75.
    if (op->v_mode == 1 || op->v_mode == 2) {
        vertex_lock *l = render_group_lock_vertices(index, group, app);
        if (l) {
            auto *v = static_cast<host_d3d_lvertex *>(l->vertices);
            if (l->uvs)
                for (int32_t j = 0; j < locked_count(l, index, group); j++)
                    v[j].tv = op->v_mode == 1 ? l->uvs[j].v : op->v_value - l->uvs[j].v;
            render_group_unlock_vertices(index, group, app);
        }
    }

    if (op->page_mode == 1) {
        if (render_group_lock_vertices(index, group, app)) {
            render_state_set_page(op->palette_page, op->state);
            render_group_unlock_vertices(index, group, app);
        }
    }
}

void vertex_op_apply(vertex_op *op, render_group *group) {
    if (!group || !op) return;
    group->vertex_op_flag = 1;
    // A plain structure copy: state and page_table are copied as pointers, so what they point at
    // must outlive any later use of last_op.
    group->last_op = *op;
    for (int i = 0; i < group->group_count; i++)
        vertex_op_apply_group(i, group, op);
}

// ---- walkers

void render_group_for_each_vertex(vertex_walk_proc routine, render_group *group) {
    if (!routine || !group) return;
    app_record *app = app_get();
    for (int i = 0; i < group->group_count; i++) {
        vertex_lock *l = render_group_lock_vertices(i, group, app);
        // A vertex group that cannot be locked is passed over and the walk goes on. The index
        // given to the routine starts again at 0 in each vertex group.
        if (!l) continue;
        auto *v = static_cast<host_d3d_lvertex *>(l->vertices);
        for (int32_t j = 0; j < locked_count(l, i, group); j++)
            routine(j, &v[j]);
        render_group_unlock_vertices(i, group, app);
    }
}

// The effect modules that deform their models call the pair walker and the bounded
// source walker; the unbounded source walker below has no caller but the tests.
void render_group_for_each_vertex_pair(vertex_pair_proc routine, render_group *a, render_group *b) {
    if (!routine || !a || !b || a->group_count != b->group_count) return;
    app_record *app = app_get();
    for (int i = 0; i < a->group_count; i++) {
        vertex_lock *la = render_group_lock_vertices(i, a, app);
        vertex_lock *lb = render_group_lock_vertices(i, b, app);
        // The stop is only noted here so that both locks are released before the walk ends.
        bool stop = false;
        // If just one side locks, the pair is skipped, that side is unlocked below and the walk
        // continues.
        if (la && lb) {
            if (la->vertex_count == lb->vertex_count) {
                auto *va = static_cast<host_d3d_lvertex *>(la->vertices);
                auto *vb = static_cast<host_d3d_lvertex *>(lb->vertices);
                // The lock counts are equal at this point, but either device array may be shorter,
                // so the smaller bounded count limits both sides.
                int32_t n = locked_count(la, i, a);
                if (locked_count(lb, i, b) < n) n = locked_count(lb, i, b);
                // The routine gets one vertex of a but the start of b's arrays, and finds the
                // matching entry itself with the index.
                for (int32_t j = 0; j < n; j++)
                    routine(j, &va[j], lb->positions, vb);
            } else {
                stop = true;
            }
        }
        if (la) render_group_unlock_vertices(i, a, app);
        if (lb) render_group_unlock_vertices(i, b, app);
        if (stop) return;
    }
}

// The effect modules that reshape a loaded model by its source vertices call this.
void render_group_for_each_vertex_src(vertex_src_proc routine, render_group *group) {
    // INT32_MAX as the bound makes the upper check practically idle; negative source indices are
    // still skipped.
    render_group_for_each_vertex_src_within(routine, INT32_MAX, group);
}

void render_group_for_each_vertex_src_within(vertex_src_proc routine, int32_t sources,
                                             render_group *group) {
    if (!routine || !group) return;
    app_record *app = app_get();
    for (int i = 0; i < group->group_count; i++) {
        vertex_lock *l = render_group_lock_vertices(i, group, app);
        if (!l) continue;
        if (l->source_indices) {
            auto *v = static_cast<host_d3d_lvertex *>(l->vertices);
            for (int32_t j = 0; j < locked_count(l, i, group); j++) {
                const int32_t s = l->source_indices[j];
                // With 100 sources, index 99 is passed on and 100 is skipped.
                if (s < 0 || s >= sources) continue;
                routine(s, l->positions ? &l->positions[j] : nullptr, &v[j]);
            }
        }
        render_group_unlock_vertices(i, group, app);
    }
}

// Effect drawing into the renderer's instances. Sprite and cell quads are 8 model units a
// texel and are sampled one texel inside their border.
#include "battle/fx/fx_draw.h"

#include <cstring>

#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "graphics/dx_graph.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_stat.h"
#include "graphics/cycles.h"
#include "graphics/directx.h"
#include "graphics/dx_tex.h"
#include "graphics/psx.h"
#include "graphics/shp.h"
#include "polygon/rsd.h"

uint8_t *effect_cursor_cell;
int32_t effect_draw_list_slot = -1;

namespace {

// One buffer per primitive buffer of the frame; effect_draw_list_task points effect_cursor_cell at
// the current one.
uint8_t g_packet_buffers[2][EFFECT_PACKET_BUFFER_SIZE];

// State shared between the setters and draw_effect_model. It stays armed until a model draw fills
// its instance, or until one is asked for while drawing is off. v_mode has no armed flag of its
// own: 0 means unset.
struct overrides {
    int32_t offset_armed;
    float offset[3];
    int32_t depth_armed;
    uint8_t depth_mode;
    float depth;
    uint8_t v_mode;
    float v_value;
    int32_t texture_armed;
    render_state *texture;
} g_over;

// Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0. The copy avoids
// reading an integer through a float pointer.
float float_of(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The colours are doubled but alpha is not: (128, 64, 0, 255) gives 0xFFFF8000.
uint32_t argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(a) << 24 | uint32_t(fx_double_color(r)) << 16 |
           uint32_t(fx_double_color(g)) << 8 | fx_double_color(b);
}

// A batch without a render state counts as opaque.
uint8_t batch_alpha(const prim_batch *batch) {
    return batch->state ? uint8_t(batch->state->alpha) : 255;
}

int32_t first_palette_row(const prim_batch *batch) {
    if (!batch->state || !batch->state->tex || !batch->state->tex->data) return 0;
    return batch->state->tex->data->clut_y;
}

// The palette row sits above the low six bits of the word, and pages count from the texture's
// first row. With a first row of 480, word 0x7880 is row 482 and so page 2; rows before the first
// clamp to page 0.
int32_t palette_page(int32_t word, const prim_batch *batch) {
    const int32_t page = (word >> 6) - first_palette_row(batch);
    return page > 0 ? page : 0;
}

void current_world(float_matrix *out) {
    psx_matrix_to_float_transposed(psx_get_matrix(), out);
}

// One cell's quad: position and size in texels, its texel rectangle.
void cell_quad(fx_quad *q, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
               uint32_t flags) {
    // A cell at x 2 and 16 wide spans 16 to 144 model units. The batch must be set before the
    // call, since its texel scales are read below.
    const float x0 = float(x * 8), y0 = float(y * 8);
    const float x1 = float(x * 8 + w * 8), y1 = float(y * 8 + h * 8);
    const float su = q->batch->u_scale, sv = q->batch->v_scale;
    // For u 32 and width 16 this samples texels 33 to 47, which keeps neighbouring cells of the
    // texture out of the edges.
    float ua = float(u + 1) * su, ub = ua + su * float(w - 2);
    float va = float(v + 1) * sv, vb = va + sv * float(h - 2);
    // Flips swap only the texture coordinates, so a flipped cell keeps its place and its corner
    // order.
    if (flags & 1) std::swap(ua, ub);
    if (flags & 2) std::swap(va, vb);
    // The four arrays share one corner order: both y ends at x0, then both at x1. Change them
    // together.
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
    const float us[4] = {ua, ua, ub, ub}, vs[4] = {va, vb, va, vb};
    for (int i = 0; i < 4; i++) {
        q->x[i] = xs[i];
        q->y[i] = ys[i];
        q->z[i] = 0.0f;
        q->u[i] = us[i];
        q->v[i] = vs[i];
    }
    current_world(&q->world);
}

// Null without an application record; the draw routines then skip the timing.
frame_stats *stats(void) {
    app_record *app = app_get();
    return app ? app->stats : nullptr;
}

double cycles(void) {
    cycle_count c;
    cycle_count_read(&c);
    return cycle_count_to_double(&c);
}

// Called after the target accepts a quad, so refused ones add neither time nor count.
void count_setup(frame_stats *st, double started) {
    if (!st) return;
    st->sprite_cycles += int64_t(cycles() - started);
    st->sprite_instances++;
}

// The batch of a multi-page table's cell: the batch of the page the cell names, else the
// record's.
prim_batch *page_batch_of(const spt_record *table, int16_t page, prim_batch *fallback,
                          prim_batch *const *page_batches) {
    // A page that is listed but has no batch also ends at the fallback.
    if (table->page_count <= 1 || !page_batches) return fallback;
    for (int32_t i = 0; i < table->page_count && i < SPT_PAGE_MAX; i++)
        if (table->pages[i] == page && page_batches[i]) return page_batches[i];
    return fallback;
}

} // namespace

// 127 gives 254, while 128 would double to 256 and wrap to 0 in a byte, hence the cap.
uint8_t fx_double_color(uint8_t c) {
    return c >= 128 ? 255 : uint8_t(c * 2);
}

void clear_draw_overrides(void) {
    g_over = {};
}

// The four one-shot overrides: the wardens' backdrop and pit arm them.
void set_draw_override_a(uint32_t x, uint32_t y, uint32_t z) {
    g_over.offset_armed = 1;
    g_over.offset[0] = float_of(x);
    g_over.offset[1] = float_of(y);
    g_over.offset[2] = float_of(z);
}

// The mode is a plain number, but value carries the bits of a float.
void set_draw_override_b(uint32_t mode, uint32_t value) {
    g_over.depth_armed = 1;
    g_over.depth_mode = uint8_t(mode);
    g_over.depth = float_of(value);
}

// Mode 0 leaves this override off, whatever the value.
void set_draw_override_c(uint32_t mode, uint32_t value) {
    g_over.v_mode = uint8_t(mode);
    g_over.v_value = float_of(value);
}

// The object is a textured batch (a grabbed layer's picture): its render state holds the
// texture.
void set_draw_texture_override(void *object) {
    // Without an object or a state nothing is armed, and the next model keeps its own texture.
    if (!object) return;
    render_state *state = static_cast<prim_batch *>(object)->state;
    if (!state) return;
    g_over.texture_armed = 1;
    g_over.texture = state;
}

// Builds one model instance from the record, then lays the armed overrides over it. The order
// matters: a later block replaces what an earlier one chose.
void *draw_effect_model(const effect_model_draw *d, void *, int32_t, void *cursor) {
    if (!fx_drawing_on()) {
        // Dropped even though nothing is drawn, or they would land on an unrelated model once
        // drawing is back on.
        clear_draw_overrides();
        return cursor;
    }
    if (!d->model || !d->model->group) return cursor;
    render_group *group = d->model->group;
    fx_model m{};
    m.group = group;
    const uint32_t far = psx_get_far_color();
    // The comparison takes in the top byte, so black with any other top byte goes to the second
    // branch.
    if (far == 0xFF000000u) {
        vertex_op_init(10, &m.op);
    } else {
        vertex_op_init(9, &m.op);
    }
    m.op.color[0] = uint8_t(far);
    m.op.color[1] = uint8_t(far >> 8);
    m.op.color[2] = uint8_t(far >> 16);
    m.op.color[3] = uint8_t(intensity_of(d->fade));
    render_state *texture = group->states;
    // Bit 5 is masked off, so 0x21 selects the second texture just as 1 does. A group with a
    // single texture keeps its first.
    if ((d->texture_variant & ~0x20) == 1 && group->group_count > 1) {
        texture = &group->states[1];
        m.op.state_mode = 1;
    }
    // Comes after the variant choice so that an armed texture wins over it.
    if (g_over.texture_armed) {
        texture = g_over.texture;
        m.op.state_mode = 1;
    }
    if (d->uv_scroll == 0) {
        m.op.uv_mode = 1;
    } else {
        // A scroll of 0x4080 gives a U offset of 0.5 and a V value of 0.25.
        m.op.uv_mode = 2;
        m.op.u_offset = float(d->uv_scroll & 0xFF) / 256.0f;
        m.op.v_value = float(d->uv_scroll >> 8) / 256.0f;
    }
    if (d->palette != 0) {
        m.op.page_mode = 1;
        // The row is used as it stands, not counted from the texture's first row as palette_page
        // does.
        m.op.palette_page = d->palette >> 6;
    }
    if (g_over.offset_armed) {
        m.op.mesh[0] = 1;
        std::memcpy(m.op.mesh_offset, g_over.offset, sizeof g_over.offset);
    }
    if (g_over.depth_armed) {
        m.op.mesh[1] = g_over.depth_mode;
        m.op.mesh_depth = g_over.depth;
    }
    // Must follow the scroll block: both write v_value, and the override has to win.
    if (g_over.v_mode != 0) {
        m.op.v_mode = g_over.v_mode;
        m.op.v_value = g_over.v_value;
    }
    m.op.state = texture;
    current_world(&m.world);
    for (int row = 0; row < 3; row++)
        if (d->mirror & (1u << row))
            for (int k = 0; k < 3; k++)
                m.world.m[row][k] = -m.world.m[row][k];
    // The overrides are spent by this draw whether or not an instance was free.
    clear_draw_overrides();
    fx_target()->model(&m);
    return cursor;
}

// Draws one frame as a quad per cell, all under the same current matrix. Each cell picks its batch
// by page first, because its alpha, texel scale and palette base come from that batch.
void *draw_effect_sprite(const effect_sprite_draw *d, void *, int32_t, void *cursor) {
    if (!fx_drawing_on() || !d->table || !d->page_batch) return cursor;
    prim_batch *batch0 = d->page_batch;
    if (!batch0->state || !batch0->state->tex) return cursor;
    const spt_record *table = d->table;
    const int32_t count = int32_t(shp_frame_count(table->header));
    // Bit 15 is the palette flag, not part of the number: 0x8003 is frame 3 with the record's
    // palette. A number past the end shows the last frame, and an empty table gives -1 and draws
    // nothing.
    int32_t f = d->frame & 0x7FFF;
    if (f >= count) f = count - 1;
    if (f < 0) return cursor;
    const shp_frame *frame = &table->frames[f];
    const int32_t items = shp_item_count(frame);
    frame_stats *st = stats();
    for (int32_t i = 0; i < items; i++) {
        const double started = st ? cycles() : 0.0;
        const shp_item cell = shp_get_item(i, frame);
        fx_quad q{};
        q.batch = page_batch_of(table, cell.page, batch0, d->page_batches);
        if (!q.batch) continue;
        q.color = argb(d->r, d->g, d->b, batch_alpha(q.batch));
        cell_quad(&q, cell.x, cell.y, cell.width, cell.height, cell.u, cell.v, cell.flags);
        if (d->frame & 0x8000) {
            q.page = d->palette >> 6;
        } else {
            q.page = palette_page(cell.palette, q.batch);
        }
        // A refused quad is left out of the statistics, and the remaining cells are still tried.
        if (!fx_target()->quad(&q)) continue;
        count_setup(st, started);
    }
    return cursor;
}

void *draw_common_sprite(const effect_cell_draw *d, void *, int32_t, void *cursor) {
    if (!fx_drawing_on() || !d->batch) return cursor;
    frame_stats *st = stats();
    const double started = st ? cycles() : 0.0;
    fx_quad q{};
    q.batch = d->batch;
    q.color = argb(d->r, d->g, d->b, batch_alpha(q.batch));
    // A single cell has no flip flags, so 0 is passed.
    cell_quad(&q, d->x, d->y, d->width, d->height, d->u, d->v, 0);
    q.page = palette_page(d->palette, q.batch);
    if (fx_target()->quad(&q)) count_setup(st, started);
    return cursor;
}

// Only the low bit counts, so any index lands on one of the two buffers: 2 gives the first, 3 the
// second.
uint8_t *effect_packet_area(int32_t index) {
    return g_packet_buffers[index & 1];
}

// Publishes the buffer each time it runs. Once at most one task is live, it marks the recorded
// slot's words with -1, so the list does not outlast the effect's other tasks.
void effect_draw_list_task(int32_t slot) {
    effect_cursor_cell = g_packet_buffers[fx_draw_buffer_index()];
    if (effect_tasks.live <= 1 && effect_draw_list_slot >= 0) {
        effect_tasks.slot[effect_draw_list_slot].word0 = -1;
        effect_tasks.slot[effect_draw_list_slot].word1 = -1;
    }
}

int16_t start_effect_draw_list(void) {
    const int16_t slot = add_effect_task(effect_draw_list_task);
    // A failed add leaves the previously recorded slot untouched.
    if (slot >= 0) effect_draw_list_slot = slot;
    return slot;
}

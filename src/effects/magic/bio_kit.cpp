/*
 * Runs the per-frame work behind the bubble, puff and fume tasks and writes key shapes into loaded
 * models. An add function stores a point and scale in a new task's slot; on later frames the
 * spell's routine calls the matching run function, which reads that slot, draws, and moves its
 * frame count on. A module's tasks share one sprite record per role, one set of sheet meshes and
 * one matrix, so a run fills them again right before its draw. The draw cursor passes from one
 * draw to the next. Sheets are built in memory on first use.
 */
#include "effects/magic/bio_kit.h"

#include <algorithm>
#include <cstring>

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "polygon/rsd.h"

namespace {

// Refills the record on each call because the module's tasks share it, and sets the matrix before
// drawing. The handle points at the module's set pointer, so the set is looked up at draw time.
void draw_sprite_of(const bio_sprites &k, int32_t frame, int32_t grey, const psx_svector &point,
                    int32_t scale) {
    effect_sprite_draw *r = k.record;
    r->table = static_cast<spt_record *>(render_object_get_sprite(k.row, *k.handle));
    r->page_batch = render_object_get_batch(k.row, *k.handle);
    r->page_batches = nullptr;
    r->r = r->g = r->b = uint8_t(grey);
    r->frame = uint16_t(frame);
    effect_matrix_at(&point, scale, 0);
    *k.cursor = draw_effect_sprite(r, nullptr, 12, *k.cursor);
}

} // namespace

void bio_bubble_run(const bio_sprites &k, int32_t fade_frames) {
    task_slot &s = fx_running_slot();
    bio_piece_data &d = slot_data<bio_piece_data>(s);
    const int32_t t = s.word1;
    int32_t grey = 128;
    if (t >= 10) {
        // Checked before the division: a fade of 0 ends here at t 10 and never divides by zero.
        // With a fade of 10, t 15 gives grey 64 and t 19 gives 13.
        if (t - 10 >= fade_frames) {
            fx_end(s);
            return;
        }
        grey = 128 - (t - 10) * 128 / fade_frames;
    }
    draw_sprite_of(k, t % 7, grey, d.point, d.scale);
    if (fx_paused()) return;
    s.word1++;
    d.point.y = int16_t(d.point.y - d.rise);
}

void bio_puff_run(const bio_sprites &k) {
    task_slot &s = fx_running_slot();
    const bio_piece_data &d = slot_data<bio_piece_data>(s);
    draw_sprite_of(k, s.word1, 128, d.point, d.scale);
    fx_draw_advance(s, 6);
}

bio_piece_data *bio_add_piece(void (*routine)(int32_t), int32_t x, int32_t y, int32_t z,
                              int32_t scale, int32_t rise) {
    bio_piece_data *d = fx_add<bio_piece_data>(routine);
    if (d) {
        d->point = {int16_t(x), int16_t(y), int16_t(z), 0};
        d->scale = int16_t(scale);
        d->rise = int16_t(rise);
    }
    return d;
}

// ---- fume sheets

namespace {

// Each sheet's rows of squares, centred in its width; sheet 2 lacks one square of its top
// row, a notch in its edge.
struct sheet_shape {
    int32_t width, height;
    int8_t rows[10];
    int8_t notch_col; // -1 none: the square of row 0 left out
};
constexpr sheet_shape SHEET_SHAPES[BIO_SHEETS] = {
    {10, 9, {4, 6, 8, 10, 10, 10, 8, 6, 2}, -1},
    {10, 10, {4, 6, 8, 8, 10, 10, 8, 6, 4, 2}, -1},
    {10, 10, {4, 6, 8, 8, 10, 10, 8, 6, 4, 2}, 4},
    {9, 8, {5, 7, 9, 9, 9, 9, 9, 5}, -1},
};
constexpr int32_t SQUARE = 128;
// Ten squares reach 250, which still fits the 8-bit u and v.
constexpr int32_t UV_STEP = 25;
constexpr uint8_t SHEET_GREY = 128;

bool has_square(const sheet_shape &s, int32_t row, int32_t col) {
    // Squares outside the grid count as absent, so build_sheet can probe past the edges.
    if (row < 0 || row >= s.height || col < 0 || col >= s.width) return false;
    if (row == 0 && col == s.notch_col) return false;
    const int32_t w = s.rows[row], first = (s.width - w) / 2;
    return col >= first && col < first + w;
}

// Builds sheet k into bytes (at most BIO_SHEET_BYTES); its size.
size_t build_sheet(int32_t k, uint8_t *bytes) {
    const sheet_shape &s = SHEET_SHAPES[k];
    int16_t index[11][11];
    int32_t count = 0;
    for (int32_t r = 0; r <= s.height; r++)
        for (int32_t c = 0; c <= s.width; c++) {
            // A corner exists if one of the four squares round it does. Neighbouring squares share
            // its vertex, so the sway cannot tear them apart.
            const bool used = has_square(s, r, c) || has_square(s, r - 1, c) ||
                              has_square(s, r, c - 1) || has_square(s, r - 1, c - 1);
            index[r][c] = int16_t(used ? count++ : -1);
        }
    uint8_t *p = bytes;
    auto put16 = [&p](int32_t v) {
        put_le16(p, uint16_t(v));
        p += 2;
    };
    // A vertex is four 16-bit values, 8 bytes, and the quads name vertices by byte offset, 8 times
    // the index. Sheet 1, the largest, takes 4 + 87 * 8 + 8 + 66 * 20 + 8 = 2036 of the 2048
    // bytes.
    put_le32(p, uint32_t(8 * count));
    p += 4;
    for (int32_t r = 0; r <= s.height; r++)
        for (int32_t c = 0; c <= s.width; c++)
            if (index[r][c] >= 0) {
                // Centres the sheet on its origin: width 10 spans -640 to 640.
                put16(c * SQUARE - s.width * SQUARE / 2);
                put16(r * SQUARE - s.height * SQUARE / 2);
                put16(0), put16(0);
            }
    put16(0), put16(BIO_SHEET_PAGES[k]);
    int32_t quads = 0;
    for (int32_t r = 0; r < s.height; r++)
        for (int32_t c = 0; c < s.width; c++)
            quads += has_square(s, r, c);
    put16(quads), put16(0);
    // u in the low byte, v in the high: row 1, column 2 packs to 50 + 6400 = 6450.
    auto uv = [](int32_t r, int32_t c) { return c * UV_STEP | (r * UV_STEP) << 8; };
    for (int32_t r = 0; r < s.height; r++)
        for (int32_t c = 0; c < s.width; c++) {
            if (!has_square(s, r, c)) continue;
            // a, b along the upper edge, c under a, d under b.
            put16(8 * index[r][c]), put16(8 * index[r][c + 1]);
            put16(8 * index[r + 1][c]), put16(8 * index[r + 1][c + 1]);
            put16(uv(r, c)), put16(0), put16(uv(r, c + 1)), put16(uv(r + 1, c));
            put16(uv(r + 1, c + 1)), put16(SHEET_GREY);
        }
    put16(0), put16(0), put16(0), put16(0);
    return size_t(p - bytes);
}

void build_sheets(bio_sheet_set *set) {
    for (int32_t k = 0; k < BIO_SHEETS; k++) {
        const size_t n = build_sheet(k, set->rest_bytes[k]);
        std::memcpy(set->work_bytes[k], set->rest_bytes[k], n);
        // Each mesh opens on its own bytes, so writes to work leave rest alone. If one fails both
        // are emptied, and built is still set, so there is no second try.
        if (!mesh_blob_open(set->rest_bytes[k], n, "BIO SHEET", &set->rest[k]) ||
            !mesh_blob_open(set->work_bytes[k], n, "BIO SHEET", &set->work[k]))
            set->rest[k] = set->work[k] = {};
    }
    set->built = 1;
}

} // namespace

mesh_blob *bio_sheet_work(bio_sheet_set *set, int32_t k) {
    if (k < 0 || k >= BIO_SHEETS) return nullptr;
    if (!set->built) build_sheets(set);
    return &set->work[k];
}

const mesh_blob *bio_sheet_rest(bio_sheet_set *set, int32_t k) {
    if (k < 0 || k >= BIO_SHEETS) return nullptr;
    if (!set->built) build_sheets(set);
    return &set->rest[k];
}

void bio_fume_run(const bio_fume_form &form, void **cursor) {
    task_slot &s = fx_running_slot();
    const bio_fume_data &d = slot_data<bio_fume_data>(s);
    const int32_t k = s.word0, t = s.word1;
    mesh_blob *work = bio_sheet_work(form.sheets, k);
    const mesh_blob *rest = bio_sheet_rest(form.sheets, k);
    // Sheets run three frames apart in phase, and the two rates differ: width cycles in about 15
    // frames, height in about 10.
    const int32_t a = (t + 3 * k) * 273, b = (t + 3 * k) * 409;
    int32_t sx = form.base + (psx_rsin(a) * form.depth >> 12);
    int32_t sy = form.base + (psx_rsin(b) * form.depth >> 12);
    const int32_t last = form.shrink_from + form.shrink_frames;
    if (t >= last || !work) {
        fx_end(s);
        return;
    }
    // Grows in from 0 at t 0 to 4/5 at t 4; the shrink starts at full size and its last frame is
    // 1/shrink_frames.
    if (t < 5) {
        sx = sx * t / 5;
        sy = sy * t / 5;
    } else if (t >= form.shrink_from) {
        sx = sx * (last - t) / form.shrink_frames;
        sy = sy * (last - t) / form.shrink_frames;
    }
    if (form.scaled) {
        sx = std::min(sx * d.scale >> 12, 32767);
        sy = std::min(sy * d.scale >> 12, 32767);
    }
    const int32_t n = mesh_vertex_count(work);
    for (int32_t i = 0; i < n; i++) {
        psx_svector v;
        if (!mesh_get_vertex(rest, i, &v)) break;
        // Starts from the rest vertex each time; swaying the work vertex itself would add up frame
        // after frame. The shift is at most 50 units, in x only.
        v.x = int16_t(v.x + (psx_rsin(500 * i + 300 * t) * 50 >> 12));
        mesh_set_vertex(work, i, &v);
    }
    psx_matrix &m = form.sheets->matrix;
    m = {};
    m.m[0][0] = int16_t(sx);
    m.m[1][1] = int16_t(sy);
    m.m[2][2] = 4096;
    effect_matrix_into(&d.point, 0, &m);
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    mesh_draw &record = form.sheets->record;
    record = {work, MESH_SEMI, 0, 128, 0x20, 0};
    psx_update_transform();
    // Rows 0 and 1 hold the puff or orb and the bubble, so sheet k takes 2k + 2 and 2k + 3: sheet
    // 3 uses 8 and 9.
    psx_bind_texture(11, 4, render_object_get_batch(2 * k + 2, *form.handle));
    psx_bind_texture(11, 1, render_object_get_batch(2 * k + 3, *form.handle));
    *cursor = draw_effect_mesh(&record, nullptr, 12, *cursor);
    if (fx_paused()) return;
    s.word1++;
}

bio_fume_data *bio_add_fume(void (*routine)(int32_t), int32_t k, const psx_svector &point,
                            int32_t scale) {
    task_slot *s = fx_add_task(routine);
    if (!s) return nullptr;
    s->word0 = int16_t(k);
    bio_fume_data &d = slot_data<bio_fume_data>(*s);
    d.point = point;
    d.scale = int16_t(scale);
    return &d;
}

// ---- key shapes

void bio_patch_model(rsd_resource *model, int32_t count, vertex_src_proc patch) {
    // The third and fourth spells patch right after loading, so a missing model has to pass
    // quietly.
    if (!model || !model->group) return;
    render_group_for_each_vertex_src_within(patch, count, model->group);
}

void bio_put_vertex(const psx_svector &from, host_d3d_lvertex *vertex) {
    // Position only; the vertex's other fields keep what they held.
    vertex->x = float(from.x);
    vertex->y = float(from.y);
    vertex->z = float(from.z);
}

/*
 * Reads models made of parts, draws them, and breaks them into separate pieces. poly_model_read
 * locates the parts inside the file's bytes and read_part checks them; the resulting poly_part
 * records borrow those bytes, which poly_model_load hands to the model to free. Drawing and
 * capturing run the same effect_prim_walk over a part, with a context struct that carries the
 * running polygon index, so the order in which poly_capture_part stores pieces is the order
 * draw_poly_part looks them up. The prim_model functions handle a simpler layout with triangles
 * alone, which draw_shattered_model throws apart one triangle at a time.
 */
#include "effects/frame/poly_parts.h"

#include <cstring>

#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_target.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "file/file.h"
#include "graphics/psxgraph.h"
#include "mem/mem.h"

namespace {

constexpr size_t PART_ENTRY_SIZE = 8;

// The part's bytes checked whole; 0 when the part is left out.
int32_t read_part(const uint8_t *data, size_t size, poly_part *out) {
    effect_prim_list list{};
    if (!effect_prim_walk(data, size, &list, nullptr, nullptr)) return 0;
    // Bytes used: the vertex byte count, the vertices, and per group a 4-byte header and its
    // entries. A part of 3 vertices with four empty groups takes 4 + 24 + 16 = 44.
    size_t used = 4 + list.vertex_bytes;
    int32_t polygons = 0;
    for (int32_t g = 0; g < 4; g++) {
        if (list.counts[g] < 0) return 0;
        used += 4 + size_t(list.counts[g]) * size_t(EFFECT_PRIM_ENTRY_SIZE[g]);
        polygons += list.counts[g];
    }
    *out = {data, used, int32_t(list.vertex_bytes / 8), {}, list.group_words[0], polygons};
    std::memcpy(out->counts, list.counts, sizeof out->counts);
    return 1;
}

// The group fields stay zero, so the result serves vertex lookups and not a walk.
effect_prim_list list_of(const poly_part *part) {
    effect_prim_list l{};
    // The block starts after the part's byte count; read_part checked it fits.
    l.vertices = part->data + 4;
    l.vertex_bytes = size_t(part->vertex_count) * 8;
    return l;
}

// The file being read (poly_model_load names it), or a stand-in for bytes read directly.
const char *model_name(void) {
    const char *name = debug_data_file_read();
    return name ? name : "(bytes)";
}

int32_t refuse(const char *why) {
    debug_printf("ERROR: BOSS MODEL %s: %s, NOT READ \n", model_name(), why);
    return 0;
}

} // namespace

// The file opens with a count of sections and their offsets; the first offset leads to the model.
// There a signed part count precedes a table of 8-byte entries whose offsets run from the start of
// the model section, not of the file.
int32_t poly_model_read(const uint8_t *data, size_t size, poly_model *out) {
    *out = {};
    byte_reader r(data, size);
    const uint32_t sections = r.u32();
    if (!r.ok() || sections == 0) return refuse("NO SECTION TABLE");
    // Dividing the bytes left avoids the overflow that sections * 4 could reach in 32 bits.
    if (sections > r.left() / 4) return refuse("SECTION TABLE OUTSIDE THE FILE");
    const uint32_t model_at = r.u32();
    // The first test keeps the subtraction from wrapping; the 4 bytes are the part count.
    if (model_at > size || size - model_at < 4) return refuse("MODEL SECTION OUTSIDE THE FILE");
    byte_reader section(data + model_at, size - model_at);
    const int32_t m = section.i32();
    if (m < 0) return refuse("NEGATIVE PART COUNT");
    // Count 0 means a single part described by entry 0. Otherwise entry 0 is passed over and part
    // i uses entry i + 1, so count 3 needs four entries.
    const size_t entries = m == 0 ? 1 : size_t(m) + 1;
    if (entries > section.left() / PART_ENTRY_SIZE) return refuse("PART TABLE OUTSIDE THE FILE");
    const int32_t count = m == 0 ? 1 : m;
    auto *parts =
        static_cast<poly_part *>(mem_calloc(count, int32_t(sizeof(poly_part)), __FILE__, __LINE__));
    if (!parts) return 0;
    for (int32_t i = 0; i < count; i++) {
        const size_t entry = m == 0 ? 0 : size_t(i) + 1;
        const uint32_t at = le32(section.data + 4 + entry * PART_ENTRY_SIZE + 4);
        if (at == 0) continue;
        // A damaged part is emptied but keeps its place, so the indices of the others do not
        // shift.
        if (at >= section.size || !read_part(section.data + at, section.size - at, &parts[i])) {
            debug_printf("ERROR: BOSS MODEL %s: PART %d OUTSIDE THE FILE, LEFT OUT \n",
                         model_name(), i);
            parts[i] = {};
        }
    }
    // The parts point into data, which still belongs to the caller here; it must stay in memory as
    // long as the model is used.
    out->file = nullptr;
    out->file_size = int32_t(size);
    out->parts = parts;
    out->count = count;
    return 1;
}

int32_t poly_model_load(const char *path, poly_model *out) {
    *out = {};
    if (!path) return 0;
    // A boss whose model does not read dies without its pieces: a missing or damaged file
    // is told once, for the person too.
    data_file_reading reading(path);
    int32_t size = 0;
    auto *file = static_cast<uint8_t *>(file_load(&size, path));
    if (!file) return 0;
    if (size < 0 || !poly_model_read(file, size_t(size), out)) {
        mem_free(file, __FILE__, __LINE__);
        *out = {};
        return 0;
    }
    out->file = file;
    return 1;
}

void poly_model_free(poly_model *model) {
    if (!model) return;
    mem_free(model->parts, __FILE__, __LINE__);
    mem_free(model->file, __FILE__, __LINE__);
    *model = {};
}

const poly_part *poly_model_part(const poly_model *model, int32_t i) {
    if (!model || !model->parts || i < 0 || i >= model->count) return nullptr;
    return model->parts[i].data ? &model->parts[i] : nullptr;
}

int32_t poly_part_open(const uint8_t *data, size_t size, const char *name, poly_part *out) {
    *out = {};
    if (data && read_part(data, size, out)) return 1;
    debug_printf("ERROR: MESH %s REFUSED: NOT A WHOLE PART \n", name ? name : "?");
    *out = {};
    return 0;
}

int32_t poly_part_vertex(const poly_part *part, int16_t offset, psx_svector *out) {
    if (!part || !part->data) return 0;
    const effect_prim_list l = list_of(part);
    return effect_prim_vertex(&l, offset, out);
}

// Moves the part's vertices through the current matrix, which the caller sets first. Vertex i
// lands in out[i], the place corners looks for reference 8 * i when this array is its source.
int32_t poly_part_transform(const poly_part *part, psx_svector *out, int32_t max,
                            int32_t cut_ground) {
    if (!part || !part->data || max <= 0) return 0;
    int32_t n = part->vertex_count;
    if (n > max) {
        debug_printf("BOSS MODEL: PART OF %d VERTICES, ONLY %d DRAWN \n", n, max);
        n = max;
    }
    for (int32_t i = 0; i < n; i++) {
        psx_svector v{};
        poly_part_vertex(part, int16_t(i * 8), &v);
        psx_vector t{};
        int32_t flag = 0;
        psx_rot_trans(&v, &t, &flag);
        // With cut_ground a y of 35 becomes 0 while -120 stays, so nothing reaches past height 0
        // on the positive side.
        out[i] = {int16_t(t.x), int16_t(cut_ground && t.y >= 0 ? 0 : t.y), int16_t(t.z), 0};
    }
    return n;
}

namespace {

struct capture_pass {
    const poly_part *part;
    poly_piece *pieces;
    int32_t next, max;
    int32_t dropped;
};

void capture_entry(const effect_prim_entry *e, void *context) {
    capture_pass &c = *static_cast<capture_pass *>(context);
    if (c.next >= c.max) {
        c.dropped++;
        return;
    }
    // Centre and offsets are set here; the piece's fade, which corners reads later, is left for
    // the caller.
    poly_piece &p = c.pieces[c.next++];
    psx_vector v[4]{};
    for (int32_t i = 0; i < e->vertex_count; i++) {
        psx_svector s{};
        poly_part_vertex(c.part, e->refs[i], &s);
        int32_t flag = 0;
        psx_rot_trans(&s, &v[i], &flag);
    }
    const int32_t n = e->vertex_count;
    int32_t sum[3] = {0, 0, 0};
    for (int32_t i = 0; i < n; i++) {
        sum[0] += v[i].x;
        sum[1] += v[i].y;
        sum[2] += v[i].z;
    }
    // The mean is cut to a whole number: x of 10, 20 and 33 give 21. The offsets are taken from
    // that rounded value (-11, -1, 12), so centre plus offset restores the transformed vertices
    // exactly.
    p.centre = {int16_t(sum[0] / n), int16_t(sum[1] / n), int16_t(sum[2] / n), 0};
    for (int32_t i = 0; i < 4; i++)
        p.offsets[i] = i < n
                           ? psx_svector{int16_t(v[i].x - p.centre.x), int16_t(v[i].y - p.centre.y),
                                         int16_t(v[i].z - p.centre.z), 0}
                           : psx_svector{0, 0, 0, 0};
}

} // namespace

// max bounds the whole array, not this part. With first 40, max 50 and 12 polygons, ten are
// stored, two dropped and 50 returned; the result serves as first for the next part.
int32_t poly_capture_part(const poly_part *part, poly_piece *pieces, int32_t first, int32_t max) {
    if (!part || !part->data || !pieces) return first;
    capture_pass c{part, pieces, first, max, 0};
    effect_prim_walk(part->data, part->size, nullptr, capture_entry, &c);
    if (c.dropped)
        debug_printf("BOSS MODEL: MORE THAN %d POLYGONS, %d LEFT OUT \n", max, c.dropped);
    return c.next;
}

namespace {

struct draw_pass {
    const poly_part *part;
    const poly_part_style *style;
    const poly_vertex_source *source;
    int32_t index; // polygons gone through
    uint8_t *buffer;
};

// Takes the corners from the captured pieces if given, else from a transformed array, else from
// the part itself. Pieces bring their own fade in place of the style's. 0 means the polygon cannot
// be placed and is left out.
int32_t corners(const draw_pass &d, const effect_prim_entry *e, psx_svector *v, int32_t *fade) {
    const poly_vertex_source *s = d.source;
    *fade = d.style->fade;
    if (s && s->pieces) {
        const int32_t k = s->first_piece + d.index;
        if (k < 0 || k >= s->piece_count) return 0;
        const poly_piece &p = s->pieces[k];
        for (int32_t i = 0; i < e->vertex_count; i++)
            v[i] = {int16_t(p.centre.x + p.offsets[i].x), int16_t(p.centre.y + p.offsets[i].y),
                    int16_t(p.centre.z + p.offsets[i].z), 0};
        *fade = p.fade;
        return 1;
    }
    for (int32_t i = 0; i < e->vertex_count; i++) {
        if (s && s->array) {
            const int16_t r = e->refs[i];
            if (r < 0 || r % 8 != 0 || r / 8 >= s->array_count) return 0;
            v[i] = s->array[r / 8];
        } else if (!poly_part_vertex(d.part, e->refs[i], &v[i])) {
            return 0;
        }
    }
    return 1;
}

uint16_t uv_of(const poly_part_style *s, uint32_t word) {
    uint32_t u = word & 0xFF, v = (word >> 8) & 0xFF;
    // Flipping comes before the shift, since 254 is in unshifted texels: v 54 becomes 200, then
    // 100 with uv_shift 1.
    if (s->flip_v) v = (254 - v) & 0xFF;
    u >>= s->uv_shift;
    v >>= s->uv_shift;
    return uint16_t(u | v << 8);
}

void put_colour(uint8_t *at, const uint8_t *rgb, uint8_t code) {
    at[0] = rgb[0];
    at[1] = rgb[1];
    at[2] = rgb[2];
    at[3] = code;
}

void draw_entry(const effect_prim_entry *e, void *context) {
    draw_pass &d = *static_cast<draw_pass *>(context);
    psx_svector v[4]{};
    int32_t fade = 0;
    const int32_t whole = corners(d, e, v, &fade);
    // Counted before the polygon can be left out; otherwise the later ones would pick up the wrong
    // pieces.
    d.index++;
    if (!whole) return;
    const bool quad = e->vertex_count == 4;
    int32_t screen = 0, flag = 0;
    if (quad)
        psx_rot_trans_pers4(&v[0], &v[1], &v[2], &v[3], &screen, &flag);
    else
        psx_rot_trans_pers3(&v[0], &v[1], &v[2], &screen, &flag);
    if (flag & 0x60000) return;
    const poly_part_style *s = d.style;
    const bool cue = (s->flags & POLY_DRAW_CUE) && fade != 0;
    const uint8_t semi = (s->flags & POLY_DRAW_SEMI) ? 0x02 : 0x00;
    uint8_t *p = d.buffer;
    std::memset(p, 0, 40);
    if (e->group < 2) {
        const uint8_t grey = s->grey < 0 ? e->shade : uint8_t(s->grey);
        uint8_t rgb[3] = {grey, grey, grey};
        if (cue) {
            uint8_t out[3];
            psx_depth_cue(rgb, fade, out);
            std::memcpy(rgb, out, 3);
        }
        // The top byte of the first word is the length in words that follow: 9 for a 40-byte quad,
        // 7 for a 32-byte triangle.
        put_le32(p, quad ? 0x09000000 : 0x07000000);
        put_colour(p + 4, rgb, uint8_t((quad ? 0x2C : 0x24) | semi));
        put_le16(p + 12, uv_of(s, e->words[0]));
        put_le16(p + 14, uint16_t(e->words[0] >> 16));
        put_le16(p + 20, uv_of(s, e->words[1]));
        put_le16(p + 22, uint16_t((d.part->page & 0x19F) | s->page_bits));
        put_le16(p + 28, uv_of(s, e->words[2]));
        if (quad) put_le16(p + 36, uv_of(s, e->words[3]));
    } else {
        uint8_t rgb[4][3];
        for (int32_t i = 0; i < e->vertex_count; i++) {
            rgb[i][0] = uint8_t(e->words[i]);
            rgb[i][1] = uint8_t(e->words[i] >> 8);
            rgb[i][2] = uint8_t(e->words[i] >> 16);
        }
        if (cue) {
            uint8_t out[4][3];
            psx_depth_cue3(rgb[0], rgb[1], rgb[2], fade, out[0], out[1], out[2]);
            if (quad) psx_depth_cue(rgb[3], fade, out[3]);
            std::memcpy(rgb, out, sizeof rgb);
        }
        // The stored code byte stands unless cued; one of another kind would draw the
        // packet as something it is not, so the gouraud kind is kept.
        const uint8_t kind = quad ? 0x38 : 0x30;
        const uint8_t stored = uint8_t(e->words[0] >> 24);
        // An uncued triangle stored as 0x32 keeps 0x32 whatever the style's semi flag says; one
        // stored as 0x24, or any cued one, becomes 0x30 plus the semi bit.
        const uint8_t code = !cue && (stored & 0xFC) == kind ? stored : uint8_t(kind | semi);
        put_le32(p, quad ? 0x08000000 : 0x06000000);
        for (int32_t i = 0; i < e->vertex_count; i++)
            put_colour(p + 4 + 8 * i, rgb[i], i == 0 ? code : uint8_t(e->words[i] >> 24));
    }
    fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
}

} // namespace

int32_t draw_poly_part(const poly_part *part, const poly_part_style *style,
                       const poly_vertex_source *source) {
    if (!part || !part->data || !style) return 0;
    draw_pass d{part, style, source, 0, psx_get_prim_buffer()};
    effect_prim_walk(part->data, part->size, nullptr, draw_entry, &d);
    // Counts the polygons walked, including those left out, so adding it to first_piece gives the
    // next part's start.
    return d.index;
}

namespace {

constexpr size_t TEXTURED_SIZE = 16, GOURAUD_SIZE = 20;

} // namespace

// Reads the vertex block, the textured triangles and the gouraud triangles; the header between
// them is passed over unread. With 40 bytes of vertices, 2 textured and 1 gouraud triangle the
// size is 4 + 40 + 4 + 32 + 4 + 4 + 20 = 108.
int32_t prim_model_parse(const uint8_t *data, size_t size, prim_model_view *out) {
    *out = {};
    byte_reader r(data, size);
    const int32_t vertex_bytes = r.i32();
    if (!r.ok() || vertex_bytes < 0) return 0;
    prim_model_view v{};
    v.vertices = r.span(size_t(vertex_bytes));
    v.vertex_bytes = size_t(vertex_bytes);
    v.textured = r.i16();
    v.page = r.u16();
    if (!r.ok() || v.textured < 0) return 0;
    v.triangles = r.span(size_t(v.textured) * TEXTURED_SIZE);
    r.skip(4);
    v.gouraud = r.i16();
    r.skip(2);
    if (!r.ok() || v.gouraud < 0) return 0;
    v.gouraud_triangles = r.span(size_t(v.gouraud) * GOURAUD_SIZE);
    if (!r.ok()) return 0;
    v.size = r.pos;
    *out = v;
    return 1;
}

size_t prim_model_size(const uint8_t *data, size_t capacity) {
    prim_model_view v{};
    return prim_model_parse(data, capacity, &v) ? v.size : 0;
}

// For the modules that carry primitive models of their own (the gaze, avalanche and
// crystal attacks).
size_t prim_model_restore(uint8_t *working, size_t working_size, const uint8_t *pristine,
                          size_t pristine_size) {
    // The length comes from the untouched copy, since the working one may have been reshaped. If
    // it does not parse or does not fit, nothing is written.
    const size_t n = prim_model_size(pristine, pristine_size);
    if (n == 0 || n > working_size) return 0;
    std::memcpy(working, pristine, n);
    return n;
}

namespace {

// ok is cleared on a bad offset and not set again, so the caller can fetch three vertices and test
// it once.
psx_svector model_vertex(const prim_model_view &m, int16_t offset, int32_t *ok) {
    if (offset < 0 || offset % 8 != 0 || size_t(offset) + 8 > m.vertex_bytes) {
        *ok = 0;
        return {0, 0, 0, 0};
    }
    const uint8_t *p = m.vertices + offset;
    return {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), 0};
}

// One triangle about its own centre: F turns it, the offset moves it, M places it.
int32_t place_triangle(const prim_model_view &m, const uint8_t *rec, const psx_svector &offset,
                       const psx_matrix *mm, const psx_matrix *f) {
    int32_t ok = 1;
    psx_svector v[3];
    for (int32_t i = 0; i < 3; i++)
        v[i] = model_vertex(m, int16_t(le16(rec + 2 * i)), &ok);
    if (!ok) return 0;
    const int32_t c[3] = {(v[0].x + v[1].x + v[2].x) / 3, (v[0].y + v[1].y + v[2].y) / 3,
                          (v[0].z + v[1].z + v[2].z) / 3};
    psx_svector local[3];
    for (int32_t i = 0; i < 3; i++)
        local[i] = {int16_t(v[i].x - c[0]), int16_t(v[i].y - c[1]), int16_t(v[i].z - c[2]), 0};
    // Adding the centre back puts the turned triangle where it was. With x of 0, 30 and 63 the
    // centre is 31 and the corners -31, -1 and 32; an offset of 100 moves the centre to 131.
    psx_matrix tri = *f;
    tri.t[0] = c[0] + offset.x;
    tri.t[1] = c[1] + offset.y;
    tri.t[2] = c[2] + offset.z;
    psx_matrix cur{};
    psx_comp_matrix(mm, &tri, &cur);
    // This replaces the current matrix for this triangle, so after the draw the caller has to set
    // its own again.
    psx_set_rot_matrix(&cur);
    psx_set_trans_matrix(&cur);
    psx_update_transform();
    psx_gte_set_vertices3(&local[0], &local[1], &local[2]);
    psx_gte_project_vertices3();
    int32_t depth = 0;
    psx_gte_store_otz_avg(&depth);
    return 1;
}

} // namespace

// For the same modules.
int32_t draw_shattered_model(const prim_shatter_draw *record, const psx_svector *offsets,
                             int32_t offset_count, const psx_matrix *m, const psx_matrix *f) {
    prim_model_view v{};
    if (!record || !m || !f || !prim_model_parse(record->model, record->size, &v)) return 0;
    const uint8_t semi = (record->flags & PRIM_SHATTER_SEMI) ? 0x02 : 0x00;
    uint8_t *p = psx_get_prim_buffer();
    int32_t k = 0, drawn = 0;
    auto offset_of = [&](int32_t i) {
        return offsets && i < offset_count ? offsets[i] : psx_svector{0, 0, 0, 0};
    };
    // k runs on through both loops and past skipped triangles: with 10 textured ones the first
    // gouraud triangle uses offset 10.
    for (int32_t t = 0; t < v.textured; t++, k++) {
        const uint8_t *rec = v.triangles + size_t(t) * TEXTURED_SIZE;
        if (!place_triangle(v, rec, offset_of(k), m, f)) continue;
        const uint8_t g =
            (record->flags & PRIM_SHATTER_OWN_LEVEL) ? rec[6] : uint8_t(record->intensity);
        const uint8_t rgb[3] = {g, g, g};
        std::memset(p, 0, 32);
        put_le32(p, 0x07000000);
        put_colour(p + 4, rgb, uint8_t(0x24 | semi));
        put_le16(p + 12, le16(rec + 8));
        put_le16(p + 14, le16(rec + 10));
        put_le16(p + 20, le16(rec + 12));
        put_le16(p + 22, uint16_t((v.page & 0x19F) | record->semi_bits));
        put_le16(p + 28, le16(rec + 14));
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
        drawn++;
    }
    for (int32_t t = 0; t < v.gouraud; t++, k++) {
        const uint8_t *rec = v.gouraud_triangles + size_t(t) * GOURAUD_SIZE;
        if (!place_triangle(v, rec, offset_of(k), m, f)) continue;
        uint8_t out[3][3];
        // Intensity is the cue factor here, with no test for 0, whereas textured triangles without
        // their own level take it as their grey.
        psx_depth_cue3(rec + 8, rec + 12, rec + 16, record->intensity, out[0], out[1], out[2]);
        std::memset(p, 0, 28);
        put_le32(p, 0x06000000);
        for (int32_t i = 0; i < 3; i++)
            put_colour(p + 4 + 8 * i, out[i], i == 0 ? uint8_t(0x30 | semi) : 0);
        fx_draw_prim(reinterpret_cast<const psx_prim_packet *>(p));
        drawn++;
    }
    return drawn;
}

/*
 * Decodes effect primitive lists, turns their polygons into console packets, and forwards model
 * and hit-joint requests to hooks the scene fills. Drawing walks a list twice with the same
 * reader: once to collect the vertex block and group words, then again to hand each entry to
 * draw_entry, which checks, transforms, culls and draws it. The walk stops at the first piece that
 * is cut short, after the entries before it have been handled. While a hook is null, its request
 * yields null, nothing or 0.
 */
#include "battle/fx/fx_prims.h"

#include <cstring>

#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "bytes/bytes.h"
#include "graphics/psxgraph.h"

fx_model_loader effect_model_loader;

namespace {

// The model last returned by the loader. It is passed back as the previous one on the next load,
// so a pointer from an earlier load_effect_model call must not be kept across another.
battle_model *g_last_model;

// Depth cue toward the far colour by the record's shade.
void cue(uint8_t *rgb, int32_t shade) {
    if (shade == 0) return;
    uint8_t out[3];
    // The shift takes a 0-255 shade to a 4.12 amount: 128 becomes 2048, halfway to the far colour.
    psx_depth_cue(rgb, shade << 4, out);
    std::memcpy(rgb, out, 3);
}

struct packet_out {
    uint8_t *base;
    size_t used = 0;
    uint8_t *put(size_t n) {
        // Wrapping overwrites the earliest packets, which have been drawn by then. A single packet
        // must be no larger than the buffer, since n is not compared with it alone.
        if (used + n > size_t(PSX_PRIM_BUFFER_SIZE)) used = 0; // the buffer is reused
        uint8_t *p = base + used;
        // Fields the caller does not fill read as 0, even when the space held an older packet.
        std::memset(p, 0, n);
        used += n;
        return p;
    }
};

void put_colour_code(uint8_t *at, const uint8_t *rgb, uint8_t code) {
    at[0] = rgb[0];
    at[1] = rgb[1];
    at[2] = rgb[2];
    at[3] = code;
}

} // namespace

int32_t effect_prim_walk(const uint8_t *data, size_t size, effect_prim_list *list,
                         effect_prim_visit visit, void *context) {
    effect_prim_list l{};
    byte_reader r(data, size);
    const uint32_t vertex_bytes = r.u32();
    byte_reader block = r.sub(vertex_bytes);
    l.vertices = block.data;
    l.vertex_bytes = block.ok() ? block.size : 0;
    // list is refreshed before each check, so after a failure the caller still holds what was read
    // up to that point.
    if (list) *list = l;
    if (!r.ok()) return 0;
    for (int32_t g = 0; g < EFFECT_PRIM_GROUPS; g++) {
        l.counts[g] = r.i16();
        l.group_words[g] = r.u16();
        if (list) *list = l;
        if (!r.ok()) return 0;
        const int32_t n = g == 1 || g == 3 ? 4 : 3;
        // A zero or negative count gives no entries, and the walk goes on to the next group.
        for (int16_t e = 0; e < l.counts[g]; e++) {
            byte_reader entry = r.sub(size_t(EFFECT_PRIM_ENTRY_SIZE[g]));
            if (!entry.ok()) return 0;
            effect_prim_entry out{};
            out.group = g;
            out.vertex_count = n;
            for (int i = 0; i < n; i++)
                out.refs[i] = entry.i16_at(size_t(2 * i));
            if (g == 0) {
                out.shade = entry.u8_at(6);
                out.words[0] = entry.u32_at(8);
                out.words[1] = entry.u16_at(12);
                out.words[2] = entry.u16_at(14);
            } else if (g == 1) {
                out.words[0] = entry.u32_at(8);
                out.words[1] = entry.u16_at(12);
                out.words[2] = entry.u16_at(14);
                out.words[3] = entry.u16_at(16);
                // In a quad the fourth reference takes bytes 6 and 7, so the shade sits at the
                // end, in the low byte of its 16-bit field.
                out.shade = entry.u8_at(18);
            } else {
                for (int i = 0; i < n; i++)
                    out.words[i] = entry.u32_at(size_t(8 + 4 * i));
            }
            if (visit) visit(&out, context);
        }
    }
    return 1;
}

int32_t effect_prim_vertex(const effect_prim_list *list, int16_t offset, psx_svector *out) {
    // The sign test is needed: -8 as a size_t plus 8 wraps to 0 and would pass the other two
    // tests. With 24 vertex bytes the accepted offsets are 0, 8 and 16.
    if (offset < 0 || size_t(offset) % 8 != 0 || size_t(offset) + 8 > list->vertex_bytes) return 0;
    const uint8_t *p = list->vertices + offset;
    *out = {int16_t(le16(p)), int16_t(le16(p + 2)), int16_t(le16(p + 4)), 0};
    return 1;
}

namespace {

struct draw_pass {
    const effect_prim_draw *d;
    effect_prim_list list;
    packet_out out;
    // Counts the group 1 quads met so far, which is the index of the next offset vector.
    size_t next_offset = 0;
};

void draw_entry(const effect_prim_entry *e, void *context) {
    draw_pass &pass = *static_cast<draw_pass *>(context);
    const effect_prim_draw *d = pass.d;
    const int g = e->group;
    const bool quad = e->vertex_count == 4;
    psx_svector v[4];
    bool inside = true;
    for (int i = 0; i < e->vertex_count; i++)
        inside &= effect_prim_vertex(&pass.list, e->refs[i], &v[i]) != 0;
    if (g == 1) {
        const psx_svector o = d->offsets && pass.next_offset < d->offset_count
                                  ? d->offsets[pass.next_offset]
                                  : psx_svector{0, 0, 0, 0};
        // Advanced before the vertex check below, so a quad that is skipped still uses up its
        // vector and later quads keep theirs. Quads beyond offset_count are not moved.
        pass.next_offset++;
        for (psx_svector &p : v) {
            p.x = int16_t(p.x + o.x);
            p.y = int16_t(p.y + o.y);
            p.z = int16_t(p.z + o.z);
        }
    }
    if (!inside) return;
    int32_t screen = 0, flag = 0;
    if (quad)
        psx_rot_trans_pers4(&v[0], &v[1], &v[2], &v[3], &screen, &flag);
    else
        psx_rot_trans_pers3(&v[0], &v[1], &v[2], &screen, &flag);
    // Either bit drops the whole primitive, before it takes any buffer space.
    if (flag & 0x60000) return;
    if (!(d->flags & EFFECT_PRIM_NO_CULL)) {
        // The co-processor's face value decides (positive for the first group, not negative
        // for the others); the layer reports every face as facing.
        int32_t facing = 0;
        psx_gte_store_nclip(&facing);
        if (g == 0 ? facing <= 0 : facing < 0) return;
    }
    const uint8_t semi = (d->flags & EFFECT_PRIM_SEMI) ? 0x02 : 0x00;
    // Sizes cover the last field written: byte 36 for a textured quad, 28 for a textured triangle.
    // The vertex position fields are left at 0.
    uint8_t *p = pass.out.put(quad ? 40 : 32);
    if (g < 2) {
        // Flat textured: one grey, the texture words at their packet places.
        const bool own = (d->flags & EFFECT_PRIM_OWN_SHADE) != 0;
        // With its own shade the entry gives the grey and the record's shade becomes the depth-cue
        // amount. Otherwise the record's shade is the grey and no cue is applied.
        const uint8_t grey = own ? e->shade : uint8_t(d->shade);
        uint8_t rgb[3] = {grey, grey, grey};
        if (own) cue(rgb, d->shade);
        put_colour_code(p + 4, rgb, uint8_t((quad ? 0x2C : 0x24) | semi));
        put_le16(p + 12, uint16_t(e->words[0]));
        put_le16(p + 14, uint16_t(e->words[0] >> 16));
        put_le16(p + 20, uint16_t(e->words[1]));
        // The first group's word supplies the texture page for both textured groups, triangles and
        // quads. It is read from pass.list, so the collecting walk must have run.
        put_le16(p + 22, uint16_t(d->page_bits | (pass.list.group_words[0] & 0x19F)));
        put_le16(p + 28, uint16_t(e->words[2]));
        if (quad) put_le16(p + 36, uint16_t(e->words[3]));
    } else {
        for (int i = 0; i < e->vertex_count; i++) {
            const uint32_t c = e->words[i];
            uint8_t rgb[3] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
            cue(rgb, d->shade);
            // Only the first vertex gets the primitive code; the others keep the top byte of their
            // colour word.
            put_colour_code(p + 4 + 8 * i, rgb,
                            i == 0 ? uint8_t((quad ? 0x38 : 0x30) | semi) : uint8_t(c >> 24));
        }
    }
    fx_draw_prim(reinterpret_cast<psx_prim_packet *>(p));
}

} // namespace

uint8_t *draw_effect_primitives(const effect_prim_draw *d, const psx_matrix *matrix, int32_t,
                                uint8_t *prim_buffer, prim_batch *texture_a, prim_batch *texture_b,
                                prim_batch *texture_c, prim_batch *texture_d) {
    if (!d || !d->model) return prim_buffer;
    uint8_t scratch[PSX_PRIM_BUFFER_SIZE];
    // put wraps at PSX_PRIM_BUFFER_SIZE, so a caller's buffer must have at least that much room.
    // Without one, packets go to the stack and the function returns null.
    draw_pass pass{d, {}, {prim_buffer ? prim_buffer : scratch}};
    // A null matrix draws under whatever transform is already current.
    if (matrix) {
        psx_set_rot_matrix(matrix);
        psx_set_trans_matrix(matrix);
    }
    psx_update_transform();
    psx_bind_texture(9, 0, texture_a);
    psx_bind_texture(9, 4, texture_b);
    psx_bind_texture(11, 0, texture_c);
    psx_bind_texture(11, 4, texture_d);
    // The vertex block first, so that every entry can be checked against it.
    effect_prim_walk(d->model, d->size, &pass.list, nullptr, nullptr);
    // Passing a null list keeps pass.list as the first walk left it, complete with the vertex
    // block.
    effect_prim_walk(d->model, d->size, nullptr, draw_entry, &pass);
    return prim_buffer ? pass.out.base + pass.out.used : prim_buffer;
}

// No module calls it: the wardens, the one module that loads posed models, load their
// thirteen straight through the battle's loader, since this keeper frees the model before
// each time it loads one.
battle_model *load_effect_model(int32_t preset, int32_t blend_mode, const char *name) {
    // Leaving early does not touch g_last_model, so the model loaded before stays the one to be
    // replaced.
    if (!name || !effect_model_loader.load) return nullptr;
    // The loader frees the model before when it replaces it, and hands it back when
    // nothing loads.
    g_last_model = effect_model_loader.load(preset, blend_mode, name, g_last_model);
    return g_last_model;
}

void draw_effect_actor_model(int32_t fade, const psx_matrix *matrix, int32_t frame,
                             battle_model *model) {
    if (!model || !effect_model_loader.draw) return;
    effect_model_loader.draw(fade, matrix, frame, model);
}

int32_t actor_hit_joint(int32_t actor, int32_t joint) {
    return fx_world.actor_hit_joint ? fx_world.actor_hit_joint(actor, joint) : 0;
}

// Raw LMD parts into polygon data: texture coordinates kept as stored, or normalised to
// the textures cut out of the model's TIM.
#include "battle/models/lmd.h"

#include <cstring>
#include <vector>

#include "battle/models/battle_model.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "file/file.h"
#include "graphics/dx_rend.h"
#include "graphics/dx_tex.h"
#include "mem/mem.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"
#include "polygon/tim.h"

// Turns a part, a vertex block followed by four groups of fixed-size records, into polygon data in
// one of three modes held in the context. For textured models the parts go through lmd_to_polygon
// twice: the collect pass gathers each page and palette pair with its texel extent,
// build_part_textures then cuts one texture per pair, and the emit pass maps coordinates into
// those cuts. The context carries keys, rects and page bounds between the steps, so every part
// must be collected before the cut, and the mode must be LMD_EMIT before rects can be found. Raw
// mode needs neither earlier step.
static const char SRC[] = "src/battle/models/lmd";

namespace {

// Sizes follow from the record layouts: a textured quad has 8 bytes of vertices, 10 of coordinates
// and palette, then shade and semi, 20 in all; an untextured quad has 8 bytes of vertices and four
// 4-byte colours, 24 in all.
constexpr int32_t TEX_TRI_SIZE = 16, TEX_QUAD_SIZE = 20, TRI_SIZE = 20, QUAD_SIZE = 24;
constexpr int32_t GROUP_SIZES[4] = {TEX_TRI_SIZE, TEX_QUAD_SIZE, TRI_SIZE, QUAD_SIZE};

struct lmd_groups {
    uint32_t vertex_bytes;
    size_t vertices_at;
    // One page serves both textured groups of a part; only the palette changes from record to
    // record.
    uint16_t tpage;
    uint32_t counts[4]; // textured triangles, textured quads, triangles, quads
    size_t at[4];       // where each group's records begin
};

// Walks the part once to find its groups; false when they do not fit the data.
bool find_groups(byte_reader &r, lmd_groups *g) {
    g->vertex_bytes = r.u32();
    g->vertices_at = r.pos;
    if (!r.ok() || g->vertex_bytes > r.left()) return false;
    r.skip(g->vertex_bytes);
    g->counts[0] = r.u16();
    g->tpage = r.u16();
    for (int k = 0; k < 4; k++) {
        // The first count is 16 bits wide because the page word fills the other half of its 32
        // bits; the later counts are full words.
        if (k > 0) g->counts[k] = r.u32();
        g->at[k] = r.pos;
        // The product is taken in 64 bits: 0x20000000 quads of 24 bytes would wrap to 0 in 32 bits
        // and pass. The record loops later index the data on the strength of this check alone.
        if (!r.ok() || uint64_t(g->counts[k]) * uint64_t(GROUP_SIZES[k]) > r.left()) return false;
        r.skip(size_t(g->counts[k]) * size_t(GROUP_SIZES[k]));
    }
    return r.ok();
}

uint32_t grey(uint8_t shade) {
    // Shade 128 gives 255 and shade 64 gives 127. Zero needs its own case, since 2 * 0 - 1 masked
    // to a byte would be 255, white instead of black.
    const uint32_t g = shade ? uint32_t(2 * shade - 1) & 0xFF : 0;
    return 0xFF000000u | g << 16 | g << 8 | g;
}

// Takes four bytes and drops the last, so that repeated calls step from corner to corner. The
// result is opaque, with red in the higher byte.
uint32_t corner_colour(byte_reader &r) {
    const uint32_t red = r.u8(), green = r.u8(), blue = r.u8();
    r.u8();
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

void semi_blend(int32_t s, ply_attribute *a) {
    a->blend_mode = s;
    a->flags |= 0x4 | s << 8;
}

// A textured record's fields (triangle or quad).
struct textured_record {
    int corners;
    uint8_t shade, semi;
    uint16_t clut;
    uint8_t uv[4][2];
};

// In a triangle, shade and semi sit at bytes 6 and 7, right after three 16-bit vertices. A quad's
// fourth vertex takes that place, so they move to 18 and 19.
textured_record read_textured(int k, byte_reader &c) {
    textured_record t{};
    t.corners = k == 0 ? 3 : 4;
    t.shade = c.u8_at(k == 0 ? 6 : 18);
    t.semi = c.u8_at(k == 0 ? 7 : 19);
    t.clut = c.u16_at(10);
    // The step from 8 to 12 leaves room for the palette word at 10; the remaining corners follow
    // every two bytes.
    static const size_t UV0[4] = {8, 12, 14, 16};
    for (int j = 0; j < t.corners; j++) {
        t.uv[j][0] = c.u8_at(UV0[j]);
        t.uv[j][1] = c.u8_at(UV0[j] + 1);
    }
    return t;
}

// A set `first` overwrites both bounds, so the zeros of a fresh context never count as a real
// minimum.
void widen(int32_t v, int32_t *lo, int32_t *hi, int first) {
    if (first || v < *lo) *lo = v;
    if (first || v > *hi) *hi = v;
}

// Collect mode: the record's key and texel extent.
void collect(uint16_t tpage, const textured_record &t, lmd_context *ctx) {
    const uint32_t key = uint32_t(tpage) << 16 | t.clut;
    int32_t p = 0;
    // Ends with p at the matching key, or at key_count when the key is new. A full table therefore
    // still accepts records of known keys, and only a new key reaches the error.
    while (p < ctx->key_count && ctx->keys[p] != key)
        p++;
    if (p >= LMD_MAX_KEYS) {
        debug_printf("ERROR: LMD TEXTURE PALETTE INDEX \n");
        return;
    }
    texture_rect &r = ctx->rects[p];
    if (p == ctx->key_count) {
        ctx->keys[ctx->key_count++] = key;
        memset(&r, 0, sizeof r);
        r.clut = t.clut;
        r.tpage = tpage;
        r.index = ctx->first_texture + p;
        // The extent starts from a real corner, because a zeroed rect would hold the minimum at 0
        // whatever the records use.
        r.min_u = r.max_u = float(t.uv[0][0]);
        r.min_v = r.max_v = float(t.uv[0][1]);
        // Bounds are widened for new keys only: a known key has the same page and palette words
        // and could not move them.
        const int first = !ctx->bounds_set;
        widen(clut_x(t.clut), &ctx->clut_min_x, &ctx->clut_max_x, first);
        widen(clut_y(t.clut), &ctx->clut_min_y, &ctx->clut_max_y, first);
        widen(page_x(tpage), &ctx->page_min_x, &ctx->page_max_x, first);
        widen(page_y(tpage), &ctx->page_min_y, &ctx->page_max_y, first);
        ctx->bounds_set = 1;
    }
    for (int j = 0; j < t.corners; j++) {
        const float u = float(t.uv[j][0]), v = float(t.uv[j][1]);
        if (u < r.min_u) r.min_u = u;
        if (u > r.max_u) r.max_u = u;
        if (v < r.min_v) r.min_v = v;
        if (v > r.max_v) r.max_v = v;
    }
    r.tri_count += t.corners == 4 ? 2 : 1;
}

// The page's place in the TIM image, in texels, counted from the model's first page.
int32_t page_texels_x(const texture_rect &r, const lmd_context *ctx) {
    static const int32_t UNITS[4] = {64, 128, 256, 256};
    return (page_x(uint32_t(r.tpage)) - ctx->page_min_x) / UNITS[colour_mode(uint32_t(r.tpage))] *
           256;
}

int32_t page_texels_y(const texture_rect &r, const lmd_context *ctx) {
    return (page_y(uint32_t(r.tpage)) - ctx->page_min_y) / 256 * 256;
}

// The texture coordinate of one corner: moved half a texel in from the cut's edges, and
// divided by the texture's size.
float normalise(float p, float range, float size) {
    if (range > 0.0f && p == 0.0f) p = 0.5f;
    if (range > 0.0f && p == range) p = range - 0.5f;
    return p / size;
}

struct uv_state {
    float offset_u = 0.0f, offset_v = 0.0f;
    float width = 1.0f, height = 1.0f;
    float range_u = 0.0f, range_v = 0.0f;
    int32_t texture = 0;
};

float pow2_size(float range) {
    const int32_t n = int32_t(range);
    return float(tim_pow2_check(n) ? n : tim_pow2_round_up(n));
}

} // namespace

lmd_context *lmd_context_create(int32_t mode, tim_image *tim) {
    (void)tim; // the TIM is handed to each pass
    // Zeroed memory matters: collect relies on key_count and bounds_set starting at 0. Name,
    // setup, first_texture and whole_page are left for the caller to fill in.
    auto *c = static_cast<lmd_context *>(mem_calloc(1, sizeof(lmd_context), SRC, __LINE__));
    if (c) c->mode = mode;
    return c;
}

void lmd_context_free(lmd_context *context) {
    mem_free(context, SRC, __LINE__);
}

// Both words are masked to 16 bits to match the keys built by collect. Keys past cut_count count
// as missing. The result points into the context and lives only as long as it does.
texture_rect *find_texture_rect(uint32_t tpage, uint32_t clut, lmd_context *context) {
    if (!context || context->mode != LMD_EMIT) return nullptr;
    const uint32_t key = (tpage & 0xFFFF) << 16 | (clut & 0xFFFF);
    for (int32_t i = 0; i < context->cut_count && i < context->key_count; i++)
        if (context->keys[i] == key) return &context->rects[i];
    return nullptr;
}

// Gives the number at which a following section can start: first_texture 3 with 2 cut keys gives
// 5.
int32_t lmd_texture_count(const lmd_context *context) {
    return context ? context->first_texture + context->cut_count : 0;
}

polygon_data *lmd_to_polygon(battle_load_opts *opts, const uint8_t *data, int32_t size,
                             lmd_context *ctx, tim_image *tim) {
    (void)opts;
    (void)tim;
    if (!ctx) return nullptr;
    const char *shown = ctx->name ? ctx->name : "";
    // A negative size must become 0 here, as size_t would turn it into a huge length.
    byte_reader r(data, data && size > 0 ? size_t(size) : 0);
    lmd_groups g{};
    if (!find_groups(r, &g)) {
        debug_printf("ERROR: LMD PART %s: GROUPS PAST ITS %d BYTES\n", shown, size);
        return nullptr;
    }
    const uint64_t total = uint64_t(g.counts[0]) + g.counts[1] + g.counts[2] + g.counts[3];
    if (total == 0) {
        debug_printf("ERROR: LMD PART %s HAS NO POLYGONS\n", shown);
        return nullptr;
    }
    // Null is the normal result of this mode too, so a caller cannot tell it from a rejected part.
    // Only the first two groups are walked, since the others use no texture.
    if (ctx->mode == LMD_COLLECT) {
        for (int k = 0; k < 2; k++)
            for (uint32_t i = 0; i < g.counts[k]; i++) {
                byte_reader c(data + g.at[k] + size_t(i) * size_t(GROUP_SIZES[k]),
                              size_t(GROUP_SIZES[k]));
                collect(g.tpage, read_textured(k, c), ctx);
            }
        return nullptr;
    }
    // A vertex is three signed 16-bit coordinates and an unused fourth word. Leftover bytes are
    // dropped: a block of 20 gives 2 vertices.
    const int32_t vertex_count = int32_t(g.vertex_bytes / 8);
    std::vector<polygon_vector> vertices(static_cast<size_t>(vertex_count));
    // find_groups has left the reader past the last group, so it has to go back to the vertex
    // block.
    r.seek(g.vertices_at);
    for (polygon_vector &v : vertices) {
        v.x = float(r.i16());
        v.y = float(r.i16());
        v.z = float(r.i16());
        r.i16();
    }
    const int32_t s = semi_mode(g.tpage);
    std::vector<ply_polygon> entries(static_cast<size_t>(total));
    std::vector<ply_attribute> attributes(static_cast<size_t>(total));
    size_t n = 0;
    // Kept outside the loops: a polygon whose key has no rect uses the values of the last one that
    // had, and before that the defaults pass coordinates through unchanged.
    uv_state uv;
    // A reference past the vertex block is a vertex number ply_build_polygons skips.
    auto vertex = [&](byte_reader &c) { return int32_t(c.u16() / 8); };
    for (int k = 0; k < 4; k++) {
        for (uint32_t i = 0; i < g.counts[k]; i++, n++) {
            byte_reader c(data + g.at[k] + size_t(i) * size_t(GROUP_SIZES[k]),
                          size_t(GROUP_SIZES[k]));
            ply_polygon &e = entries[n];
            ply_attribute &a = attributes[n];
            const int corners = k == 0 || k == 2 ? 3 : 4;
            e.polygon = 1;
            e.quad = corners == 4;
            for (int j = 0; j < corners; j++)
                e.vertex[j] = vertex(c);
            // The semi modes taken from the page word run from 0 to 3, so 4 is the value for a
            // polygon without one.
            a.blend_mode = 4;
            if (k < 2) {
                const textured_record t = read_textured(k, c);
                if (ctx->mode == LMD_EMIT) {
                    const texture_rect *rect = find_texture_rect(g.tpage, t.clut, ctx);
                    if (rect) {
                        // Moves page coordinates to the cut's own origin. With the page at texel
                        // 256 and the cut at 320, the offset is -64 and a stored u of 66 becomes
                        // 2.
                        uv.offset_u = -(rect->origin_x - float(page_texels_x(*rect, ctx)));
                        uv.offset_v = -(rect->origin_y - float(page_texels_y(*rect, ctx)));
                        // An origin before its page means that the cut was put back to 0 because
                        // the page lay outside the TIM; the page's place must then be left out, or
                        // 256 would be added here.
                        if (rect->origin_x < float(page_texels_x(*rect, ctx)))
                            uv.offset_u = -rect->origin_x;
                        if (rect->origin_y < float(page_texels_y(*rect, ctx)))
                            uv.offset_v = -rect->origin_y;
                        uv.width = rect->tex_width;
                        uv.height = rect->tex_height;
                        uv.range_u = rect->range_u;
                        uv.range_v = rect->range_v;
                        uv.texture = rect->index;
                    }
                    for (int j = 0; j < corners; j++)
                        a.uvs[j] = {
                            normalise(float(t.uv[j][0]) + uv.offset_u, uv.range_u, uv.width),
                            normalise(float(t.uv[j][1]) + uv.offset_v, uv.range_v, uv.height)};
                    a.texture_index = uv.texture;
                } else {
                    for (int j = 0; j < corners; j++)
                        a.uvs[j] = {float(t.uv[j][0]), float(t.uv[j][1])};
                    a.texture_index = 0;
                }
                a.kind = 3;
                a.flat = 1;
                if (s) semi_blend(s, &a);
                // Has to come after semi_blend: a record whose semi byte is 0 gets blend mode 4
                // back, whatever the page asks for.
                if (t.semi)
                    a.flags |= 0x4 | 0x100;
                else
                    a.blend_mode = 4;
                for (uint32_t &colour : a.colors)
                    colour = grey(t.shade);
                a.textured = 1;
                a.state_words[0] = 1;
                a.state_words[1] = g.tpage;
                a.state_words[2] = t.clut;
            } else {
                // Colours start at byte 8 in both shapes; a triangle's three vertices end at 6, so
                // two bytes are passed over.
                c.seek(8);
                for (int j = 0; j < corners; j++)
                    a.colors[j] = corner_colour(c);
                if (corners == 3) a.colors[3] = a.colors[2];
                a.kind = 1;
                a.gouraud = 1;
                // Byte 11 is the fourth byte of the first colour, the one corner_colour drops.
                // Mode 0 is applied here as well, replacing the 4.
                if (c.u8_at(11) & 0x2) semi_blend(s, &a);
            }
        }
    }
    polygon_data *polygon = polygon_create(1, 1);
    if (!polygon) return nullptr;
    if (!ply_build_polygons(vertex_count, vertices.data(), 0, nullptr, int32_t(total),
                            entries.data(), int32_t(total), attributes.data(), polygon)) {
        debug_printf("ERROR: LMD PART %s NOT BUILT\n", shown);
        polygon_free(polygon);
        return nullptr;
    }
    polygon_finish(polygon);
    polygon_free_build_lists(polygon);
    polygon_merge_vertices(polygon);
    polygon_flat_colors(polygon);
    return polygon;
}

polygon_data *lmd_to_polygon_raw(const uint8_t *data, int32_t size, const char *name) {
    lmd_context ctx{};
    ctx.mode = LMD_RAW;
    ctx.name = name;
    return lmd_to_polygon(nullptr, data, size, &ctx, nullptr);
}

// ---- cutting the textures

static void cut_part_texture(int32_t i, lmd_context *ctx, tim_image *tim) {
    // The TIM is borrowed: its image position, single_palette and palette_index are changed for
    // this cut and put back at the end, so each key starts from the same TIM. The options stay as
    // set.
    texture_rect &r = ctx->rects[i];
    char path[FILE_PATH_MAX];
    file_name_numbered('T', r.index, ctx->name ? ctx->name : "", path);
    if (ctx->setup) tim->options = ctx->setup->tim_options;
    const uint16_t saved_x = tim->image->x, saved_y = tim->image->y;
    const int32_t row = r.clut == 0 || !tim->clut ? 0 : clut_y(uint32_t(r.clut)) - tim->clut->y;
    tim->image->x = uint16_t(page_x(uint32_t(r.tpage)));
    tim->image->y = uint16_t(page_y(uint32_t(r.tpage)));

    r.range_u = r.max_u - r.min_u;
    r.range_v = r.max_v - r.min_v;
    r.tex_width = pow2_size(r.range_u);
    r.tex_height = pow2_size(r.range_v);
    int32_t origin_x = int32_t(float(page_texels_x(r, ctx)) + r.min_u);
    int32_t origin_y = int32_t(float(page_texels_y(r, ctx)) + r.min_v);
    int32_t width = int32_t(r.range_u), height = int32_t(r.range_v);
    if (origin_x >= tim->width) origin_x = 0;
    if (origin_y >= tim->height) origin_y = 0;
    // Four- and eight-bit pages are cut on whole 16-bit image words.
    const int32_t texels = texels_per_word(uint32_t(r.tpage));
    // With 4 texels a word, origin 322 and width 61 become origin 320 and width 64: the width
    // grows by the 2 texels moved, then rounds up. The test also keeps a texel count of 0 out of
    // the remainder and division.
    if (texels > 1) {
        const int32_t down = origin_x % texels;
        origin_x -= down;
        width += down;
        width = (width + texels - 1) / texels * texels;
    }
    // Stored after the alignment because the emit pass subtracts this origin and divides by these
    // sizes; both must describe the cut as made.
    r.origin_x = float(origin_x);
    r.origin_y = float(origin_y);
    r.tex_width = pow2_size(float(width));
    r.tex_height = pow2_size(float(height));

    const int32_t saved_single = tim->single_palette, saved_index = tim->palette_index;
    tim->single_palette = 1;
    tim->palette_index = row > 0 ? row : 0;
    tex_data *d = tim_to_tex_data(origin_x, origin_y, width, height, tim, path);
    if (d) {
        d->keep_near_black = 1;
        // A failed save or cut is only logged; the rect keeps its texture number and still counts
        // as cut.
        if (!tex_data_save(path, d)) debug_printf("ERROR: COULD NOT SAVE TEXTURE %s\n", path);
        tex_data_release(d);
    } else {
        debug_printf("ERROR: TEXTURE %s NOT CUT AT %d,%d %dx%d PALETTE %d\n", path, origin_x,
                     origin_y, width, height, tim->palette_index);
    }
    tim->single_palette = saved_single;
    tim->palette_index = saved_index;
    tim->image->x = saved_x;
    tim->image->y = saved_y;
}

int32_t build_part_textures(lmd_context *ctx, tim_image *tim) {
    if (!ctx) return 0;
    // Cleared before the early returns, so that after a failure find_texture_rect finds nothing
    // instead of rects from an earlier run.
    ctx->cut_count = 0;
    if (ctx->key_count == 0) return 0;
    if (!tim || !tim->image || !tim->image->data) {
        debug_printf("ERROR: LMD TEXTURES OF %s WITHOUT A TIM\n", ctx->name ? ctx->name : "");
        return 0;
    }
    int32_t room = BATTLE_MAX_TEXTURES - ctx->first_texture;
    if (room < 0) room = 0;
    if (ctx->key_count > room)
        debug_printf("ERROR: %s USES %d TEXTURES PAST THE %d OF A MODEL\n",
                     ctx->name ? ctx->name : "", ctx->key_count - room, BATTLE_MAX_TEXTURES);
    // Keys beyond the model's room are left uncut: with a limit of 10, first_texture 7 and 5 keys,
    // the first 3 get textures.
    ctx->cut_count = ctx->key_count < room ? ctx->key_count : room;
    for (int32_t i = 0; i < ctx->cut_count; i++) {
        texture_rect &r = ctx->rects[i];
        // Widens only the first key, and only when it spans more than 128 texels both ways. It
        // must precede the cut, which derives origin and size from these extents.
        if (ctx->whole_page && i == 0 && r.max_u - r.min_u > 128.0f && r.max_v - r.min_v > 128.0f) {
            r.min_u = r.min_v = 0.0f;
            r.max_u = r.max_v = 255.0f;
        }
        cut_part_texture(i, ctx, tim);
    }
    return ctx->cut_count;
}

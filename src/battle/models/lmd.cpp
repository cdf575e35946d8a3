// Raw LMD parts into polygon data, texture coordinates kept as stored.
#include "battle/models/lmd.h"

#include <vector>

#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "polygon/plytopd.h"
#include "polygon/polygon.h"

namespace {

constexpr int32_t TEX_TRI_SIZE = 16, TEX_QUAD_SIZE = 20, TRI_SIZE = 20, QUAD_SIZE = 24;

struct lmd_groups {
    uint32_t vertex_bytes;
    size_t vertices_at;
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
    static const int32_t SIZES[4] = {TEX_TRI_SIZE, TEX_QUAD_SIZE, TRI_SIZE, QUAD_SIZE};
    for (int k = 0; k < 4; k++) {
        if (k > 0) g->counts[k] = r.u32();
        g->at[k] = r.pos;
        if (!r.ok() || uint64_t(g->counts[k]) * uint64_t(SIZES[k]) > r.left()) return false;
        r.skip(size_t(g->counts[k]) * size_t(SIZES[k]));
    }
    return r.ok();
}

uint32_t grey(uint8_t shade) {
    const uint32_t g = shade ? uint32_t(2 * shade - 1) & 0xFF : 0;
    return 0xFF000000u | g << 16 | g << 8 | g;
}

uint32_t corner_colour(byte_reader &r) {
    const uint32_t red = r.u8(), green = r.u8(), blue = r.u8();
    r.u8();
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

void semi_blend(int32_t s, ply_attribute *a) {
    a->blend_mode = s;
    a->flags |= 0x4 | s << 8;
}

} // namespace

polygon_data *lmd_to_polygon_raw(const uint8_t *data, int32_t size, const char *name) {
    const char *shown = name ? name : "";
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
    const int32_t vertex_count = int32_t(g.vertex_bytes / 8);
    std::vector<polygon_vector> vertices(static_cast<size_t>(vertex_count));
    r.seek(g.vertices_at);
    for (polygon_vector &v : vertices) {
        v.x = float(r.i16());
        v.y = float(r.i16());
        v.z = float(r.i16());
        r.i16();
    }
    const int32_t s = (g.tpage >> 5) & 3;
    std::vector<ply_polygon> entries(static_cast<size_t>(total));
    std::vector<ply_attribute> attributes(static_cast<size_t>(total));
    size_t n = 0;
    // A reference past the vertex block is a vertex number ply_build_polygons skips.
    auto vertex = [&](byte_reader &c) { return int32_t(c.u16() / 8); };
    for (int k = 0; k < 4; k++) {
        static const int32_t SIZES[4] = {TEX_TRI_SIZE, TEX_QUAD_SIZE, TRI_SIZE, QUAD_SIZE};
        for (uint32_t i = 0; i < g.counts[k]; i++, n++) {
            byte_reader c(data + g.at[k] + size_t(i) * size_t(SIZES[k]), size_t(SIZES[k]));
            ply_polygon &e = entries[n];
            ply_attribute &a = attributes[n];
            const int corners = k == 0 || k == 2 ? 3 : 4;
            e.polygon = 1;
            e.quad = corners == 4;
            for (int j = 0; j < corners; j++)
                e.vertex[j] = vertex(c);
            a.blend_mode = 4;
            if (k < 2) {
                uint8_t shade = 0, semi = 0;
                uint16_t clut = 0;
                if (k == 0) {
                    shade = c.u8_at(6);
                    semi = c.u8_at(7);
                } else {
                    shade = c.u8_at(18);
                    semi = c.u8_at(19);
                }
                clut = c.u16_at(10);
                static const size_t UV0[4] = {8, 12, 14, 16};
                for (int j = 0; j < corners; j++)
                    a.uvs[j] = {float(c.u8_at(UV0[j])), float(c.u8_at(UV0[j] + 1))};
                a.kind = 3;
                a.flat = 1;
                if (s) semi_blend(s, &a);
                if (semi)
                    a.flags |= 0x4 | 0x100;
                else
                    a.blend_mode = 4;
                for (uint32_t &colour : a.colors)
                    colour = grey(shade);
                a.textured = 1;
                a.texture_index = 0;
                a.state_words[0] = 1;
                a.state_words[1] = g.tpage;
                a.state_words[2] = clut;
            } else {
                c.seek(8);
                for (int j = 0; j < corners; j++)
                    a.colors[j] = corner_colour(c);
                if (corners == 3) a.colors[3] = a.colors[2];
                a.kind = 1;
                a.gouraud = 1;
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

/*
 * Turns rings of points closed by two cap points into the bytes of a gouraud polygon file. After
 * the counts are checked, the points are scaled down in their source order, triangles are gathered
 * with one attribute each, and fx_polygon_bytes serialises the three lists. Vertex order must not
 * change, since the triangles index it directly.
 */
#include "fx_ring_model_writer.h"

#include "fx_model_writer.h"

namespace {

uint32_t shade(const fx_ring_model_spec &s, int step, int steps) {
    uint32_t c = 0xFF000000u;
    // Integer steps truncate toward zero: 255 to 128 at step 1 of 4 gives 255 - 31 = 224.
    for (int k = 0; k < 3; k++)
        c |= uint32_t(s.first[k] + (s.last[k] - s.first[k]) * step / steps) << (16 - 8 * k);
    return c;
}

} // namespace

int fx_ring_model_polygon(const fx_ring_model_spec &spec, std::vector<uint8_t> *out,
                          std::string *error) {
    const int rings = spec.rings, segments = spec.segments;
    if (rings < 1 || segments < 3 || spec.vertex_scale < 1 ||
        spec.points.size() != size_t(2 + rings * segments)) {
        *error = "a ring model needs 2 + rings x segments points, 3 segments or more, a ring "
                 "and a vertex scale of 1 or more";
        return 0;
    }
    std::vector<polygon_vector> vertices;
    const float scale = float(spec.vertex_scale);
    for (const psx_svector &p : spec.points)
        vertices.push_back({p.x / scale, p.y / scale, p.z / scale});
    const int last = int(spec.points.size()) - 1;
    // Index 0 is the first cap, hence the 1; the modulo joins the last segment back to the ring's
    // first point.
    auto at = [segments](int r, int j) { return 1 + r * segments + (j % segments); };
    std::vector<ply_polygon> entries;
    std::vector<ply_attribute> attributes;
    auto triangle = [&](int a, int b, int c, uint32_t ca, uint32_t cb, uint32_t cc) {
        ply_polygon e{};
        e.polygon = 1;
        e.vertex[0] = a;
        e.vertex[1] = b;
        e.vertex[2] = c;
        entries.push_back(e);
        ply_attribute t{};
        t.kind = 1;
        t.gouraud = 1;
        t.blend_mode = 4;
        t.flags = 0x2; // both sides: the shapes turn inside out where they bulge
        t.colors[0] = ca;
        t.colors[1] = cb;
        t.colors[2] = cc;
        attributes.push_back(t);
    };
    // Both caps and the rings make rings + 2 colour levels, so rings + 1 steps, never zero here.
    const int steps = rings + 1;
    for (int j = 0; j < segments; j++) {
        triangle(0, at(0, j), at(0, j + 1), shade(spec, 0, steps), shade(spec, 1, steps),
                 shade(spec, 1, steps));
        for (int r = 0; r + 1 < rings; r++) {
            const uint32_t up = shade(spec, r + 1, steps), down = shade(spec, r + 2, steps);
            triangle(at(r, j), at(r + 1, j), at(r, j + 1), up, down, up);
            triangle(at(r, j + 1), at(r + 1, j), at(r + 1, j + 1), up, down, down);
        }
        // The ring edge runs from j + 1 to j, keeping the winding consistent with the bands.
        triangle(at(rings - 1, j + 1), at(rings - 1, j), last, shade(spec, rings, steps),
                 shade(spec, rings, steps), shade(spec, steps, steps));
    }
    return fx_polygon_bytes(vertices, entries, attributes, out, error);
}

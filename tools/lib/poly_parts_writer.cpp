/*
 * Builds model bytes and the geometry that goes into them. Boxes, the spike and the stone are made
 * as primitive lists: vertices plus groups for textured triangles, textured quads, gouraud
 * triangles and gouraud quads, in that order. One path turns such lists into the parts of a
 * section file, another writes a smaller layout holding triangles alone. The spike's key shapes
 * use the same vertex formula and order as its mesh, so the mesh's quads fit them too. Up is
 * negative y in the spike.
 */
#include "poly_parts_writer.h"

#include <algorithm>
#include <cmath>

#include "bytes/bytes.h"
#include "raw_model_writer.h"

// The file is a raw model file whose first section is a model section: the raw model
// writer lays both out, the parts are primitive lists.
std::vector<uint8_t> poly_model_bytes(const poly_model_src &model) {
    raw_mdl mdl;
    auto absent = [&](size_t i) {
        return std::find(model.absent.begin(), model.absent.end(), int32_t(i)) !=
               model.absent.end();
    };
    // With no bones the section writer takes the root part instead, so only parts[0] is used here
    // and further parts are left out.
    if (model.count_zero) {
        if (!model.parts.empty() && !absent(0)) mdl.root = fx_prims_bytes(model.parts[0]);
    } else {
        for (size_t i = 0; i < model.parts.size(); i++) {
            raw_mdl_bone bone;
            // Part 0 is the root and each later part hangs directly from it; the section writer
            // stores these parents as 0 and 1.
            bone.parent = i == 0 ? -1 : 0;
            // An empty part makes the section writer store offset 0, while its bone keeps its
            // place so that later part numbers do not shift.
            if (!absent(i)) bone.part = fx_prims_bytes(model.parts[i]);
            mdl.bones.push_back(bone);
        }
    }
    std::vector<raw_bytes> sections{mdl_section_bytes(mdl)};
    for (uint32_t extra : model.extra_sections)
        sections.emplace_back(extra, 0);
    return raw_sections_bytes(sections);
}

namespace {

// The masks keep both coordinates in the low half, leaving the top half free for PALETTE: uv(63,
// 63) is 0x3f3f.
uint32_t uv(int32_t u, int32_t v) {
    return uint32_t(u & 255) | uint32_t(v & 255) << 8;
}

uint32_t colour(uint8_t r, uint8_t g, uint8_t b, uint8_t code = 0) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(code) << 24;
}

constexpr uint32_t PALETTE = 0x3ff0u << 16;

} // namespace

fx_prims_list poly_box(const int16_t lo[3], const int16_t hi[3], uint16_t page,
                       const uint8_t rgb[3]) {
    fx_prims_list l;
    // The bits of a corner number pick the high side: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 is thus high x, low y, high z.
    for (int32_t i = 0; i < 8; i++)
        l.vertices.push_back({i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
    l.page_bits = page;
    // The six faces as corner numbers, wound the same way seen from outside.
    const int16_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    auto tri = [&](const int16_t *f, int a, int b, int c, uint8_t shade) {
        fx_prims_entry e;
        e.refs[0] = f[a];
        e.refs[1] = f[b];
        e.refs[2] = f[c];
        e.shade = shade;
        e.words[0] = uv(0, 0) | PALETTE;
        e.words[1] = uv(63, 0);
        e.words[2] = uv(63, 63);
        return e;
    };
    // The two z faces are each cut along the diagonal from their first corner, with shades 128 and
    // 96 telling the halves apart.
    for (int32_t k = 0; k < 2; k++) {
        l.groups[0].push_back(tri(faces[k], 0, 1, 2, 128));
        l.groups[0].push_back(tri(faces[k], 0, 2, 3, 96));
    }
    for (int32_t k = 2; k < 4; k++) {
        fx_prims_entry e;
        for (int32_t i = 0; i < 4; i++)
            e.refs[i] = faces[k][i];
        e.shade = 112;
        e.words[0] = uv(0, 0) | PALETTE;
        e.words[1] = uv(63, 0);
        e.words[2] = uv(0, 63);
        e.words[3] = uv(63, 63);
        l.groups[1].push_back(e);
    }
    // The low x face as a fan from corner 0: triangles 0, 2, 6 and 0, 6, 4. The colour falls to
    // 4/5 and 3/5, so 200 gives 200, 160, 120. Only the first word carries the code byte.
    for (int32_t t = 0; t < 2; t++) {
        fx_prims_entry e;
        const int16_t *f = faces[4];
        e.refs[0] = f[0];
        e.refs[1] = f[t + 1];
        e.refs[2] = f[t + 2];
        e.words[0] = colour(rgb[0], rgb[1], rgb[2], 0x30);
        e.words[1] =
            colour(uint8_t(rgb[0] * 4 / 5), uint8_t(rgb[1] * 4 / 5), uint8_t(rgb[2] * 4 / 5));
        e.words[2] =
            colour(uint8_t(rgb[0] * 3 / 5), uint8_t(rgb[1] * 3 / 5), uint8_t(rgb[2] * 3 / 5));
        l.groups[2].push_back(e);
    }
    fx_prims_entry q;
    // Brightness climbs from 4/7 to the full colour: 200 gives 114, 142, 171, 200. The products
    // are formed as int, so they do not wrap at 255 before the division.
    for (int32_t i = 0; i < 4; i++) {
        q.refs[i] = faces[5][i];
        q.words[i] = colour(uint8_t(rgb[0] * (4 + i) / 7), uint8_t(rgb[1] * (4 + i) / 7),
                            uint8_t(rgb[2] * (4 + i) / 7), i == 0 ? 0x38 : 0);
    }
    l.groups[3].push_back(q);
    return l;
}

fx_prims_list poly_box_part(int16_t size, int16_t x, int16_t y, int16_t z, uint16_t page) {
    // Halving drops an odd unit: size 101 gives a box 100 wide.
    const int16_t h = int16_t(size / 2);
    const int16_t lo[3] = {int16_t(x - h), int16_t(y - h), int16_t(z - h)};
    const int16_t hi[3] = {int16_t(x + h), int16_t(y + h), int16_t(z + h)};
    const uint8_t rgb[3] = {200, 60, 40};
    return poly_box(lo, hi, page, rgb);
}

std::vector<uint8_t> poly_sample_model(int32_t parts) {
    poly_model_src m;
    // The page cycles through four values while the size keeps growing: part 5 is 300 wide with
    // page 0x1D.
    for (int32_t i = 0; i < parts; i++)
        m.parts.push_back(poly_box_part(int16_t(200 + 20 * i), 0, 0, 0, uint16_t(0x1C + (i & 3))));
    return poly_model_bytes(m);
}

std::vector<uint8_t> prim_model_bytes(const prim_model_src &model) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    // The distance from the end of this word to the textured triangle count, 8 bytes a vertex: 12
    // vertices give 96.
    w.i32(int32_t(model.vertices.size() * 8));
    for (const fx_prims_vertex &v : model.vertices) {
        w.i16(v.x);
        w.i16(v.y);
        w.i16(v.z);
        w.i16(0);
    }
    w.i16(int16_t(model.textured.size()));
    w.u16(model.page);
    for (const fx_prims_entry &e : model.textured) {
        // Corners are stored as byte offsets into the vertex block, so vertex 5 becomes 40. An
        // index above 4095 would no longer fit the signed 16 bits.
        for (int32_t i = 0; i < 3; i++)
            w.i16(int16_t(e.refs[i] * 8));
        w.i16(e.shade);
        w.u16(uint16_t(e.words[0]));
        w.u16(uint16_t(e.words[0] >> 16));
        w.u16(uint16_t(e.words[1]));
        w.u16(uint16_t(e.words[2]));
    }
    w.i16(0);
    w.i16(0);
    w.i16(int16_t(model.gouraud.size()));
    w.i16(0);
    for (const fx_prims_entry &e : model.gouraud) {
        for (int32_t i = 0; i < 3; i++)
            w.i16(int16_t(e.refs[i] * 8));
        w.i16(0);
        // The mask clears the code byte that a first colour word may carry, leaving just the three
        // colour bytes.
        for (int32_t i = 0; i < 3; i++)
            w.u32(e.words[i] & 0x00FFFFFFu);
    }
    return out;
}

namespace {

// Vertex (ring r, segment a) of a spike grown by g (0-1): the full spike narrows from a
// base of radius 900 to a point 3600 up, bending out along x as it climbs; a young one is
// low and wide.
fx_prims_vertex spike_vertex(int32_t r, int32_t a, double g) {
    const double h = double(r) / (SPIKE_RINGS - 1);
    const double turn = 6.283185307179586 * a / SPIKE_AROUND;
    // The added 10 keeps the top ring open at radius 10, not closed to a point. The base radius is
    // 910 at g = 1 and 1450 at g = 0.
    const double radius = 900.0 * std::pow(1.0 - h, 1.3) * (1.0 + 0.6 * (1.0 - g)) + 10.0;
    const double lean = 700.0 * h * h * g;
    return {int16_t(std::lround(radius * std::cos(turn) + lean)),
            int16_t(std::lround(-3600.0 * h * g)), int16_t(std::lround(radius * std::sin(turn)))};
}

} // namespace

fx_prims_list spike_mesh(void) {
    fx_prims_list l;
    for (int32_t r = 0; r < SPIKE_RINGS; r++)
        for (int32_t a = 0; a < SPIKE_AROUND; a++) {
            fx_prims_vertex v = spike_vertex(r, a, 0.0);
            // Replaces the formula's height: the rings lie from 200 to 300, deeper as r grows,
            // since positive y is down.
            v.y = int16_t(200 + 10 * r); // under the ground until it rises
            l.vertices.push_back(v);
        }
    for (int32_t r = 0; r + 1 < SPIKE_RINGS; r++)
        for (int32_t a = 0; a < SPIKE_AROUND; a++) {
            // Wraps to column 0, so the last segment closes the ring without a doubled column of
            // vertices.
            const int32_t b = (a + 1) % SPIKE_AROUND;
            fx_prims_entry q;
            q.refs[0] = int16_t(r * SPIKE_AROUND + a);
            q.refs[1] = int16_t(r * SPIKE_AROUND + b);
            q.refs[2] = int16_t((r + 1) * SPIKE_AROUND + a);
            q.refs[3] = int16_t((r + 1) * SPIKE_AROUND + b);
            // Uses a + 1 and not the wrapped b, so the last segment runs from u 122 to 127 and not
            // back to 0.
            const int32_t u0 = a * 127 / SPIKE_AROUND, u1 = (a + 1) * 127 / SPIKE_AROUND;
            const int32_t v0 = 254 - r * 254 / (SPIKE_RINGS - 1);
            const int32_t v1 = 254 - (r + 1) * 254 / (SPIKE_RINGS - 1);
            q.words[0] = uv(u0, v0) | PALETTE;
            q.words[1] = uv(u1, v0);
            q.words[2] = uv(u0, v1);
            q.words[3] = uv(u1, v1);
            q.shade = 128;
            l.groups[1].push_back(q);
        }
    return l;
}

std::vector<fx_prims_vertex> spike_key_shape(int32_t k) {
    std::vector<fx_prims_vertex> out;
    // Growth starts at 1/7, not 0, so the flat mesh is not itself a key shape. The top ring stands
    // at y -514 for k = 0 and at -3600 for k = 6.
    const double g = double(k + 1) / SPIKE_KEYS;
    for (int32_t r = 0; r < SPIKE_RINGS; r++)
        for (int32_t a = 0; a < SPIKE_AROUND; a++)
            out.push_back(spike_vertex(r, a, g));
    return out;
}

std::vector<uint8_t> spike_key_bytes(void) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
    // Seven shapes of 341 vertices at 8 bytes each make 19096 bytes, with shape k starting at k *
    // 2728.
    for (int32_t k = 0; k < SPIKE_KEYS; k++)
        for (const fx_prims_vertex &v : spike_key_shape(k)) {
            w.i16(v.x);
            w.i16(v.y);
            w.i16(v.z);
            w.i16(0);
        }
    return out;
}

fx_prims_list stone_mesh(void) {
    fx_prims_list l;
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    // Scales corners of length sqrt(1 + t * t) to radius 160: k is about 84.1, so the coordinates
    // round to 0, 84 or 136 in size.
    const double k = 160.0 / std::sqrt(1.0 + t * t);
    const double corners[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                   {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                   {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (const auto &c : corners)
        l.vertices.push_back({int16_t(std::lround(c[0] * k)), int16_t(std::lround(c[1] * k)),
                              int16_t(std::lround(c[2] * k))});
    const int16_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                  {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                  {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                  {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (const auto &f : faces) {
        fx_prims_entry e;
        e.refs[0] = f[0];
        e.refs[1] = f[1];
        e.refs[2] = f[2];
        e.shade = 128;
        e.words[0] = uv(0, 0) | PALETTE;
        e.words[1] = uv(63, 0);
        e.words[2] = uv(31, 63);
        l.groups[0].push_back(e);
    }
    return l;
}

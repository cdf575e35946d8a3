/*
 * Builds three meshes as primitive lists from ring tables and a seeded generator;
 * ice_seal_mesh_bytes picks one by name and turns it into bytes. The ice block and the disc share
 * lump_of(), and each adds a second set of faces over the same vertices. The crystal lays its own
 * grid of spokes and rings. Each draw advances the generator, so the number and order of draws are
 * part of a shape: one extra draw changes the vertices after it.
 */
#include "ice_seal_mesh_writer.h"

#include <cmath>

namespace {

constexpr double TURN = 6.283185307179586;
constexpr uint16_t PALETTE = 0x3ff0;
constexpr uint8_t GREY = 128;
constexpr uint8_t GOURAUD_TRI = 0x30, GOURAUD_QUAD = 0x38;

// A fixed generator so that the shapes never change between builds.
struct jitter {
    uint32_t state;
    // Uses the upper 16 bits of the state, as the low bits of such a generator repeat soon. A
    // spread of 60 takes a remainder of 0 to 120 and returns -60 to 60.
    int32_t next(int32_t spread) {
        state = state * 1103515245u + 12345u;
        return int32_t((state >> 16) % uint32_t(2 * spread + 1)) - spread;
    }
};

int16_t rounded(double v) {
    return int16_t(std::lround(v));
}

// The masks keep each coordinate in its own byte, so a u past 255 cannot spill into v.
uint32_t uv(int32_t u, int32_t v) {
    return uint32_t(u & 255) | uint32_t(v & 255) << 8;
}

uint32_t colour(uint8_t r, uint8_t g, uint8_t b, uint8_t code = 0) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(code) << 24;
}

// The palette shares the first word with the first texel, in its upper half.
fx_prims_entry textured_tri(int16_t a, int16_t b, int16_t c, uint32_t ua, uint32_t ub,
                            uint32_t uc) {
    fx_prims_entry e;
    e.refs[0] = a, e.refs[1] = b, e.refs[2] = c;
    e.shade = GREY;
    e.words[0] = ua | uint32_t(PALETTE) << 16;
    e.words[1] = ub;
    e.words[2] = uc;
    return e;
}

// A lumpy body of revolution: a pole at each end and eight rings of eight vertices,
// vertex 1 + ring x 8 + segment; the faces of the caps and the bands as triangles.
struct lump {
    std::vector<fx_prims_vertex> vertices;
    std::vector<fx_prims_entry> faces;
};

// Segment 8 wraps to 0 and closes the ring: ring 7, segment 8 is vertex 57, the same as segment 0.
int16_t ring_vertex(int32_t ring, int32_t seg) {
    return int16_t(1 + ring * 8 + (seg & 7));
}

// y and r must hold eight values, one for each ring. Radii vary by up to spread and heights by
// half of it, while the poles stay put; depth_scale squeezes z alone.
lump lump_of(const double *y, const double *r, double top, double bottom, double depth_scale,
             uint32_t seed, int32_t spread) {
    lump l;
    jitter j{seed};
    l.vertices.push_back({0, rounded(top), 0});
    for (int32_t k = 0; k < 8; k++)
        for (int32_t s = 0; s < 8; s++) {
            const double a = (s + 0.5 * (k & 1)) * TURN / 8;
            const double rr = r[k] + j.next(spread);
            l.vertices.push_back({rounded(rr * std::sin(a)), rounded(y[k] + j.next(spread / 2)),
                                  rounded(rr * std::cos(a) * depth_scale)});
        }
    l.vertices.push_back({0, rounded(bottom), 0});
    const int16_t last = 65;
    // The top cap names segment s + 1 before s and the bottom cap the reverse, as the two face
    // opposite ways.
    for (int32_t s = 0; s < 8; s++)
        l.faces.push_back(textured_tri(0, ring_vertex(0, s + 1), ring_vertex(0, s), uv(128, 0),
                                       uv(32 * (s + 1), 32), uv(32 * s, 32)));
    for (int32_t k = 0; k < 7; k++)
        for (int32_t s = 0; s < 8; s++) {
            const int16_t a = ring_vertex(k, s), b = ring_vertex(k, s + 1);
            const int16_t c = ring_vertex(k + 1, s), d = ring_vertex(k + 1, s + 1);
            const int32_t v0 = 32 + 24 * k, v1 = 56 + 24 * k;
            // The two triangles of a cell share the edge from b to c. Seven bands of eight cells
            // give 112, and the caps bring the total to 128.
            l.faces.push_back(
                textured_tri(a, b, c, uv(32 * s, v0), uv(32 * (s + 1), v0), uv(32 * s, v1)));
            l.faces.push_back(
                textured_tri(b, d, c, uv(32 * (s + 1), v0), uv(32 * (s + 1), v1), uv(32 * s, v1)));
        }
    for (int32_t s = 0; s < 8; s++)
        l.faces.push_back(textured_tri(ring_vertex(7, s), ring_vertex(7, s + 1), last,
                                       uv(32 * s, 224), uv(32 * (s + 1), 224), uv(128, 255)));
    return l;
}

} // namespace

fx_prims_list ice_block_mesh(void) {
    const double y[8] = {120, 300, 480, 660, 840, 1020, 1200, 1340};
    const double r[8] = {420, 700, 820, 860, 860, 820, 700, 420};
    lump l = lump_of(y, r, 0, 1450, 1.0, 0x1CEB, 60);
    fx_prims_list list;
    list.vertices = l.vertices;
    list.page_bits = 0x2F;
    list.groups[0] = l.faces;
    // The same faces shaded: pale blue at the top, deep blue at the bottom.
    for (const fx_prims_entry &f : l.faces) {
        fx_prims_entry g;
        for (int32_t i = 0; i < 3; i++) {
            g.refs[i] = f.refs[i];
            // depth runs from 0 at y 0 to 64 at y 1450, so the colour goes from (72, 96, 144) to
            // (8, 32, 112) and no channel falls below 0.
            const int32_t depth = list.vertices[size_t(f.refs[i])].y * 64 / 1450;
            g.words[i] = colour(uint8_t(72 - depth), uint8_t(96 - depth), uint8_t(144 - depth / 2),
                                i == 0 ? GOURAUD_TRI : 0);
        }
        list.groups[2].push_back(g);
    }
    return list;
}

fx_prims_list crystal_cluster_mesh(void) {
    constexpr int32_t SPOKES = 16, RINGS = 7;
    // Ring k of spoke s: every other spoke reaches out as a spike.
    const int16_t ring_y[RINGS] = {-470, -380, -290, -200, -120, -50, 0};
    const int16_t ring_r[RINGS] = {60, 130, 200, 270, 340, 420, 520};
    fx_prims_list list;
    list.page_bits = 0x2F;
    jitter j{0xC4157A1};
    for (int32_t s = 0; s < SPOKES; s++)
        for (int32_t k = 0; k < RINGS; k++) {
            const double a = s * TURN / SPOKES;
            // Odd spokes stay at 0.55 of the ring radius, every fourth reaches 1.25 and the rest
            // 1.0: at the lowest ring 286, 650 and 520 before jitter.
            const double reach = (s & 1) ? 0.55 : 1.0 + (s % 4 == 0 ? 0.25 : 0.0);
            const double rr = ring_r[k] * reach + j.next(12);
            list.vertices.push_back({rounded(rr * std::sin(a)),
                                     int16_t(ring_y[k] * ((s & 1) ? 0.7 : 1.0) + j.next(10)),
                                     rounded(rr * std::cos(a))});
        }
    list.vertices.push_back({0, -560, 0});
    // Spoke 16 becomes spoke 0, which joins the last cells to the first.
    auto ref = [](int32_t s, int32_t k) { return int16_t((s % SPOKES) * RINGS + k); };
    const int16_t apex = SPOKES * RINGS;
    auto tex_uv = [](int32_t s, int32_t k) { return uv(16 * s, 36 * k); };
    for (int32_t s = 0; s < SPOKES; s++)
        list.groups[0].push_back(textured_tri(ref(s + 1, 0), ref(s, 0), apex, tex_uv(s + 1, 0),
                                              tex_uv(s, 0), uv(128, 0)));
    // Only the upper four bands are textured; the shaded quads further down cover all six.
    for (int32_t k = 0; k < 4; k++)
        for (int32_t s = 0; s < SPOKES; s++) {
            fx_prims_entry q;
            q.refs[0] = ref(s, k + 1), q.refs[1] = ref(s, k);
            q.refs[2] = ref(s + 1, k + 1), q.refs[3] = ref(s + 1, k);
            q.shade = GREY;
            q.words[0] = tex_uv(s, k + 1) | uint32_t(PALETTE) << 16;
            q.words[1] = tex_uv(s, k);
            q.words[2] = tex_uv(s + 1, k + 1);
            q.words[3] = tex_uv(s + 1, k);
            list.groups[1].push_back(q);
        }
    // Paler with each ring outward: (40, 64, 112) at ring 0, (88, 112, 136) at ring 6.
    auto ice = [](int32_t k, uint8_t code) {
        return colour(uint8_t(40 + 8 * k), uint8_t(64 + 8 * k), uint8_t(112 + 4 * k), code);
    };
    for (int32_t s = 0; s < SPOKES; s++) {
        fx_prims_entry g;
        g.refs[0] = ref(s + 1, 0), g.refs[1] = ref(s, 0), g.refs[2] = apex;
        g.words[0] = ice(0, GOURAUD_TRI), g.words[1] = ice(0, 0), g.words[2] = ice(0, 0);
        list.groups[2].push_back(g);
    }
    for (int32_t k = 0; k < RINGS - 1; k++)
        for (int32_t s = 0; s < SPOKES; s++) {
            fx_prims_entry g;
            g.refs[0] = ref(s, k + 1), g.refs[1] = ref(s, k);
            g.refs[2] = ref(s + 1, k + 1), g.refs[3] = ref(s + 1, k);
            g.words[0] = ice(k + 1, GOURAUD_QUAD), g.words[1] = ice(k, 0);
            g.words[2] = ice(k + 1, 0), g.words[3] = ice(k, 0);
            list.groups[3].push_back(g);
        }
    return list;
}

fx_prims_list seal_disc_mesh(void) {
    // A lens across the x-y plane: its rings run from the upper rim to the lower one.
    const double y[8] = {-270, -200, -120, -40, 40, 120, 200, 270};
    const double r[8] = {120, 210, 270, 300, 300, 270, 210, 120};
    // The depth scale of 0.2 turns the widest radius, 300, into about 60 units of z.
    lump l = lump_of(y, r, -320, 320, 0.2, 0x5EA1D, 8);
    fx_prims_list list;
    list.vertices = l.vertices;
    list.page_bits = 0xAC;
    list.groups[0] = l.faces;
    for (const fx_prims_entry &f : l.faces) {
        fx_prims_entry back = f;
        // Swapping two corners reverses the winding, and their texel words are swapped too so each
        // corner keeps its texel. Word 0 belongs to the corner that stays and comes out unchanged,
        // palette included.
        std::swap(back.refs[1], back.refs[2]);
        back.words[0] = (f.words[0] & 0xFFFF0000u) | (f.words[0] & 0xFFFF);
        back.words[1] = f.words[2];
        back.words[2] = f.words[1];
        list.groups[0].push_back(back);
    }
    return list;
}

std::vector<uint8_t> ice_seal_mesh_bytes(const std::string &name) {
    if (name == "ice_block") return fx_prims_bytes(ice_block_mesh());
    if (name == "crystal") return fx_prims_bytes(crystal_cluster_mesh());
    if (name == "seal") return fx_prims_bytes(seal_disc_mesh());
    return {};
}

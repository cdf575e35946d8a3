/*
 * Computes sphere shapes as little-endian byte tables. sphere_mesh builds a closed triangle model
 * with one vertex at each pole, and sphere_points a bare table of vertices that stays clear of the
 * poles. The second appends to the caller's buffer, so several shapes lie one after another at a
 * fixed stride. The public functions only choose sizes and shape numbers; no state is kept between
 * calls.
 */
#include "nova_mesh_writer.h"

#include <algorithm>
#include <cmath>

#include "bytes/bytes.h"

namespace {

struct point {
    int16_t x, y, z;
};

// The vertices are the first pole, the rings from there on, then the other pole: 2 + (rings - 1) *
// segments. Each ring in between adds two faces per segment, 2 * segments * (rings - 1) in all.
std::vector<uint8_t> sphere_mesh(int32_t rings, int32_t segments, int32_t r) {
    std::vector<point> v;
    v.push_back({0, int16_t(-r), 0});
    for (int32_t i = 1; i < rings; i++) {
        const double a = M_PI * i / rings;
        for (int32_t j = 0; j < segments; j++) {
            const double b = 2 * M_PI * j / segments;
            v.push_back({int16_t(std::lround(r * std::sin(a) * std::cos(b))),
                         int16_t(std::lround(-r * std::cos(a))),
                         int16_t(std::lround(r * std::sin(a) * std::sin(b)))});
        }
    }
    v.push_back({0, int16_t(r), 0});
    const int32_t last = int32_t(v.size()) - 1;
    // Turns a grid place into a vertex index. Every segment of the first and last ring falls on
    // the one pole vertex, and the segment wraps so that the last column closes on the first: with
    // 16 segments at(2, 16) is 17, the same as at(2, 0).
    auto at = [&](int32_t ring, int32_t seg) {
        if (ring <= 0) return 0;
        if (ring >= rings) return last;
        return 1 + (ring - 1) * segments + (seg % segments);
    };
    struct face {
        int32_t a, b, c, ring, seg;
    };
    std::vector<face> faces;
    for (int32_t i = 0; i < rings; i++)
        for (int32_t j = 0; j < segments; j++) {
            // Each grid cell is cut into two triangles. At a pole one of them would have two
            // corners on the same vertex, so it is left out.
            if (i > 0) faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j), i, j});
            if (i < rings - 1)
                faces.push_back({at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), i, j});
        }
    // Size word, vertices, section head, faces and 8 closing bytes: 17 rings of 16 take 4 + 2064 +
    // 4 + 8192 + 8 = 10272. The zero fill supplies the bytes that are not written below.
    std::vector<uint8_t> out(4 + 8 * v.size() + 4 + 16 * faces.size() + 8, 0);
    put_le32(out.data(), uint32_t(8 * v.size()));
    for (size_t k = 0; k < v.size(); k++) {
        uint8_t *p = out.data() + 4 + 8 * k;
        put_le16(p, uint16_t(v[k].x));
        put_le16(p + 2, uint16_t(v[k].y));
        put_le16(p + 4, uint16_t(v[k].z));
    }
    uint8_t *q = out.data() + 4 + 8 * v.size();
    put_le16(q, uint16_t(faces.size()));
    put_le16(q + 2, 0x0100); // page 0, 8-bit texels
    q += 4;
    for (const face &f : faces) {
        // Corners are stored as byte offsets into the vertex block, vertex 17 as 136, so a model
        // must stay below 8192 vertices.
        put_le16(q, uint16_t(8 * f.a));
        put_le16(q + 2, uint16_t(8 * f.b));
        put_le16(q + 4, uint16_t(8 * f.c));
        q[6] = 128;
        // The last column would end at 256, which wraps to 0 in a byte, hence the limit of 255.
        // The rows are scaled by 255 and need none.
        const int32_t u0 = f.seg * 256 / segments, u1 = std::min((f.seg + 1) * 256 / segments, 255);
        const int32_t v0 = f.ring * 255 / rings, v1 = (f.ring + 1) * 255 / rings;
        q[8] = uint8_t(u0), q[9] = uint8_t(v0);
        put_le16(q + 10, 0);
        q[12] = uint8_t(u1), q[13] = uint8_t(v0);
        q[14] = uint8_t(u0), q[15] = uint8_t(v1);
        q += 16;
    }
    return out;
}

// Points on bands centred between the poles (none at a pole), the radius rippled by waves
// round and down the sphere, squashed by flat at the poles and swollen by it round the
// equator; appended to out, 8 bytes a point.
void sphere_points(int32_t rings, int32_t segments, double r, double flat, double ripple,
                   int32_t waves, std::vector<uint8_t> *out) {
    for (int32_t i = 0; i < rings; i++) {
        // The half step keeps the bands off the poles: 30 rings run from 3 to 177 degrees.
        const double a = M_PI * (i + 0.5) / rings;
        for (int32_t j = 0; j < segments; j++) {
            const double b = 2 * M_PI * j / segments;
            // A whole number of waves lets the ripple meet itself after a full turn. With waves 0
            // the sine is 0 and the radius stays r.
            const double k = r * (1 + ripple * std::sin(waves * a) * std::cos(waves * b));
            uint8_t p[8] = {};
            put_le16(p, uint16_t(int16_t(std::lround(k * std::sin(a) * std::cos(b) * (1 + flat)))));
            put_le16(p + 2, uint16_t(int16_t(std::lround(-k * std::cos(a) * (1 - flat)))));
            put_le16(p + 4,
                     uint16_t(int16_t(std::lround(k * std::sin(a) * std::sin(b) * (1 + flat)))));
            out->insert(out->end(), p, p + 8);
        }
    }
}

} // namespace

std::vector<uint8_t> nova_dwarf_sphere_bytes(void) {
    return sphere_mesh(17, 16, 1000);
}

std::vector<uint8_t> nova_inner_sphere_bytes(void) {
    return sphere_mesh(11, 16, 1000);
}

// Both shapes use the same grid, so vertex n of one belongs to vertex n of the other.
std::vector<uint8_t> nova_giant_shape_bytes(void) {
    std::vector<uint8_t> out;
    sphere_points(30, 36, 500, 0, 0, 0, &out);
    sphere_points(30, 36, 500, 0.25, 0.04, 6, &out);
    return out;
}

std::vector<uint8_t> nova_sun_key_bytes(void) {
    std::vector<uint8_t> out;
    // From key 0 to 7 the radius goes from 300 to 720, the ripple from 0 to 0.14 and the waves
    // from 3 to 10. The grid, 24 * 26, has to agree with NOVA_SUN_POINTS.
    for (int32_t k = 0; k < NOVA_SUN_KEYS; k++)
        sphere_points(24, 26, 300 + 60 * k, 0, 0.02 * k, 3 + k, &out);
    return out;
}

// A one-triangle model in memory and little-endian readers for execute-buffer bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "bytes/bytes.h"
#include "graphics/dx_rend.h"
#include "polygon/polygon.h"

namespace execbuf_test {

// Builds the small inputs that execute-buffer tests compile and reads typed values out of raw
// bytes. The readers make a new byte_reader on each call, so offsets count from the start of the
// vector and no position carries over. A tri_model is wired to its own arrays, while ids() makes
// the bit masks that plain_state() places in an otherwise fixed render_state.
inline uint32_t u32_at(const std::vector<uint8_t> &b, size_t at) {
    return byte_reader(b.data(), b.size()).u32_at(at);
}

inline uint16_t u16_at(const std::vector<uint8_t> &b, size_t at) {
    return byte_reader(b.data(), b.size()).u16_at(at);
}

inline float f32_at(const std::vector<uint8_t> &b, size_t at) {
    byte_reader r(b.data(), b.size());
    // The float read takes no offset, so the reader is moved there first.
    r.seek(at);
    return r.f32();
}

// Three vertices and one polygon, as the whole model or as its single group record.
struct tri_model {
    polygon_vector positions[3];
    polygon_vector normals[3];
    polygon_uv uvs[3];
    uint32_t colors[3];
    polygon_record polygon;
    polygon_group group;
    polygon_data data;

    explicit tri_model(int mode) {
        // Used as pixels, these corners enclose (150, 150), since 150 + 150 is below 400.
        static const float xy[3][2] = {{100, 100}, {300, 100}, {100, 300}};
        for (int i = 0; i < 3; i++) {
            positions[i] = {xy[i][0], xy[i][1], 0.5f};
            normals[i] = {0.0f, 0.0f, -1.0f};
            uvs[i] = {0.25f * float(i), 0.5f};
            colors[i] = 0xFFFF0000u; // opaque red
        }
        polygon = {};
        polygon.vertex[0] = 0;
        polygon.vertex[1] = 1;
        polygon.vertex[2] = 2;
        group = {};
        group.polygon_count = 1;
        group.vertex_count = 3;
        group.textured = 1;
        data = {};
        data.version = 1;
        data.vertex_mode = mode;
        data.vertex_count = 3;
        data.normal_count = 3;
        data.uv_count = 3;
        data.vertex_color_count = 3;
        data.polygon_count = 1;
        data.group_count = 1;
        data.vertices = positions;
        data.normals = normals;
        data.uvs = uvs;
        data.vertex_colors = colors;
        data.polygons = &polygon;
        data.groups = &group;
    }
    // data points into this object's own arrays, so a copy would still refer to the source's.
    tri_model(const tri_model &) = delete;
};

// A render_state with only the given ids in its mask and value.
inline render_state plain_state(uint32_t mask, uint32_t value) {
    render_state s = {};
    s.created = 1;
    s.compile = 1;
    // An id in mask but not in value is switched off explicitly, not left alone.
    s.mask = mask;
    s.value = value;
    s.shade_mode = 2;
    s.ambient = 0xFFFFFFFFu;
    s.src_blend = 2;
    s.dest_blend = 1;
    s.blend_mode = 4;
    s.alpha = 255;
    return s;
}

// ids({0, 3}) gives 9; repeated ids change nothing, and ids must stay within 0 to 31.
inline uint32_t ids(std::initializer_list<int> list) {
    uint32_t m = 0;
    for (int id : list)
        m |= 1u << id;
    return m;
}

} // namespace execbuf_test

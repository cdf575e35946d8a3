#include "poly_parts_writer.h"

#include <algorithm>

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
    if (model.count_zero) {
        if (!model.parts.empty() && !absent(0)) mdl.root = fx_prims_bytes(model.parts[0]);
    } else {
        for (size_t i = 0; i < model.parts.size(); i++) {
            raw_mdl_bone bone;
            bone.parent = i == 0 ? -1 : 0;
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

uint32_t uv(int32_t u, int32_t v) {
    return uint32_t(u & 255) | uint32_t(v & 255) << 8;
}

uint32_t colour(uint8_t r, uint8_t g, uint8_t b, uint8_t code = 0) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(code) << 24;
}

constexpr uint32_t PALETTE = 0x3ff0u << 16;

} // namespace

fx_prims_list poly_box_part(int16_t size, int16_t x, int16_t y, int16_t z, uint16_t page) {
    fx_prims_list l;
    const int16_t h = int16_t(size / 2);
    for (int32_t i = 0; i < 8; i++)
        l.vertices.push_back({int16_t(x + (i & 1 ? h : -h)), int16_t(y + (i & 2 ? h : -h)),
                              int16_t(z + (i & 4 ? h : -h))});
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
    for (int32_t t = 0; t < 2; t++) {
        fx_prims_entry e;
        const int16_t *f = faces[4];
        e.refs[0] = f[0];
        e.refs[1] = f[t + 1];
        e.refs[2] = f[t + 2];
        e.words[0] = colour(200, 60, 40, 0x30);
        e.words[1] = colour(160, 40, 30);
        e.words[2] = colour(120, 30, 20);
        l.groups[2].push_back(e);
    }
    fx_prims_entry q;
    for (int32_t i = 0; i < 4; i++) {
        q.refs[i] = faces[5][i];
        q.words[i] = colour(uint8_t(60 + 40 * i), 90, 160, i == 0 ? 0x38 : 0);
    }
    l.groups[3].push_back(q);
    return l;
}

std::vector<uint8_t> poly_sample_model(int32_t parts) {
    poly_model_src m;
    for (int32_t i = 0; i < parts; i++)
        m.parts.push_back(poly_box_part(int16_t(200 + 20 * i), 0, 0, 0, uint16_t(0x1C + (i & 3))));
    return poly_model_bytes(m);
}

std::vector<uint8_t> prim_model_bytes(const prim_model_src &model) {
    std::vector<uint8_t> out;
    byte_writer w(&out);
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
        for (int32_t i = 0; i < 3; i++)
            w.u32(e.words[i] & 0x00FFFFFFu);
    }
    return out;
}

// Shared helpers of the polygon tests: a fresh data root, models built through the build
// lists, and raw file access for patching polygon files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "file/file.h"
#include "graphics/dx_rend.h"
#include "host/host_file.h"
#include "list/list.h"
#include "polygon/polygon.h"
#include "tool_file.h"
#include "support/test_folder.h"

// One triangle corner as add_group takes it; three in a row make a triangle. The uv is read only
// when the group is textured, and source goes to polygon_add_vertex with the position and colour.
struct poly_corner {
    polygon_vector position;
    uint32_t color;
    polygon_uv uv;
    int32_t source;
};

class poly_root : public testing::Test {
  protected:
    std::string root;

    void SetUp() override {
        root = test_folder();
        host_set_data_root(root.c_str());
    }
    void TearDown() override {
        host_set_data_root(nullptr);
        std::error_code ec;
    }
    std::string host(const std::string &name) const { return root + "/" + name; }
    std::vector<uint8_t> bytes(const std::string &name) const {
        std::vector<uint8_t> out;
        tool_read_file(host(name).c_str(), &out);
        return out;
    }
    // ASSERT_TRUE leaves just this helper when the write fails, so the calling test runs on with
    // the failure recorded.
    void put_bytes(const std::string &name, const std::vector<uint8_t> &data) const {
        ASSERT_TRUE(tool_write_file(host(name).c_str(), data.data(), data.size()));
    }
    // The name goes to polygon_read as it stands, without host(), because the data root set in
    // SetUp resolves it. The caller frees the model with polygon_free.
    polygon_data *read(const std::string &name, int with_lists = 0) const {
        file_mode mode;
        file_mode_init(FILE_MODE_READ, &mode);
        return polygon_read(&mode, with_lists, name.c_str());
    }
};

inline uint32_t le32(const std::vector<uint8_t> &b, size_t at) {
    return byte_reader(b.data(), b.size()).u32_at(at);
}

inline void set_le32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    byte_writer(b.data(), b.size()).u32_at(at, v);
}

// Appends a group of triangles (three corners each) with a plain render state.
inline void add_group(polygon_data *p, int32_t kind, int textured,
                      const std::vector<poly_corner> &corners, int32_t blend_mode = 4) {
    polygon_build_lists *b = p->build_lists;
    polygon_group g{};
    g.kind = kind;
    // The first_ values are the list lengths before this group's corners go in, so they have to be
    // taken ahead of the polygon_add_vertex loop. With six vertices already listed, first_vertex
    // is 6.
    g.first_polygon = b->polygons->count;
    g.polygon_count = int32_t(corners.size() / 3);
    g.first_vertex = b->vertices->count;
    g.vertex_count = int32_t(corners.size());
    g.first_uv = b->uvs->count;
    g.textured = textured;
    polygon_add_group(&g, p);
    render_state s{};
    s.created = 1;
    s.value = 0x20002;
    s.mask = 0x20002;
    s.blend_mode = blend_mode;
    polygon_add_render_state(&s, p);
    for (size_t i = 0; i < corners.size(); i++) {
        const poly_corner &c = corners[i];
        polygon_add_vertex(c.source, &c.color, textured ? &c.uv : nullptr, nullptr, &c.position, p);
        // The third corner of each triple closes a triangle. Its vertex numbers count from the
        // group's own start, not from the whole list: i = 5 gives 3, 4, 5 even in a second group.
        // One or two corners left over would add vertices but no polygon.
        if (i % 3 == 2) {
            polygon_record r{};
            for (int k = 0; k < 3; k++)
                r.vertex[k] = uint16_t(i - 2 + k);
            polygon_add_polygon(&r, p);
        }
    }
}

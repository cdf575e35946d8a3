// The ring-model writer: a polygon file with one vertex for each point, divided by the
// vertex scale and made from the point's index as its source, a fan at each cap and two triangles a
// square; the counts it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/file.h"
#include "fx_ring_model_writer.h"
#include "host/host_file.h"
#include "polygon/polygon.h"
#include "support/test_folder.h"
#include "tool_file.h"

namespace {

fx_ring_model_spec ring_spec(int rings, int segments) {
    fx_ring_model_spec s;
    s.rings = rings;
    s.segments = segments;
    s.vertex_scale = 50;
    for (int i = 0; i < 2 + rings * segments; i++)
        s.points.push_back({int16_t(100 * i), int16_t(-50 * i), int16_t(25 * i), 0});
    return s;
}

TEST(FxRingModelWriter, VerticesInTheShapesOrderFromTheirOwnSources) {
    const std::string dir = test_folder();
    const fx_ring_model_spec spec = ring_spec(3, 5);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(fx_ring_model_polygon(spec, &bytes, &error)) << error;
    ASSERT_TRUE(tool_write_file((dir + "/R.P").c_str(), bytes.data(), bytes.size()));
    host_set_data_root(dir.c_str());
    file_mode mode;
    file_mode_init(FILE_MODE_READ, &mode);
    polygon_data *p = polygon_read(&mode, 0, "R.P");
    host_set_data_root(nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->vertex_count, 17);
    ASSERT_NE(p->source_indices, nullptr);
    std::vector<int> seen(17, 0);
    for (int i = 0; i < 17; i++) {
        const int s = p->source_indices[i];
        ASSERT_GE(s, 0);
        ASSERT_LT(s, 17);
        seen[size_t(s)]++;
        EXPECT_FLOAT_EQ(p->vertices[i].x, 2.0f * s) << "divided by the vertex scale";
        EXPECT_FLOAT_EQ(p->vertices[i].y, -1.0f * s);
        EXPECT_FLOAT_EQ(p->vertices[i].z, 0.5f * s);
    }
    EXPECT_EQ(seen, std::vector<int>(17, 1)) << "every point once";
    // Two fans of 5 and two rings' squares of 5, two triangles each.
    EXPECT_EQ(p->polygon_count, 2 * 5 + 2 * 2 * 5);
    polygon_free(p);
}

TEST(FxRingModelWriter, RefusesPointsThatAreNotItsRings) {
    struct the_case {
        int rings, segments, drop, scale;
    } cases[] = {{3, 5, 1, 50}, {0, 5, 0, 50}, {3, 2, 0, 50}, {3, 5, 0, 0}};
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.rings * 100 + c.segments);
        fx_ring_model_spec spec = ring_spec(c.rings, c.segments);
        spec.points.resize(spec.points.size() - size_t(c.drop));
        spec.vertex_scale = c.scale;
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(fx_ring_model_polygon(spec, &bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace

// Vertex loads and clipping: outcodes at the viewport's bounds and the depth range, the
// capacity, rejection, the facing test with culling on and off, the screen-edge fan and
// near-plane clipping of transformed vertices.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "graphics/sw/sw_triangle.h"
#include "sw_fixture.h"

namespace {

using sw_test::tl;

std::vector<SW_VERTEX *> drawn; // the first vertex of each triangle handed on
int triangles = 0;

void count_triangle(SW_VERTEX *a, SW_VERTEX *, SW_VERTEX *, span_routine_set *, sw_raster *) {
    drawn.push_back(a);
    triangles++;
}

class Vertex : public sw_test::sw_fixture {
  protected:
    void SetUp() override {
        sw_fixture::SetUp();
        drawn.clear();
        triangles = 0;
    }
    void count() { s->raster.triangle = count_triangle; }
    uint32_t outcode(float x, float y, float z = 0.5f, float rhw = 1.0f) {
        host_d3d_tlvertex v = tl(x, y, 0xFFFFFFFFu, z, 0, 0, rhw);
        sw_load_tl_vertices(1, &v, s->vb, &s->raster);
        return s->vb->vertices[0].clip;
    }
    std::vector<host_d3d_tlvertex> loaded; // the vertices keep pointing at their sources
    void load(const std::vector<host_d3d_tlvertex> &v) {
        loaded = v;
        sw_load_tl_vertices(int32_t(loaded.size()), loaded.data(), s->vb, &s->raster);
    }
    SW_VERTEX *vertex(int i) { return &s->vb->vertices[i]; }
};

TEST_F(Vertex, OutcodesAtTheBoundsAndTheDepthRange) {
    EXPECT_EQ(outcode(64.0f, 32.0f), 0u); // the right and bottom bounds are inside
    EXPECT_EQ(outcode(65.0f, 10.0f), uint32_t(SW_CLIP_RIGHT));
    EXPECT_EQ(outcode(10.0f, 33.0f), uint32_t(SW_CLIP_BOTTOM));
    EXPECT_EQ(outcode(-0.5f, -0.5f), uint32_t(SW_CLIP_LEFT | SW_CLIP_TOP));
    EXPECT_EQ(outcode(0.0f, 0.0f), 0u);
    EXPECT_EQ(outcode(5, 5, -0.25f), uint32_t(SW_CLIP_NEAR));
    EXPECT_EQ(outcode(5, 5, 1.0f), uint32_t(SW_CLIP_FAR));
    EXPECT_EQ(outcode(5, 5, 0.5f, 0.0f), uint32_t(SW_CLIP_BEHIND));
    // Coordinates too large for a pixel, and NaN, count as outside.
    EXPECT_EQ(outcode(3e20f, 5), uint32_t(SW_CLIP_RIGHT));
    EXPECT_NE(outcode(std::numeric_limits<float>::quiet_NaN(), 5) & 3u, 0u);
    EXPECT_EQ(outcode(5, 5, std::numeric_limits<float>::quiet_NaN()), uint32_t(SW_CLIP_FAR));
    // A visible vertex is prepared: snapped to its pixel, its depth in the band.
    sw_vertex_buffer_set_depth(16384.0f, 16384.0f, s->vb);
    outcode(5.75f, 7.25f, 0.5f);
    EXPECT_EQ(vertex(0)->visible, 1);
    EXPECT_EQ(vertex(0)->x, 5.0f);
    EXPECT_EQ(vertex(0)->y, 7.0f);
    EXPECT_EQ(vertex(0)->z, 16384.0f + 8192.0f);
}

TEST_F(Vertex, MoreVerticesThanTheCapacityDrawNothing) {
    std::vector<host_d3d_tlvertex> v(2049, tl(10, 10));
    v[1] = tl(30, 10);
    v[2] = tl(10, 30);
    const uint16_t indices[3] = {0, 1, 2};
    std::string text =
        debug_text([&] { sw_draw_batch_triangles(0, 2049, indices, 1, v.data(), app); });
    EXPECT_EQ(text, "ERROR: SW VERTEX OVERFLOW \n");
    EXPECT_EQ(s->vb->clip_or, 0u);
    EXPECT_EQ(s->vb->clip_and, ~0u);
    EXPECT_EQ(changed(0), 0);
}

TEST_F(Vertex, PreTransformedTrianglesOutsideTheDepthRangeAreNotDrawn) {
    count();
    for (auto bad : {tl(30, 20, 0xFFFFFFFFu, -0.1f), tl(30, 20, 0xFFFFFFFFu, 1.0f),
                     tl(30, 20, 0xFFFFFFFFu, 0.5f, 0, 0, -1.0f)}) {
        load({tl(10, 10), tl(30, 10), bad});
        sw_clip_and_draw(0, 1, vertex(0), vertex(1), vertex(2), &s->raster.routines, &s->raster);
    }
    EXPECT_EQ(triangles, 0);
}

TEST_F(Vertex, ATriangleLeftOfTheViewportIsRejected) {
    count();
    load({tl(-30, 10), tl(-5, 10), tl(-5, 20)});
    EXPECT_EQ(s->vb->clip_and, uint32_t(SW_CLIP_LEFT));
    sw_clip_and_draw(0, 1, vertex(0), vertex(1), vertex(2), &s->raster.routines, &s->raster);
    EXPECT_EQ(triangles, 0);
}

TEST_F(Vertex, BackFacingClippedTrianglesNeedCullingOff) {
    count();
    // Counter-clockwise on the screen, across the left edge.
    load({tl(-10, 5), tl(20, 25), tl(20, 5)});
    sw_clip_and_draw(0, 0, vertex(0), vertex(1), vertex(2), &s->raster.routines, &s->raster);
    EXPECT_EQ(triangles, 0);
    sw_clip_and_draw(0, 1, vertex(0), vertex(1), vertex(2), &s->raster.routines, &s->raster);
    EXPECT_EQ(triangles, 2); // the left edge cuts a corner: four vertices, two triangles
}

TEST_F(Vertex, ATriangleCutByAllFourEdgesIsFiveFanTriangles) {
    count();
    load({tl(32, -10), tl(80, 28), tl(-16, 40)});
    EXPECT_EQ(s->vb->clip_or, 15u);
    sw_clip_and_draw(0, 0, vertex(0), vertex(1), vertex(2), &s->raster.routines, &s->raster);
    EXPECT_EQ(s->raster.stage_a.result_count, 7);
    EXPECT_EQ(triangles, 5);
    EXPECT_EQ(sw_fan_index(0, 0), 0);
    EXPECT_EQ(sw_fan_index(1, 0), 2);
    EXPECT_EQ(sw_fan_index(1, 1), 3);
    EXPECT_EQ(sw_fan_index(1, 2), 0);
    EXPECT_EQ(sw_fan_index(4, 1), 6);
    // Every fan vertex lies on its pixel inside the viewport.
    for (int i = 0; i < 7; i++) {
        const SW_VERTEX *v = s->raster.stage_a.result[i];
        EXPECT_GE(v->pixel_x.integer, 0);
        EXPECT_LE(v->pixel_x.integer, 64);
        EXPECT_GE(v->pixel_y.integer, 0);
        EXPECT_LE(v->pixel_y.integer, 32);
    }
}

// A clipped triangle drawn for real fills exactly the part inside the viewport.
TEST_F(Vertex, ClippedTrianglesDrawTheirInsidePart) {
    draw({tl(-40, -40), tl(200, -40), tl(-40, 200)}, {0, 1, 2});
    EXPECT_EQ(changed(0xFFFF), 0); // the whole frame is white
}

// A flat back face takes its colour from its first vertex when the load had no vertex
// outside, and from its third otherwise.
TEST_F(Vertex, BackFacesWithCullingOffTakeTheirColourFromTheSwap) {
    groups->values[RS_NO_CULL] = 1;
    const uint32_t A = 0xFFFF0000u, C = 0xFF0000FFu;
    draw({tl(10, 10, A), tl(10, 20, 0xFF00FF00u), tl(20, 10, C)}, {0, 1, 2});
    EXPECT_EQ(pixel(12, 12), rgb(A));
    fill_frame(0);
    draw({tl(10, 10, A), tl(10, 20, 0xFF00FF00u), tl(20, 10, C), tl(-50, 0)}, {0, 1, 2});
    EXPECT_EQ(pixel(12, 12), rgb(C));
    groups->values[RS_NO_CULL] = 0;
    fill_frame(0);
    draw({tl(10, 10, A), tl(10, 20, 0xFF00FF00u), tl(20, 10, C)}, {0, 1, 2});
    EXPECT_EQ(changed(0), 0);
}

// Indices past the vertices are skipped, not read.
TEST_F(Vertex, IndicesPastTheLoadAreSkipped) {
    draw({tl(10, 10), tl(20, 10), tl(10, 20)}, {0, 1, 7, 0, 1, 2});
    EXPECT_EQ(pixel(12, 12), 0xFFFF);
}

// Transformed vertices: x 32 x / z + 32, y 16 y / z + 16, depth (z - 1) / z, near 1.
class Transformed : public Vertex {
  protected:
    void SetUp() override {
        Vertex::SetUp();
        float_matrix m{};
        m.m[0][0] = 32;
        m.m[2][0] = 32;
        m.m[1][1] = 16;
        m.m[2][1] = 16;
        m.m[2][2] = 1;
        m.m[3][2] = -1;
        m.m[2][3] = 1;
        app->screen_matrix = m;
        float_matrix identity{};
        for (int i = 0; i < 4; i++)
            identity.m[i][i] = 1;
        sw_vertex_buffer_set_world(&identity, s->vb);
        sw_vertex_buffer_set_transform(&m, s->vb);
    }
    struct lvertex {
        float x, y, z, reserved;
        uint32_t color, specular;
        float u, v;
    };
    std::vector<lvertex> held; // the loaded vertices keep pointing at their sources
    void load3(const std::vector<lvertex> &v) {
        held = v;
        sw_transform_vertices(int32_t(held.size()), held.data(), s->vb, &s->raster);
    }
};

TEST_F(Transformed, TheNearPlaneCutsATriangle) {
    count();
    // One vertex in front of the near plane: a quadrilateral, two triangles.
    load3({{-0.5f, -0.5f, 2, 0, 0xFFFFFFFFu, 0, 0, 0},
           {0.5f, -0.5f, 2, 0, 0xFFFFFFFFu, 0, 0, 0},
           {0, 0.2f, 0.5f, 0, 0xFFFFFFFFu, 0, 0, 0}});
    EXPECT_EQ(vertex(2)->clip, uint32_t(SW_CLIP_NEAR));
    sw_clip_and_draw(1, 0, vertex(0), vertex(1), vertex(2), &s->raster.routines, &s->raster);
    EXPECT_EQ(triangles, 2);
    EXPECT_EQ(s->raster.stage_b.result_count, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_GE(s->raster.stage_b.result[i]->world[2], 1.0f - 1e-5f);
    // Behind the eye: clipped the same, never divided by its w. Seen from the camera the
    // part in front faces away, so it needs culling off.
    triangles = 0;
    load3({{-0.5f, -0.5f, 2, 0, 0xFFFFFFFFu, 0, 0, 0},
           {0.5f, -0.5f, 2, 0, 0xFFFFFFFFu, 0, 0, 0},
           {0, 0.2f, -3, 0, 0xFFFFFFFFu, 0, 0, 0}});
    EXPECT_EQ(vertex(2)->clip, uint32_t(SW_CLIP_BEHIND));
    sw_clip_and_draw(1, 1, vertex(0), vertex(1), vertex(2), &s->raster.routines, &s->raster);
    EXPECT_EQ(triangles, 2);
    // Pre-transformed vertices outside the depth range are not clipped, only dropped.
    triangles = 0;
    sw_clip_and_draw(0, 0, vertex(0), vertex(1), vertex(2), &s->raster.routines, &s->raster);
    EXPECT_EQ(triangles, 0);
}

TEST_F(Transformed, NearClippedTrianglesDraw) {
    const uint16_t indices[3] = {0, 1, 2};
    std::vector<lvertex> v = {{-0.5f, -0.5f, 2, 0, 0xFFFF0000u, 0, 0, 0},
                              {0.5f, -0.5f, 2, 0, 0xFFFF0000u, 0, 0, 0},
                              {0, 0.2f, 0.5f, 0, 0xFFFF0000u, 0, 0, 0}};
    sw_draw_batch_triangles(1, 3, indices, 1, v.data(), app);
    // The far edge lies at y = 12 from x = 24 to 40, the near plane's cut at y = 15.5.
    EXPECT_EQ(pixel(32, 13), rgb(0xFFFF0000u));
    EXPECT_EQ(pixel(32, 11), 0);
    EXPECT_EQ(pixel(32, 18), 0);
}

} // namespace

// Lines: integer clipping to the viewport, the stepping of each line shape, the routine
// choice by blend and shade mode, depth, and the debugging outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "graphics/dx_graph.h"
#include "graphics/sw/sw_driver.h"
#include "graphics/sw/sw_line.h"
#include "sw_fixture.h"

namespace {

using sw_test::tl;

class Line : public sw_test::sw_fixture {
  protected:
    void lines(const std::vector<host_d3d_tlvertex> &v) {
        std::vector<uint16_t> indices;
        for (size_t i = 0; i < v.size(); i++)
            indices.push_back(uint16_t(i));
        prim_chunk chunk{};
        chunk.vertices = reinterpret_cast<uint8_t *>(const_cast<host_d3d_tlvertex *>(v.data()));
        chunk.vertex_count = int32_t(v.size());
        chunk.indices = indices.data();
        chunk.index_count = int32_t(indices.size());
        select();
        sw_line_span_select(groups, &s->raster);
        sw_draw_line_chunk(&chunk, app);
    }
    std::vector<std::pair<int, int>> lit(uint16_t background = 0) const {
        std::vector<std::pair<int, int>> p;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (pixel(x, y) != background) p.push_back({x, y});
        return p;
    }
    line_clip_result clip(int x0, int y0, int x1, int y1) {
        line_clip_result r;
        line_clip(x0, y0, x1, y1, &r, app);
        return r;
    }
};

using points = std::vector<std::pair<int, int>>;

TEST_F(Line, ClippingToTheViewport) {
    EXPECT_EQ(clip(0, -10, 20, -5).rejected, 1); // above
    EXPECT_EQ(clip(-5, 40, 70, 50).rejected, 1); // below
    EXPECT_EQ(clip(70, 0, 80, 20).rejected, 1);  // right
    line_clip_result r = clip(-10, 0, 30, 10);   // crosses the left edge
    EXPECT_EQ(r.rejected, 0);
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 2); // 10 x 10 / 40, truncated
    EXPECT_EQ(r.x1, 30);
    // Upwards lines come back ordered downwards; horizontal ones keep their direction.
    r = clip(10, 20, 5, 2);
    EXPECT_EQ(r.y0, 2);
    EXPECT_EQ(r.x0, 5);
    EXPECT_EQ(r.dy, -18);
    r = clip(80, 4, -20, 4);
    EXPECT_EQ(r.x0, 63);
    EXPECT_EQ(r.x1, 0);
    r = clip(7, -5, 7, 40); // vertical
    EXPECT_EQ(r.y0, 0);
    EXPECT_EQ(r.y1, 31);
    r = clip(70, 10, 50, 30); // leftwards, in from the right
    EXPECT_EQ(r.rejected, 0);
    EXPECT_EQ(r.x0, 63);
    EXPECT_EQ(r.y0, 17);
}

TEST_F(Line, Shapes) {
    lines({tl(5, 5), tl(5, 5)});
    EXPECT_EQ(lit(), (points{{5, 5}}));
    fill_frame(0);
    fill_depth(0xFFFF);
    // x-major, dx 4, dy 1: one line down on the fourth step, when the fraction carries.
    lines({tl(0, 0), tl(4, 1)});
    EXPECT_EQ(lit(), (points{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}));
    fill_frame(0);
    fill_depth(0xFFFF);
    lines({tl(3, 3), tl(0, 6)}); // diagonal, leftwards down
    EXPECT_EQ(lit(), (points{{3, 3}, {2, 4}, {1, 5}, {0, 6}}));
    fill_frame(0);
    fill_depth(0xFFFF);
    lines({tl(2, 9), tl(2, 5)}); // vertical, upwards: drawn from the top
    EXPECT_EQ(lit().size(), 5u);
    fill_frame(0);
    fill_depth(0xFFFF);
    lines({tl(1, 1), tl(2, 5)}); // y-major
    EXPECT_EQ(lit().size(), 5u);
    EXPECT_EQ(lit().front(), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(lit().back(), (std::pair<int, int>{2, 5}));
    EXPECT_EQ(s->tri->pixel_total, 0); // lines do not count
}

TEST_F(Line, DiscardDrawsNothingUntilSetOff) {
    sw_set_discard(1, app);
    lines({tl(0, 0), tl(4, 1)});
    EXPECT_TRUE(lit().empty());
    sw_set_discard(0, app);
    lines({tl(0, 0), tl(4, 1)});
    EXPECT_EQ(lit().size(), 5u);
}

TEST_F(Line, DepthAndBlendModes) {
    lines({tl(0, 2, 0xFFFF0000u, 0.25f), tl(9, 2, 0xFFFF0000u, 0.25f)});
    EXPECT_EQ(pixel(4, 2), rgb(0xFFFF0000u));
    EXPECT_EQ(depth(4, 2), 4096);
    // Farther than what is there: not drawn.
    lines({tl(0, 2, 0xFF0000FFu, 0.5f), tl(9, 2, 0xFF0000FFu, 0.5f)});
    EXPECT_EQ(pixel(4, 2), rgb(0xFFFF0000u));
    // Additive: drawn where the test passes, depth left alone.
    groups->blend_mode = 1;
    lines({tl(0, 4, 0xFF0000FFu, 0.5f), tl(9, 4, 0xFF0000FFu, 0.5f)});
    EXPECT_EQ(pixel(4, 4), 0x001Eu); // half of full blue doubled: its low bit dropped
    EXPECT_EQ(depth(4, 4), 0xFFFF);
    fill_frame(0);
    for (int mode : {0, 2, 3}) {
        groups->blend_mode = mode;
        lines({tl(0, 6), tl(9, 6)});
    }
    EXPECT_EQ(lit().size(), 0u);
    // No depth clipping for lines: a vertex outside the depth range drops the line.
    groups->blend_mode = 4;
    lines({tl(0, 8, 0xFFFFFFFFu, -0.5f), tl(9, 8)});
    lines({tl(0, 9, 0xFFFFFFFFu, 1.0f), tl(9, 9)});
    EXPECT_EQ(lit().size(), 0u);
}

TEST_F(Line, GouraudLinesStepTheirColour) {
    groups->gouraud = 1;
    lines({tl(0, 1, 0xFF000000u), tl(8, 1, 0xFF800000u)});
    EXPECT_EQ(pixel(0, 1), rgb(0xFF000000u));
    EXPECT_EQ(pixel(4, 1), rgb(0xFF400000u));
    EXPECT_EQ(pixel(8, 1), rgb(0xFF800000u));
}

TEST_F(Line, DebuggingOutline) {
    SW_VERTEX a{}, b{}, c{};
    a.pixel_x = {0, 2};
    a.pixel_y = {0, 2};
    b.pixel_x = {0, 30};
    b.pixel_y = {0, 9};
    c.pixel_x = {0, 2};
    c.pixel_y = {0, 20};
    sw_draw_triangle_outline(0x1234, &a, &b, &c, app);
    EXPECT_EQ(pixel(2, 2), 0x1234);
    EXPECT_EQ(pixel(30, 9), 0x1234);
    EXPECT_EQ(pixel(2, 19), 0x1234);
    // Each x-major edge has one pixel per column, within one line of the true line.
    for (int x = 2; x <= 30; x++) {
        int n = 0;
        for (int y = 0; y < height; y++)
            if (pixel(x, y) == 0x1234 && y <= 2 + (x - 2) * 7 / 28 + 1 &&
                y >= 2 + (x - 2) * 7 / 28 - 1)
                n++;
        EXPECT_GE(n, 1) << x;
    }
    // Vertical: from the upper end, the lower end left out.
    fill_frame(0);
    sw_draw_line_bresenham(5, 10, 5, 4, 0x7777, app);
    int column = 0;
    for (int y = 0; y < height; y++)
        column += pixel(5, y) == 0x7777;
    EXPECT_EQ(column, 6);
    EXPECT_EQ(pixel(5, 10), 0);
    // Every pixel of long lines of every octant, ends included.
    for (auto [x0, y0, x1, y1] : std::vector<std::array<int, 4>>{
             {0, 0, 63, 31}, {63, 0, 0, 31}, {10, 31, 20, 0}, {0, 16, 63, 15}, {40, 2, 3, 29}}) {
        fill_frame(0);
        line_draw(x0, y0, x1, y1, 0x5555, app);
        const int major = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        EXPECT_EQ(int(lit().size()), major + 1) << x0 << "," << y0 << " " << x1 << "," << y1;
        EXPECT_EQ(pixel(x0, y0), 0x5555);
        EXPECT_EQ(pixel(x1, y1), 0x5555);
    }
    // The routines without a caller stay inside the frame.
    sw_draw_edge_list(&s->raster, app);
    sw_plot_triangle_vertices(0x1111, &a, &b, &c, app);
}

} // namespace

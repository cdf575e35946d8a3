// SPECIAL/TIMEDMG over the frame-log harness: only the first target is warped and struck,
// at frame 39; the patch around it is grabbed into a layer at frame 0 and that layer is
// kept until the mesh drawing it ends ten frames later; the centre stays 60 pixels inside
// the viewport; the stage dims by a quarter and comes back once only the tracking is left;
// the dials stand five times the centre's offset out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/fx/fx_world.h"
#include "effects/enemy/timedmg.h"
#include "effects/limit/limit_fixture.h"
#include "graphics/render_layer.h"

namespace {

using namespace limit_test;

render_layer_desc g_descs[4];
int g_next, g_freed[4], g_stale_asks;

render_layer_desc *fake_alloc(void) {
    if (g_next >= 4) return nullptr;
    g_descs[g_next] = {};
    g_descs[g_next].index = g_next;
    return &g_descs[g_next++];
}
// A held layer's picture; asking for one given back counts as a use after free.
prim_batch *fake_picture(int32_t i) {
    if (i < 0 || i >= g_next || g_freed[i]) {
        g_stale_asks++;
        return nullptr;
    }
    return fx_harness::batch(50 + i);
}
void fake_free(int32_t i) {
    g_freed[i]++;
}

class Timedmg : public limit_fixture {
  protected:
    void SetUp() override {
        limit_fixture::SetUp();
        fx_world.alloc_layer = fake_alloc;
        fx_world.layer_object = fake_picture;
        fx_world.free_layer = fake_free;
        g_next = 0;
        g_stale_asks = 0;
        std::fill(std::begin(g_freed), std::end(g_freed), 0);
        timedmg_handle = set({table(1), table(1)});
        timedmg_layer = -1;
    }
    void TearDown() override {
        timedmg_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Timedmg, OnlyTheFirstTargetIsWarpedAndStruck) {
    for (uint16_t mask : {0x10, 0x70, 0x60, 0}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_timedmg(mask, 0);
        const run_log r = run(70);
        if (!mask) {
            EXPECT_TRUE(r.hits.empty());
            EXPECT_EQ(r.end, 0);
            TearDown();
            continue;
        }
        const int first = mask & 0x10 ? 4 : 5;
        EXPECT_EQ(r.hits, (std::vector<at>{{39, first}}));
        EXPECT_EQ(r.sounds, (std::vector<at>{{4, 385}}));
        // A quarter dark from the start until the tracking is left alone after the mesh,
        // dials and hands end at 49.
        EXPECT_EQ(r.stage[10], 1024);
        EXPECT_EQ(r.stage[49], 1024);
        EXPECT_EQ(r.stage[r.end], 0);
        EXPECT_LE(r.end, 55);
        // 16 dials a frame for each of four dial tasks and two hands, frames 4-48.
        const std::vector<int> sprites = r.per_frame("quad batch 11 ");
        const std::vector<int> hands = r.per_frame("quad batch 10 ");
        EXPECT_EQ(sprites[3], 0);
        EXPECT_EQ(sprites[20], 64);
        EXPECT_EQ(hands[20], 2);
        EXPECT_EQ(sprites[49], 0);
        TearDown();
    }
}

// The grab is described at frame 0 around the centre; the mesh draws its 256 cells with it
// in frames 4-48 and gives it back when it ends, not when the timeline ends at 39.
TEST_F(Timedmg, TheGrabbedLayerIsKeptUntilTheMeshEnds) {
    start_fx_timedmg(0x10, 0);
    const run_log first = run(1);
    ASSERT_EQ(g_next, 1);
    const render_layer_desc &d = g_descs[0];
    EXPECT_EQ(d.batch_kind, 12);
    EXPECT_EQ(d.blend_mode, 4);
    EXPECT_EQ(d.color_key, 1);
    EXPECT_EQ(d.width, 121);
    EXPECT_EQ(d.height, 121);
    EXPECT_EQ(d.x_step, 1);
    EXPECT_EQ(d.x, timedmg_centre[0] - 60);
    EXPECT_EQ(d.y, timedmg_centre[1] - 60);
    std::vector<int> freed_at;
    const run_log r = run(60, [&](int f) {
        if (g_freed[0] && freed_at.empty()) freed_at.push_back(f);
    });
    EXPECT_EQ(freed_at, (std::vector<int>{49}));
    EXPECT_EQ(g_freed[0], 1);
    EXPECT_EQ(g_stale_asks, 0);
    const std::vector<int> cells = r.per_frame("packet 2c");
    for (int f = 0; f < 60; f++)
        EXPECT_EQ(cells[size_t(f)], f >= 3 && f <= 47 ? 256 : 0) << "frame " << f + 1;
    EXPECT_EQ(first.hits.size() + r.hits.size(), 1u);
}

// Without a free layer nothing is grabbed and the mesh draws nothing; the hit still lands.
TEST_F(Timedmg, WithoutALayerTheMeshDrawsNothing) {
    g_next = 4;
    start_fx_timedmg(0x10, 0);
    const run_log r = run(70);
    EXPECT_EQ(r.total(r.per_frame("packet 2c")), 0);
    EXPECT_EQ(g_stale_asks, 0);
    EXPECT_EQ(r.hits, (std::vector<at>{{39, 4}}));
}

// A target near an edge keeps the patch on screen: the centre stays 60 pixels in from each
// edge of the viewport.
TEST_F(Timedmg, TheCentreStaysInsideTheViewport) {
    const int left = fx_view.x + 60, right = fx_view.right - 60, top = fx_view.y + 60,
              bottom = fx_view.bottom - 60;
    const struct {
        int x, y, cx, cy;
    } cases[] = {{-500, -500, left, top},
                 {2000, 2000, right, bottom},
                 {left + 5, bottom - 5, left + 5, bottom - 5},
                 {fx_view.x + 10, fx_view.bottom, left, bottom}};
    for (const auto &c : cases) {
        timedmg_clamp_centre(c.x, c.y);
        EXPECT_EQ(timedmg_centre[0], c.cx) << c.x;
        EXPECT_EQ(timedmg_centre[1], c.cy) << c.y;
    }
}

TEST_F(Timedmg, TheMeshAndItsWarp) {
    fx_timedmg_build_mesh();
    EXPECT_EQ(timedmg_push[0], 4096);
    EXPECT_EQ(timedmg_push[8], 1024);
    EXPECT_EQ(timedmg_push[16], 0);
    EXPECT_EQ(timedmg_offset[16][0][0], 0);
    EXPECT_EQ(timedmg_offset[16][0][1], 60);
    EXPECT_EQ(timedmg_offset[16][4][0], 60);
    EXPECT_EQ(timedmg_offset[0][7][0], 0);
    const struct {
        int a, d, b, c;
    } warp[] = {{0, 0, 0, 0},         {5, 750, 0, 0},        {12, 1500, 0, 0},
                {15, 1500, -7680, 0}, {17, 900, -8704, 204}, {25, 0, -12800, 512},
                {35, 0, -17920, 512}, {44, 0, -22528, 52}};
    for (const auto &w : warp) {
        int d, b, c;
        timedmg_warp(w.a, &d, &b, &c);
        EXPECT_EQ(d, w.d) << w.a;
        EXPECT_EQ(b, w.b) << w.a;
        EXPECT_EQ(c, w.c) << w.a;
    }
    const struct {
        int b, colour, radius;
    } dial[] = {{0, 0, 0}, {5, 64, 500}, {20, 128, 1000}, {40, 64, 3000}, {44, 13, 4600}};
    for (const auto &w : dial) {
        int colour, radius;
        timedmg_dial(w.b, &colour, &radius);
        EXPECT_EQ(colour, w.colour) << w.b;
        EXPECT_EQ(radius, w.radius) << w.b;
    }
}

// Each dial stands where its ring point projects onto the 640 x 480 picture, less the
// picture's centre, moved by five times the centre's offset in the console's 320 x 240
// screen, at 2.5 times the projection distance. In its first frame the ring has no size:
// all 64 dials stand at the projection of its middle.
TEST_F(Timedmg, TheDialsStandFiveTimesTheCentresOffsetOut) {
    start_fx_timedmg(0x10, 0);
    const run_log r = run(5);
    const int depth = psx_get_geom_screen() * 5 / 2;
    psx_matrix frame{};
    psx_identity_matrix(&frame);
    frame.t[2] = depth;
    psx_set_rot_matrix(&frame);
    psx_set_trans_matrix(&frame);
    const psx_svector middle = {0, 0, 0, 0};
    int16_t sxy[2] = {0, 0};
    int32_t pz = 0, flag = 0;
    psx_rot_trans_pers_float(&middle, sxy, &pz, &flag);
    const int want[3] = {sxy[0] + 5 * (timedmg_centre[0] / 2 - 160) - 320,
                         sxy[1] + 5 * (timedmg_centre[1] / 2 - 120) - 240, depth};
    int dials = 0;
    for (const std::string &l : r.draws[4]) {
        if (l.rfind("quad batch 11 ", 0) != 0) continue;
        float p[3] = {};
        ASSERT_EQ(sscanf(l.c_str() + l.find(" at ("), " at (%g,%g,%g)", &p[0], &p[1], &p[2]), 3);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(int(p[i]), want[i]) << l;
        dials++;
    }
    EXPECT_EQ(dials, 64);
}

TEST_F(Timedmg, AFullPoolStillStrikes) {
    crowd_pool(1);
    start_fx_timedmg(0x30, 0);
    const run_log r = run(5);
    EXPECT_EQ(r.hits, (std::vector<at>{{0, 4}}));
}

} // namespace

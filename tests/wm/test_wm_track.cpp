// The track builder on synthetic meshes: growing across a block in the camera's
// direction, crossing into the next block, ending at a block that is not drawn, failing
// at a dead end; and a follower walking a complete track back to its start.
#include <vector>

#include "wm/module/wm_actor.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_track.h"
#include "wm/module/wm_world.h"
#include "wm/terrain/wm_block.h"
#include "wm_fixture.h"

namespace {

// A block of n x n square cells over the whole 8,192-unit block, two triangles a cell,
// every triangle of kind `kind` unless `water` says otherwise.
struct mesh {
    std::vector<wm_block_vertex> vertices;
    std::vector<wm_block_triangle> triangles;
    wm_block block{};
    mesh(int16_t column, int16_t row, int n, uint8_t kind = 0, std::vector<int> water = {}) {
        const int step = 8192 / n;
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++)
                vertices.push_back({int16_t(i * step > 8191 ? 8191 : i * step), 0,
                                    int16_t(j * step > 8191 ? 8191 : j * step), 0});
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                const uint8_t a = uint8_t(j * (n + 1) + i), b = uint8_t(a + 1),
                              c = uint8_t(a + n + 1), d = uint8_t(c + 1);
                triangles.push_back({{a, b, c}, kind, {}, 0});
                triangles.push_back({{b, d, c}, kind, {}, 0});
            }
        for (int w : water)
            triangles[size_t(w)].attribute = 3;
        block.triangles = triangles.data();
        block.vertices = vertices.data();
        block.column = column;
        block.row = row;
        block.triangle_count = int16_t(triangles.size());
        block.vertex_count = int16_t(vertices.size());
    }
};

struct TrackTest : ::testing::Test {
    void SetUp() override {
        wm_track_reset();
        wm_track_clear();
        wm_error_count = 0;
    }
    void steps(int n, int32_t angle, int32_t px, int32_t pz) {
        for (int i = 0; i < n && wm_track.state == 1; i++)
            wm_track_step(angle, px, pz);
    }
};

TEST_F(TrackTest, GrowsTowardsTheCameraAndCrossesIntoTheNextBlock) {
    mesh here(10, 10, 4), east(11, 10, 4);
    // Start in the middle row's first cell; the camera looks along +x (angle 1024).
    const int32_t px = 10 * 8192 + 1000, pz = 10 * 8192 + 3000;
    wm_track_start(&here.block, 2 * 8, px, pz);
    ASSERT_EQ(wm_track.state, 1);
    for (int i = 0; i < 30 && wm_track.state == 1 && wm_track_data.crossing == 0; i++)
        wm_track_step(1024, px, pz);
    // The track ran east through the block and waits at its east border.
    ASSERT_EQ(wm_track_data.crossing, 3);
    EXPECT_EQ(wm_track_data.cross_column, 11);
    int32_t x0, z0, xn, zn;
    wm_track_centre(0, &x0, &z0);
    wm_track_centre(wm_track_data.count - 1, &xn, &zn);
    EXPECT_GT(xn, x0 + 5000);
    for (int i = 0; i < wm_track_data.count; i++)
        EXPECT_TRUE(here.triangles[size_t(wm_track_data.entries[i].triangle)].texture & 0x4000)
            << "entry " << i << " is marked";
    const int32_t before = wm_track_data.count;
    wm_track_cross(&east.block);
    EXPECT_EQ(wm_track_data.crossing, 0);
    ASSERT_EQ(wm_track_data.count, before + 1);
    EXPECT_EQ(wm_track_data.entries[before].block, &east.block);
    // Onward across the east block to its far border; that crossing gets no drawn block,
    // so the next step ends the track there, complete.
    for (int i = 0; i < 30 && wm_track.state == 1 && wm_track_data.crossing == 0; i++)
        wm_track_step(1024, px, pz);
    EXPECT_EQ(wm_track_data.crossing, 3);
    EXPECT_GE(wm_track_data.count, before + 6);
    wm_track_step(1024, px, pz);
    EXPECT_EQ(wm_track_result(), 1);
    EXPECT_EQ(wm_track_data.end, wm_track_data.count - 1);
}

TEST_F(TrackTest, ABlockNotDrawnEndsTheTrackAndADeadEndFails) {
    mesh lone(5, 5, 1);
    wm_track_start(&lone.block, 0, 5 * 8192 + 100, 5 * 8192 + 100);
    steps(5, 2048, 0, 0);
    // The first step found a border edge; no crossing came: complete where it stands.
    EXPECT_EQ(wm_track_result(), 1);
    EXPECT_EQ(wm_track_data.end, 0);
    // A triangle whose only neighbour is water, and whose border edges cross into
    // blocks that turn out unusable, steps back past its start: failed.
    wm_track_reset();
    wm_track_clear();
    mesh walled(5, 5, 1, 0, {1});
    wm_track_start(&walled.block, 0, 5 * 8192 + 100, 5 * 8192 + 100);
    for (int i = 0; i < 10 && wm_track.state == 1; i++) {
        wm_track_step(0, 0, 0);
        if (wm_track_data.crossing > 0) wm_track_data.crossing = -1;
    }
    EXPECT_EQ(wm_track_result(), -1);
}

TEST_F(TrackTest, AFollowerWalksBackToTheStart) {
    mesh here(10, 10, 4);
    const int32_t px = 10 * 8192 + 1000, pz = 10 * 8192 + 3000;
    wm_track_start(&here.block, 2 * 8, px, pz);
    for (int i = 0; i < 6; i++)
        wm_track_step(1024, px, pz);
    wm_track_data.crossing = 0;
    wm_track.state = 2;
    wm_track_data.end = wm_track_data.count - 1;
    wm_track_data.cursor = -1;
    wm_actors_reset();
    wm_actor *f = wm_actor_create(38);
    wm_scripts.current = f;
    wm_track_follow(1);
    int32_t ex, ez;
    wm_track_centre(wm_track_data.end, &ex, &ez);
    EXPECT_EQ(f->x, ex) << "placed at the end entry";
    EXPECT_TRUE(wm_followers_busy());
    int frames = 0;
    while (wm_followers_busy() && frames < 500) {
        wm_track_frame(1024);
        frames++;
    }
    EXPECT_LT(frames, 500);
    int32_t sx, sz;
    wm_track_centre(0, &sx, &sz);
    EXPECT_LT(std::abs(f->x - sx) + std::abs(f->z - sz), 600) << "it walked back to entry 0";
    EXPECT_EQ(wm_track.follow_mode, 0);
}

TEST_F(TrackTest, StoppingDuringABuildWaitsForItsEnd) {
    std::vector<uint8_t> file;
    wm_load_script(&file, "script system 8\n  return\n");
    wm_camera_reset();
    mesh lone(5, 5, 1);
    // Asked to stop while building: the build goes on, and its completion frames the
    // track with the camera and asks the system script 8.
    wm_track_start(&lone.block, 0, 5 * 8192 + 100, 5 * 8192 + 100);
    wm_track_stop();
    EXPECT_EQ(wm_track.state, 1);
    for (int i = 0; i < 5 && wm_track.state == 1; i++)
        wm_track_frame(2048);
    ASSERT_EQ(wm_track.state, 2);
    EXPECT_EQ(wm_camera.control_mode, 1);
    EXPECT_EQ(wm_camera.distance_override, 6000);
    EXPECT_EQ(wm_camera.pitch_override, 1500);
    EXPECT_NE(wm_system_actor.script.pc, 0);
    EXPECT_EQ(wm_track_data.stop_requested, 0);
    // Stopping a complete track makes it idle at once.
    wm_track_stop();
    EXPECT_EQ(wm_track.state, 0);
    // A failed build hands control back to the track's lock.
    wm_track_clear();
    wm_lock_control(5);
    mesh walled(5, 5, 1, 0, {1});
    wm_track_start(&walled.block, 0, 5 * 8192 + 100, 5 * 8192 + 100);
    wm_track_stop();
    for (int i = 0; i < 10 && wm_track.state == 1; i++) {
        wm_track_frame(0);
        if (wm_track_data.crossing > 0) wm_track_data.crossing = -1;
    }
    EXPECT_EQ(wm_track.state, 0);
    EXPECT_TRUE(wm_control_on());
}

} // namespace

// WEAPON/WEAPON2 over the frame-log harness: the sounds at 5, the targeted party members
// hit at 20 and put back, the others riding, enemies never seized; the funnel's shape
// and grey levels, its height under a point (0 while shut), the layer taken and given
// back, the end with the camera script at 139.
#include <gtest/gtest.h>

#include "../magic/effect_log.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/weapon2.h"
#include "effects/frame/camera_player.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

std::vector<int> taken, freed;

class Weapon2 : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    fx_world_record saved{};
    std::vector<int> x0, y1;
    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        saved = fx_world;
        taken.clear();
        freed.clear();
        fx_world.capture_floor = [](const fx_floor_capture *r) {
            taken.push_back(r->grab[1]);
            return 2;
        };
        fx_world.free_layer = [](int32_t i) { freed.push_back(i); };
        for (int a = 0; a < 3; a++) {
            fx_actors[a].state_flags = 0x80;
            fx_actors[a].x = int16_t(-1000 + 1000 * a);
            fx_actors[a].y = 0;
            fx_actors[a].z = -3000;
        }
    }
    void TearDown() override {
        camera_script_out = {};
        fx_world = saved;
        weapon2_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), nullptr).sprite(fx_harness::batch(2), nullptr);
        weapon2_set = set.done();
    }
    void play(int n, run_log *r) {
        for (int f = 0; f < n; f++) {
            effect_log::run(1, r);
            x0.push_back(fx_actors[0].x);
            y1.push_back(fx_actors[1].y);
        }
    }
};

TEST_F(Weapon2, TargetedPartyMembersAreDraggedInAndHitTheOthersRide) {
    give_data();
    start_fx_weapon2(0x0001, 4);
    EXPECT_EQ(cursor_hidden, 1);
    run_log r;
    play(160, &r);
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{5, 261}, {125, 0}}));
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{20, 0}}));
    EXPECT_EQ(r.end, 139);
    EXPECT_EQ(taken, (std::vector<int>{12}));
    EXPECT_EQ(freed, (std::vector<int>{2}));
    EXPECT_EQ(weapon2_layer, -1);
    EXPECT_EQ(cursor_hidden, 0);
    // Actor 0 spirals in toward the funnel's centre (x 0) and is put back at 95.
    EXPECT_LT(std::abs(x0[70]), 300);
    EXPECT_EQ(x0[100], -1000);
    EXPECT_EQ(fx_actors[0].state_flags & 0x06, 0x06u) << "hidden once put back";
    // Actor 1 rides the ground down and back up, and keeps its flags.
    EXPECT_GT(y1[60], 0);
    EXPECT_EQ(y1[130], 0);
    EXPECT_EQ(fx_actors[1].state_flags, 0x80u);
}

TEST_F(Weapon2, EnemiesOnlyHitNobodyAndAbsentOrHiddenMembersAreLeftAlone) {
    give_data();
    fx_actors[1].state_flags = 0x80 | 0x02;
    fx_actors[2].state_flags = 0;
    start_fx_weapon2(0x0070, 4);
    run_log r;
    play(160, &r);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(y1[60], 0) << "a hidden member does not ride";
    EXPECT_EQ(fx_actors[2].state_flags, 0u);
    EXPECT_EQ(r.end, 139);
}

TEST_F(Weapon2, TheFunnelsShapeGreysAndHeights) {
    start_fx_weapon2(0, 4); // the effect frame: the funnel's centre 2000 in front
    weapon2_build_funnel();
    EXPECT_EQ(weapon2_funnel_height(0, -2000), 0) << "shut";
    EXPECT_EQ(weapon2_vertices[3][4].x, 768);
    EXPECT_EQ(weapon2_vertices[16][0].z, -4032);
    weapon2_shape_funnel(1000, 48, 128);
    const int depth[16] = {1000, 999, 999, 999, 999, 999, 997, 991,
                           978,  948, 894, 803, 667, 480, 250, 0};
    const int grey[16] = {48, 48, 48, 48, 48, 48, 48, 48, 49, 52, 56, 63, 74, 89, 107, 128};
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(weapon2_vertices[i][5].y, depth[i]) << "ring " << i;
        EXPECT_EQ(weapon2_ring_colours[i], 0x3c000000u | uint32_t(grey[i]) * 0x010101u)
            << "ring " << i;
    }
    EXPECT_EQ(weapon2_vertices[16][0].y, 0);
    EXPECT_EQ(weapon2_ring_colours[16], 0x3c808080u);
    // Heights under battle-space points: the funnel's centre lies at z -2000 (where a
    // grain spawned at the effect frame's origin starts), its rim 4032 round it.
    weapon2_depth_scale = 4096;
    EXPECT_EQ(weapon2_funnel_height(0, -2000), 1000);
    EXPECT_EQ(weapon2_funnel_height(0, -2000 + 16 * 64 * 4), 0) << "beyond ring 15";
    EXPECT_EQ(weapon2_funnel_height(256 * 8, -2000), depth[8]);
    weapon2_depth_scale = 0;
}

} // namespace

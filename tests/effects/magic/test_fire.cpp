// MAGIC/FIRE over the frame-log harness: each target struck in the spawner's first frame,
// three flames a target two frames apart, each playing the table for 14 frames; a body of
// one joint burns at joint 0; without its data the fire still sounds and strikes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "effects/magic/magic.h"
#include "graphics/render.h"
#include "host/host_rand.h"
#include "shp_writer.h"

namespace {

std::vector<std::string> g_sounds;

class Fire : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        clear_effect_events();
        host_srand(1);
        g_sounds.clear();
        effect_sound_out = [](int32_t pan, int32_t id, int32_t, int32_t, int32_t) {
            g_sounds.push_back(std::to_string(id) + " pan " + std::to_string(pan));
        };
        for (int a : {4, 5, 6}) {
            fx_harness::fake_actor &f = fx_harness::actor(a);
            f.position = {int16_t(-1000 + 1000 * (a - 4)), 0, 2000, 0};
            f.size = 300;
            for (int j = 0; j < 8; j++)
                f.joint_positions[j] = {int16_t(f.position.x + 10 * j), int16_t(-100 * j), 2000, 0};
            fx_actors[a].joint_count = 8;
        }
        fire_set = nullptr;
    }
    void TearDown() override {
        effect_sound_out = nullptr;
        fire_set = nullptr;
        fx_harness::end();
    }
    // The fire's two rows: a 14-frame table of one cell on the first texture, and the
    // second texture.
    void give_data() {
        std::vector<shp_writer_frame> frames(14);
        for (shp_writer_frame &f : frames) {
            shp_writer_item cell;
            cell.x = cell.y = -8;
            cell.width = cell.height = 16;
            f.items = {cell};
        }
        spt_record *table = fx_harness::sprite_table(shp_table_bytes(frames));
        fire_set = fx_harness::file_set({table, nullptr});
        fire_set->items[0].primary = fx_harness::batch(1);
        fire_set->items[1].primary = fx_harness::batch(2);
    }
    // Runs the pools `n` times: hits and quads by frame (frame 0 the first run).
    struct run_log {
        std::vector<std::vector<int>> hits; // frame, actor
        std::vector<int> quads;             // per frame
        std::vector<std::string> places;    // the quads' translations
    };
    run_log run(int n) {
        run_log r;
        for (int f = 0; f < n; f++) {
            fx_harness::frame();
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                if (code == FX_EVENT_HIT) r.hits.push_back({f, e->word[0]});
            int quads = 0;
            for (const std::string &line : fx_harness::frame_lines(f + 1)) {
                if (line.rfind("quad", 0) != 0) continue;
                quads++;
                r.places.push_back(line.substr(line.find(" at ")));
            }
            r.quads.push_back(quads);
        }
        return r;
    }
};

TEST_F(Fire, ThreeTargetsAreStruckAtOnceAndBurnWithNineFlames) {
    give_data();
    EXPECT_EQ(start_fx_fire(0x70, 0), 0);
    EXPECT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].substr(0, 2), "9 ");
    const run_log r = run(20);
    EXPECT_EQ(r.hits, (std::vector<std::vector<int>>{{0, 4}, {0, 5}, {0, 6}}));
    // Flames start at frames 0, 2 and 4 (three a frame) and draw 14 frames each.
    std::vector<int> want(20, 0);
    for (int start : {0, 2, 4})
        for (int f = start; f < start + 14; f++)
            want[size_t(f)] += 3;
    EXPECT_EQ(r.quads, want);
    EXPECT_EQ(r.quads[17], 3) << "the last flames draw at frame 17";
    int total = 0;
    for (int q : r.quads)
        total += q;
    EXPECT_EQ(total, 9 * 14);
    EXPECT_EQ(effect_tasks.live, 0) << "they end there";
    EXPECT_GT(std::set<std::string>(r.places.begin(), r.places.end()).size(), 3u)
        << "flames at several joints";
}

TEST_F(Fire, ABodyOfOneJointBurnsAtJointZero) {
    give_data();
    fx_actors[5].joint_count = 1;
    start_fx_fire(0x20, 0);
    const run_log r = run(18);
    ASSERT_EQ(r.places.size(), 3u * 14);
    EXPECT_EQ(std::set<std::string>(r.places.begin(), r.places.end()).size(), 1u);
    // A body without joints (no model) also burns at joint 0 rather than dividing by 0.
    fx_actors[5].joint_count = 0;
    start_fx_fire(0x20, 0);
    EXPECT_EQ(run(18).places.size(), 3u * 14);
}

TEST_F(Fire, WithoutItsDataItDrawsNothingButSoundsAndStrikes) {
    start_fx_fire(0x50, 0);
    const run_log r = run(20);
    EXPECT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(r.hits, (std::vector<std::vector<int>>{{0, 4}, {0, 6}}));
    EXPECT_TRUE(r.places.empty());
    EXPECT_EQ(effect_tasks.live, 0);
}

TEST_F(Fire, AnEmptyMaskStartsNothing) {
    EXPECT_EQ(start_fx_fire(0, 0), 0);
    EXPECT_EQ(start_fx_fire(0xFC00, 0), 0);
    EXPECT_EQ(effect_tasks.live, 0);
    EXPECT_TRUE(g_sounds.empty());
}

} // namespace

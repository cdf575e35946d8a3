// special/renbaku over the frame-log harness: every target struck at frame 37 whatever
// their number; the blast sound every 4th frame; four particles a blast written into the
// ring, drifting a 32nd of the way to the emitter each frame; the table's two pages drawn
// with rows 0 and 1; a full pool still strikes everyone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/fx/task_pool.h"
#include "effects/enemy/renbaku.h"
#include "graphics/shp.h"
#include "effects/magic/effect_log.h"
#include "shp_writer.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

// Eight frames of two cells, the first on texture page 5, the second on page 6.
spt_record *two_page_table() {
    std::vector<shp_writer_frame> out(8);
    for (shp_writer_frame &f : out)
        for (int16_t page : {5, 6}) {
            shp_writer_item cell;
            cell.x = cell.y = -8;
            cell.width = cell.height = 16;
            cell.page = page;
            f.items.push_back(cell);
        }
    spt_record *table = fx_harness::sprite_table(shp_table_bytes(out));
    // The pages in the order first met, as the loader lists them.
    table->page_count = 2;
    table->pages[0] = 5;
    table->pages[1] = 6;
    return table;
}

class Renbaku : public effect_log::fixture {
  protected:
    void TearDown() override {
        renbaku_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), two_page_table());
        set.sprite(fx_harness::batch(2), nullptr);
        renbaku_handle = set.done();
    }
};

TEST_F(Renbaku, EveryTargetIsStruckAtFrameThirtySeven) {
    std::vector<frame_actor> blasts;
    for (int f = 4; f <= 32; f += 4)
        blasts.push_back({f, 124});
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{37, 4}}},
        {0x70, {{37, 4}, {37, 5}, {37, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_renbaku(c.mask, 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, blasts);
        // The timeline's last frame is 43; the draw list ends when it is alone.
        EXPECT_EQ(r.end, 44);
        EXPECT_EQ(renbaku_write, 33 * 4);
    }
}

TEST_F(Renbaku, TheBlastsDrawBothPagesOfTheirTable) {
    give_data();
    start_fx_renbaku(0x10, 0);
    run_log r;
    effect_log::run(12, &r);
    EXPECT_EQ(r.quads[1], 0);
    // Four particles of two cells, page 5 on row 0's batch and page 6 on row 1's.
    int on[3] = {0, 0, 0};
    for (const std::string &l : r.lines[2])
        on[std::stoi(effect_log::field(l, "batch"))]++;
    EXPECT_EQ(on[1], 4);
    EXPECT_EQ(on[2], 4);
    // Blasts of frames 2-9 all drawn at frame 9, the first one for its last time.
    EXPECT_EQ(r.quads[9], 8 * 8);
    EXPECT_EQ(r.quads[10], 8 * 8);
}

// The camera's eye at the origin looks along +z at the group's centre (0, 0, 3000): the
// path starts about 3740 short of it and marches 249 a frame away, swaying across the line
// by at most 1992.
TEST_F(Renbaku, TheEmitterWeavesAwayFromTheCameraThroughTheGroup) {
    give_data();
    start_fx_renbaku(0x70, 0);
    run_log r;
    effect_log::run(1, &r);
    EXPECT_NEAR(renbaku_forward.z, 249, 1);
    EXPECT_NEAR(renbaku_side.x, -4096, 1);
    EXPECT_NEAR(renbaku_emitter.z, 3000 - 3744 + 249, 3);
    int left = 0, right = 0;
    for (int f = 1; f < 40; f++) {
        const int32_t z = renbaku_emitter.z;
        effect_log::run(1, &r);
        EXPECT_EQ(renbaku_emitter.z, z + renbaku_forward.z) << "frame " << f;
        EXPECT_LE(std::abs(renbaku_emitter.x), 1992) << "frame " << f;
        EXPECT_EQ(renbaku_emitter.y, 0);
        left += renbaku_emitter.x < -500;
        right += renbaku_emitter.x > 500;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(Renbaku, TheParticlesDriftTowardTheEmitter) {
    give_data();
    start_fx_renbaku(0x70, 0);
    run_log r;
    effect_log::run(3, &r);
    for (int f = 3; f < 10; f++) {
        const renbaku_particle before = renbaku_ring[0];
        effect_log::run(1, &r);
        // Drawn after the timeline moved the emitter: toward where it is now.
        const renbaku_particle &p = renbaku_ring[0];
        const int dx = int(renbaku_emitter.x) - before.x, dz = int(renbaku_emitter.z) - before.z;
        EXPECT_NEAR(p.x - before.x, dx / 32, 2) << "frame " << f;
        EXPECT_NEAR(p.z - before.z, dz / 32, 2) << "frame " << f;
    }
    // The blast of frame 2 has ended: the particle stays where it was left.
    const renbaku_particle kept = renbaku_ring[0];
    effect_log::run(1, &r);
    EXPECT_EQ(renbaku_ring[0].x, kept.x);
}

TEST_F(Renbaku, AFullPoolStrikesEveryTargetAtOnce) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 2)
        add_effect_task(idle);
    // The draw list and the set-up fit; the timeline does not.
    start_fx_renbaku(0x30, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}}));
}

// Nothing loaded: its sprite tasks end at once rather than wait for a table, and the
// timelines still strike and end on their frames.
TEST_F(Renbaku, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_renbaku(0x70, 0);
    run_log r;
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{37, 4}, {37, 5}, {37, 6}}));
    EXPECT_EQ(r.end, 44);
    EXPECT_EQ(r.sum_quads(), 0);
}

} // namespace

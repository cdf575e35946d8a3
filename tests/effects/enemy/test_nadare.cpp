// SPECIAL/NADARE over the frame-log harness: one timeline strikes every target on frame 90
// in actor order; the avalanche's side follows where the targets stand; every mound
// crumbles alike from the ground up, each falling triangle 16 darker a frame down to 0;
// the working mound comes back whole at the next start; a full pool still strikes.
#include <gtest/gtest.h>

#include "battle/fx/task_pool.h"
#include "effects/enemy/nadare.h"
#include "effects/frame/poly_parts.h"
#include "crust_fixture.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Nadare : public crust_fixture::fixture {
  protected:
    void TearDown() override {
        nadare_set = nullptr;
        fixture::TearDown();
    }
    void give_data() { nadare_set = give_rows(2, 5, 7, 4); }
    // The mound packets of frame f whose grey is the given colour ("808080").
    static int packets(int f, const char *grey = "") { return count(f, "packet 26", grey); }
};

TEST_F(Nadare, EveryTargetIsStruckOnFrame90InActorOrder) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{90, 4}}},
        {0x70, {{90, 4}, {90, 5}, {90, 6}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        start_fx_nadare(c.mask, 0);
        run_log r;
        effect_log::run(120, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.end, 99);
        // The opening 395 plays before frame 0.
        EXPECT_EQ(played(120), (std::vector<frame_actor>{{40, 393}, {70, 394}}));
        // A mound a target from frame 40 to 99.
        EXPECT_EQ(packets(39), 0);
        EXPECT_EQ(packets(40), NADARE_TRIANGLES * int(c.hits.size()));
        EXPECT_EQ(packets(99), NADARE_TRIANGLES * int(c.hits.size()));
    }
}

// The attacker's joint at z 0 and the targets at 3000: from -8192 toward +z; with the
// attacker beyond them, from +8192 toward -z. The body's first puffs stand at its z.
TEST_F(Nadare, TheAvalancheComesFromTheAttackersSide) {
    struct {
        int attacker_z;
        int16_t side;
        int first_z;
    } cases[] = {{0, 1, -8192}, {6000, -1, 8192}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attacker_z);
        restart();
        effect_log::place_target(0, 0, c.attacker_z);
        fx_harness::actor(0).joints[9] = 9;
        give_data();
        start_fx_nadare(0x10, 0);
        run_log r;
        effect_log::run(2, &r);
        EXPECT_EQ(nadare_side, c.side);
        int puffs = 0;
        for (const std::string &l : r.lines[0])
            if (l.rfind("quad batch 2", 0) == 0) {
                int x = 0, y = 0, z = 0;
                sscanf(effect_log::field(l, "at").c_str(), "(%d,%d,%d)", &x, &y, &z);
                EXPECT_NEAR(z, c.first_z, 2) << l;
                puffs++;
            }
        EXPECT_EQ(puffs, 6);
    }
}

// From frame 70 two more triangles fall a frame, lowest first: each 16 darker a frame
// until 0, where it stays. All 36 are falling by frame 87 and dark by 95.
TEST_F(Nadare, TheMoundsCrumbleFromTheGroundUp) {
    give_data();
    start_fx_nadare(0x30, 0);
    run_log r;
    effect_log::run(100, &r);
    EXPECT_EQ(packets(69, "808080"), 72);
    // The collapse runs after the mounds it darkens: its first step shows a frame later.
    EXPECT_EQ(packets(70, "808080"), 72);
    EXPECT_EQ(packets(71, "707070"), 4) << "two of each mound";
    EXPECT_EQ(packets(71, "808080"), 68);
    EXPECT_EQ(packets(94, "000000"), 68);
    EXPECT_EQ(packets(95, "000000"), 72);
    EXPECT_EQ(packets(99, "000000"), 72);
    // The fall order: each next triangle's lowest corner no higher than the one before.
    prim_model_view v{};
    ASSERT_TRUE(prim_model_parse(nadare_mound, nadare_mound_size, &v));
    auto low = [&](int t) {
        const uint8_t *rec = v.triangles + 16 * t;
        const int at = int16_t(rec[0] | rec[1] << 8);
        return int16_t(v.vertices[at + 2] | v.vertices[at + 3] << 8);
    };
    for (int k = 1; k < NADARE_TRIANGLES; k++)
        EXPECT_LE(low(nadare_order[k]), low(nadare_order[k - 1])) << k;
    // Every triangle has dropped 40 a frame since it began to fall.
    EXPECT_EQ(nadare_offsets[nadare_order[0]].y, 40 * 30);
    EXPECT_EQ(nadare_offsets[nadare_order[35]].y, 40 * 13);

    // The next start finds its mound whole and unmoved.
    start_fx_nadare(0x10, 0);
    effect_log::run(50, &r);
    EXPECT_EQ(packets(140, "808080"), NADARE_TRIANGLES);
    for (int t = 0; t < NADARE_TRIANGLES; t++)
        EXPECT_EQ(nadare_offsets[t].y, 0) << t;
}

TEST_F(Nadare, WithoutItsDataOrWithAFullPoolEveryTargetIsStillStruck) {
    start_fx_nadare(0x70, 0);
    run_log r;
    effect_log::run(120, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{90, 4}, {90, 5}, {90, 6}}));
    EXPECT_EQ(r.end, 99);
    EXPECT_EQ(packets(50), 3 * NADARE_TRIANGLES) << "the mounds need only their own model";

    restart();
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task(idle);
    start_fx_nadare(0x70, 0);
    run_log full;
    effect_log::run(1, &full);
    EXPECT_EQ(full.hits, (std::vector<frame_actor>{{0, 4}, {0, 5}, {0, 6}}));
}

} // namespace

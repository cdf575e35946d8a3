// limit2/ostra_r over the frame-log harness: the damage entries struck one at a time every
// third frame from 51, one meteor (and its blast sound) per entry up to eight, the tint's
// rise, hold and fall, the ring's texture shared out around it, and smoke for every meteor
// of a full list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "battle/fx/fx_played.h"
#include "bytes/bytes.h"
#include "effects/frame/mesh.h"
#include "effects/limit/ostra_r.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;

class OstraR : public effect_log::fixture {
  protected:
    uint8_t list[DAMAGE_LIST_ENTRIES];
    fx_harness::fake_model models[6];
    const uint8_t *saved_list = nullptr;
    void SetUp() override {
        fixture::SetUp();
        for (int a = 0; a < 10; a++)
            effect_log::place_target(a, -2000 + 400 * a, a < 3 ? -2000 : 2500);
        saved_list = fx_played.damage_list;
        fx_played.damage_list = list;
        std::fill(std::begin(list), std::end(list), 255);
        fx_world.shadow_model = [](int32_t) -> rsd_resource * { return nullptr; };
        ostra_r_handle = nullptr;
    }
    void TearDown() override {
        fx_played.damage_list = saved_list;
        ostra_r_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(8));
        for (fx_harness::fake_model &m : models)
            set.model(&m.model);
        for (int i = 0; i < 4; i++)
            set.sprite(fx_harness::batch(7 + i), nullptr);
        ostra_r_handle = set.done();
    }
    // Runs the effect, noting the indexed hits as (frame, entry) and their actors.
    struct result {
        effect_log::run_log log;
        std::vector<frame_actor> indexed, actors;
    };
    result play(int frames) {
        result r;
        for (int f = 0; f < frames; f++) {
            effect_log::g_frame = f;
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                if (code == FX_EVENT_HIT_INDEXED) {
                    r.indexed.push_back({f, e->word[8]});
                    r.actors.push_back({f, e->word[0]});
                }
            std::vector<std::string> drawn;
            int quads = 0;
            int ring = 0;
            for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
                if (line.rfind("quad batch 1 ", 0) == 0) quads++;
                if (line.rfind("packet 2e", 0) == 0) ring++;
            }
            r.log.quads.push_back(quads);
            r.log.models.push_back(ring);
            r.log.stage.push_back(stage_fade_level);
            r.log.colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
            if (r.log.end < 0 && effect_tasks.live == 0) r.log.end = f;
        }
        return r;
    }
};

TEST_F(OstraR, EachDamageEntryGetsAMeteorAndIsStruckInTurnEveryThirdFrame) {
    struct the_case {
        const char *name;
        std::vector<uint8_t> entries;
        int meteors;
    } cases[] = {
        {"one target", {4}, 1},
        {"three targets", {4, 5, 6}, 3},
        {"a target struck twice", {4, 4}, 2},
        {"eight entries", {4, 5, 6, 7, 8, 9, 4, 5}, 8},
        {"nine entries: eight meteors, nine hits", {4, 5, 6, 7, 8, 9, 4, 5, 6}, 8},
        {"no entry", {}, 0},
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        give_data();
        std::copy(c.entries.begin(), c.entries.end(), list);
        EXPECT_EQ(start_fx_ostra_r(0x10, 0), 0);
        const result r = play(110);
        std::vector<frame_actor> want, actors;
        for (size_t k = 0; k < c.entries.size(); k++) {
            want.push_back({51 + 3 * int(k), int(k)});
            actors.push_back({51 + 3 * int(k), c.entries[k]});
        }
        EXPECT_EQ(r.indexed, want);
        EXPECT_EQ(r.actors, actors);
        // The ring, the sparks and the flash, then one blast a meteor after its delay.
        ASSERT_GE(sounds.size(), 3u);
        EXPECT_EQ(std::vector<frame_actor>(sounds.begin(), sounds.begin() + 3),
                  (std::vector<frame_actor>{{1, 539}, {25, 48}, {28, 392}}));
        int blasts = 0;
        for (const frame_actor &s : std::vector<frame_actor>(sounds.begin() + 3, sounds.end())) {
            EXPECT_EQ(s.second, 250);
            // Launched at 40, a delay of 1 to 12 frames, the burst 5 frames later.
            EXPECT_GE(s.first, 46);
            EXPECT_LE(s.first, 57);
            blasts++;
        }
        EXPECT_EQ(blasts, c.meteors);
        // The timeline ends at 75 and the draw list after it, unless the eighth meteor
        // (20 + 21 frames after its delay from 40) is still falling.
        if (c.meteors < 8)
            EXPECT_EQ(r.log.end, 76);
        else
            EXPECT_GT(r.log.end, 40 + 41);
        EXPECT_LT(r.log.end, 110);
    }
}

TEST_F(OstraR, TheStageTintsRedBrownAndTheRingTurnsForTwentyOneFrames) {
    give_data();
    list[0] = 4;
    start_fx_ostra_r(0x10, 0);
    const result r = play(80);
    const int want[][2] = {{0, 0},     {1, 144},   {15, 2160}, {16, 2304}, {66, 2304},
                           {67, 2304}, {68, 2016}, {74, 288},  {75, 0},    {79, 0}};
    for (const auto &w : want)
        EXPECT_EQ(r.log.stage[size_t(w[0])], w[1]) << "frame " << w[0];
    EXPECT_EQ(r.log.colour[10], (std::array<int, 3>{84, 28, 4}));
    // The ring's 24 semi-transparent quads from the timeline's frame 1, 21 frames.
    for (int f = 0; f < 80; f++)
        EXPECT_EQ(r.log.models[size_t(f)], f >= 1 && f <= 21 ? 24 : 0) << f;
}

TEST_F(OstraR, EveryMeteorOfAFullListLeavesItsSmoke) {
    // Twelve puffs a meteor, each drawn on eight frames: the seventh and eighth meteors have
    // puffs of their own as the first six do.
    give_data();
    for (int k = 0; k < 8; k++)
        list[k] = uint8_t(4 + k % 6);
    start_fx_ostra_r(0x3f0, 0);
    const result r = play(110);
    int puffs = 0;
    for (int q : r.log.quads)
        puffs += q;
    EXPECT_EQ(puffs, 8 * 12 * 8);
}

TEST(OstraRRing, TheTextureRunsOnceRoundTheRingFromMinusZ) {
    mesh_blob *m = ostra_r_ring_mesh();
    ASSERT_EQ(mesh_vertex_count(m), 2 * OSTRA_R_RING_QUADS);
    fx_ostra_r_map_ring(m);
    const mesh_section &q = m->sections[1];
    ASSERT_EQ(q.count, OSTRA_R_RING_QUADS);
    EXPECT_EQ(m->sections[0].word, 0x2f);
    struct quad_uv {
        int u, next, k;
    };
    std::vector<quad_uv> by_u;
    for (int k = 0; k < OSTRA_R_RING_QUADS; k++) {
        const uint8_t *rec = q.records + 20 * k;
        EXPECT_EQ(le16(rec + 10), 0x7988);
        EXPECT_EQ(le16(rec + 18), 128);
        // u at vertices 0 and 1, the next u at 2 and 3; v 255 below, 128 above.
        EXPECT_EQ(rec[8], rec[12]);
        EXPECT_EQ(rec[14], rec[16]);
        EXPECT_EQ(rec[9], 255);
        EXPECT_EQ(rec[15], 255);
        EXPECT_EQ(rec[13], 128);
        EXPECT_EQ(rec[17], 128);
        by_u.push_back({rec[8], rec[14], k});
    }
    std::sort(by_u.begin(), by_u.end(),
              [](const quad_uv &a, const quad_uv &b) { return a.u > b.u; });
    EXPECT_EQ(by_u.front().u, 255);
    EXPECT_EQ(by_u.back().next, 0);
    // The quads in the order of their u follow each other round the ring, one way, and
    // each starts where the one before it ended: widths 10 for the first eight, then 11,
    // the last cut off at 0.
    const int turn = (by_u[1].k - by_u[0].k + OSTRA_R_RING_QUADS) % OSTRA_R_RING_QUADS;
    ASSERT_TRUE(turn == 1 || turn == OSTRA_R_RING_QUADS - 1);
    for (size_t j = 0; j < by_u.size(); j++) {
        if (j > 0) {
            EXPECT_EQ(by_u[j].u, by_u[j - 1].next) << j;
            EXPECT_EQ((by_u[j].k - by_u[j - 1].k + OSTRA_R_RING_QUADS) % OSTRA_R_RING_QUADS, turn);
        }
        const int width = j < 8 ? 10 : j < 23 ? 11 : 10;
        EXPECT_EQ(by_u[j].u - by_u[j].next, width) << j;
    }
    // The first quad has its centre next to -z (quad 11 or 12 of 24, from +z).
    EXPECT_TRUE(by_u[0].k == 11 || by_u[0].k == 12) << by_u[0].k;
    // A second mapping (every start makes one) gives the same.
    std::vector<uint8_t> before(q.records, q.records + 20 * q.count);
    fx_ostra_r_map_ring(m);
    EXPECT_EQ(std::vector<uint8_t>(q.records, q.records + 20 * q.count), before);
}

} // namespace

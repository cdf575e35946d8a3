// LIMIT2/SPARK over the frame-log harness: the sounds, the dark stage, every target struck
// at 75 and the effect's end; the crackles, glows, power and spark models, beams and
// slivers by count; the targets' shake and their return at 80; an actor of size 0; the
// slivers' packets kept inside the buffer the draw cursor lies in.
#include <algorithm>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "effects/limit/spark.h"
#include "graphics/psxgraph.h"
#include "limit_fixture.h"

namespace {

using namespace limit_test;

class Spark : public limit_fixture {
  protected:
    fx_harness::fake_model models[2];
    void SetUp() override {
        limit_fixture::SetUp();
        // The four sprite rows come first in this module's set.
        render_object *o = fx_harness::file_set({table(4), table(5), table(4), table(8)},
                                                {&models[0].model, &models[1].model});
        std::rotate(o->items, o->items + 2, o->items + 6);
        for (int i = 0; i < 4; i++)
            o->items[i].primary = fx_harness::batch(10 + i);
        spark_handle = o;
        for (int a = 0; a < 10; a++)
            fx_actors[a] = {}, fx_actors[a].x = int16_t(100 * a), fx_actors[a].z = 2000;
        stage_fade_level = 0;
    }
    void TearDown() override {
        spark_handle = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Spark, ChargesDischargesAndStrikesEveryTargetAtSeventyFive) {
    for (uint16_t mask : {uint16_t(0x10), uint16_t(0x3f0)}) {
        SCOPED_TRACE(mask);
        SetUp();
        start_fx_spark(mask, 0);
        std::vector<std::vector<int>> x(10);
        const run_log r = run(90, [&](int) {
            for (int a = 0; a < 10; a++)
                x[a].push_back(fx_actors[a].x);
        });
        EXPECT_EQ(r.hits, hits_at(75, mask));
        EXPECT_EQ(r.sounds, (std::vector<at>{{6, 387}, {38, 374}}));
        const struct {
            int frame, level;
        } stage[] = {{0, 0},     {5, 1600},  {7, 2240}, {8, 2560},
                     {71, 2560}, {72, 2560}, {79, 320}, {80, 0}};
        for (const auto &s : stage)
            EXPECT_EQ(r.stage[s.frame], s.level) << s.frame;
        // 82 crackles of four frames, 25 glows of eight, 16 beams over two tables.
        EXPECT_EQ(r.total(r.per_frame("quad batch 12")), 82 * 4);
        EXPECT_EQ(r.total(r.per_frame("quad batch 13")), 25 * 8);
        EXPECT_EQ(r.total(r.per_frame("quad batch 10")), 16 * 4);
        EXPECT_EQ(r.total(r.per_frame("quad batch 11")), 16 * 5);
        // Five power models of nine draws, 38 spark models of five.
        EXPECT_EQ(r.total(r.per_frame("model")), 5 * 9 + 38 * 5);
        const std::vector<int> slivers = r.per_frame("packet 32");
        EXPECT_EQ(r.first(slivers), 40);
        EXPECT_LE(r.last(slivers), 72);
        EXPECT_EQ(r.last(r.per_frame("quad batch 12")), 82) << "the last crackle";
        EXPECT_EQ(r.end, 83);
        // Each target shakes 32 either side of its place from run 42 to 60, then is put back.
        for (int a = 0; a < 10; a++) {
            SCOPED_TRACE(a);
            const int home = 100 * a;
            EXPECT_EQ(x[a][42], home) << "before the first shake";
            if (!(mask >> a & 1)) {
                EXPECT_EQ(*std::min_element(x[a].begin(), x[a].end()), home);
                EXPECT_EQ(*std::max_element(x[a].begin(), x[a].end()), home);
                continue;
            }
            const int first = x[a][43] - home;
            EXPECT_EQ(std::abs(first), 32);
            for (int f = 43; f <= 61; f++)
                EXPECT_EQ(x[a][f] - home, (f - 43) % 2 ? -first : first) << f;
            EXPECT_EQ(x[a][80], x[a][61]) << "held until the end";
            EXPECT_EQ(x[a][81], home) << "back at 80";
        }
        TearDown();
    }
}

// An acting actor of size 0: the crackles sit on its hit joint, the glows still spread.
TEST_F(Spark, AnActorOfSizeZeroStillCrackles) {
    fx_harness::actor(0).size = 0;
    start_fx_spark(0x10, 0);
    const run_log r = run(90);
    EXPECT_EQ(r.total(r.per_frame("quad batch 12")), 82 * 4);
    EXPECT_EQ(r.hits, hits_at(75, 0x10));
}

TEST_F(Spark, SliverPacketsStayInsideTheirBuffer) {
    struct row {
        uint8_t *cursor, *at;
    };
    uint8_t *area = effect_packet_area(0), *prim = psx_get_prim_buffer();
    const row rows[] = {
        {area + 100, area + 100},
        {area + EFFECT_PACKET_BUFFER_SIZE - 28, area + EFFECT_PACKET_BUFFER_SIZE - 28},
        {area + EFFECT_PACKET_BUFFER_SIZE - 20, area},
        {prim + PSX_PRIM_BUFFER_SIZE - 4, prim},
        {nullptr, prim},
    };
    for (const row &c : rows) {
        effect_cursor_cell = c.cursor;
        EXPECT_EQ(spark_sliver_packet(), c.at);
        EXPECT_EQ(effect_cursor_cell, c.at + 28) << "the next packet after it";
    }
    effect_cursor_cell = nullptr;
}

} // namespace

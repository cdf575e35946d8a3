// SPECIAL/KAEN over the frame-log harness: the strike at 15 of each timeline, the burst
// sound at 8; the fireball's eight frames showing its eight models once each, in order;
// without its set it still strikes and ends on time.
#include "battle/fx/fx_target.h"
#include "effects/enemy/kaen.h"
#include "effects/limit/limit_fixture.h"

namespace {

using namespace limit_test;

// The render groups of the models drawn, in order, besides the harness's log.
std::vector<const render_group *> g_groups;
const fx_draw_target *g_harness_target;
int32_t recording_model(const fx_model *m) {
    g_groups.push_back(m->group);
    return g_harness_target->model(m);
}

class Kaen : public limit_fixture {
  protected:
    fx_harness::fake_model fire[8];
    fx_draw_target recorder{};
    void SetUp() override {
        limit_fixture::SetUp();
        std::vector<rsd_resource *> models;
        for (fx_harness::fake_model &m : fire)
            models.push_back(&m.model);
        kaen_set = set({table(1), table(5), table(5), table(5), table(20)}, models);
        g_groups.clear();
        g_harness_target = fx_target();
        recorder = *g_harness_target;
        recorder.model = recording_model;
        fx_use_target(&recorder);
    }
    void TearDown() override {
        fx_use_target(g_harness_target);
        kaen_set = nullptr;
        limit_fixture::TearDown();
    }
};

TEST_F(Kaen, StrikesAtFifteenOfEachTimeline) {
    const struct {
        uint16_t mask;
        std::vector<at> hits, sounds;
        int end;
    } cases[] = {
        {0x10, {{15, 4}}, {{0, 355}, {8, 250}}, 29},
        {0x70, {{15, 4}, {19, 5}, {23, 6}}, {{0, 355}, {8, 250}, {12, 250}, {16, 250}}, 37},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        SetUp();
        start_fx_kaen(c.mask, 0);
        const run_log r = run(50);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(r.sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        TearDown();
    }
}

TEST_F(Kaen, TheFireballShowsEachOfItsModelsOnceInOrder) {
    start_fx_kaen(0x10, 0);
    const run_log r = run(12);
    ASSERT_EQ(g_groups.size(), 8u);
    for (size_t i = 0; i < 8; i++)
        EXPECT_EQ(g_groups[i], &fire[i].group) << "frame " << i;
    // The glow rides with it: one quad of row 8 in each of its frames.
    const std::vector<int> glow = r.per_frame("quad batch 10");
    EXPECT_EQ(r.total(glow), 8);
    EXPECT_EQ(r.last(glow), 7);
}

TEST_F(Kaen, WithoutItsSetItStillStrikesAndEnds) {
    kaen_set = nullptr;
    start_fx_kaen(0x10, 0);
    const run_log r = run(40);
    EXPECT_EQ(r.hits, (std::vector<at>{{15, 4}}));
    EXPECT_EQ(r.end, 29) << "the bursts, with no table to play, end at once";
    EXPECT_EQ(r.total(r.per_frame("quad")), 0);
}

} // namespace

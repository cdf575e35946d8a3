// MAGIC/FREEZE over the frame-log harness: the timeline of one target and of several (each
// its own ice and hit), the stage dimmed toward dark blue and brightened, the flakes that
// arrive together, a pause holding the timeline, and puffs without their table; the flakes
// and puffs of several targets leave room in the pool for every target's ice.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "effect_log.h"
#include "effects/magic/freeze.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Freeze : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[9];
    void SetUp() override {
        fixture::SetUp();
        effect_sound_out = [](int32_t, int32_t id1, int32_t id2, int32_t, int32_t) {
            for (int id : {id1, id2})
                if (id) effect_log::g_sounds->push_back({effect_log::g_frame, id});
        };
    }
    void TearDown() override {
        freeze_handle = nullptr;
        fixture::TearDown();
    }
    // Sprite batches are numbered by row + 1: a quad names what drew it.
    void give_data(bool smoke_table = true) {
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(1));
        for (int row = 1; row <= 5; row++)
            set.model(&models[row].model);
        set.sprite(fx_harness::batch(7), smoke_table ? effect_log::sprite_table(6) : nullptr);
        set.model(&models[7].model).model(&models[8].model);
        freeze_handle = set.done();
    }
    static int quads_of(const std::vector<std::string> &lines, const char *batch) {
        int n = 0;
        for (const std::string &l : lines)
            n += l.rfind("quad", 0) == 0 && effect_log::field(l, "batch") == batch;
        return n;
    }
};

TEST_F(Freeze, EachTargetGetsItsOwnIceAndItsHitAtFrame79) {
    struct the_case {
        uint16_t mask;
        std::vector<frame_actor> hits;
    } cases[] = {
        {0x10, {{79, 4}}},
        {0x70, {{79, 4}, {79, 5}, {79, 6}}},
    };
    for (const the_case &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        give_data();
        run_log r;
        start_fx_freeze(c.mask, 0);
        effect_log::run(110, &r);
        EXPECT_EQ(r.hits, c.hits);
        std::vector<frame_actor> heard;
        for (size_t k = 0; k < c.hits.size(); k++)
            heard.insert(heard.end(), {{4, 452}, {4, 453}});
        EXPECT_EQ(sounds, heard);
        EXPECT_EQ(r.end, 98) << "the last ring is drawn at 97";
        // Dimmed toward dark blue over frames 0-3, brightened from 94.
        EXPECT_EQ(r.colour[0], (std::array<int, 3>{0, 0, 128}));
        EXPECT_EQ(r.stage[3], 1024);
        EXPECT_EQ(r.stage[90], 1024);
        EXPECT_EQ(r.stage[97], 0);
        // The ice over each target from 34: three positions when there are three targets.
        std::set<std::string> places;
        for (const std::string &l : r.lines[40])
            if (l.rfind("model", 0) == 0 && effect_log::field(l, "row0") == "(0.269531,0,0)")
                places.insert(l.substr(l.find(" at (")));
        EXPECT_EQ(places.size(), c.hits.size());
    }
}

TEST_F(Freeze, TheFlakesArriveTogetherWhateverFrameTheyWereMadeIn) {
    give_data();
    run_log r;
    start_fx_freeze(0x10, 0);
    effect_log::run(40, &r);
    // Three flakes a frame from 4 to 23, all drawn until spawner frame 29 (battle frame 33).
    EXPECT_EQ(quads_of(r.lines[4], "1"), 3);
    EXPECT_EQ(quads_of(r.lines[23], "1"), 60);
    EXPECT_EQ(quads_of(r.lines[33], "1"), 60);
    EXPECT_EQ(quads_of(r.lines[34], "1"), 0);
    // At their last frame every flake is at the hit joint, within the steps' truncation.
    for (const std::string &l : r.lines[33]) {
        if (l.rfind("quad", 0) != 0 || effect_log::field(l, "batch") != "1") continue;
        float x = 0, y = 0, z = 0;
        std::sscanf(l.c_str() + l.find(" at (") + 5, "%g,%g,%g", &x, &y, &z);
        EXPECT_NEAR(x, -1000, 5);
        EXPECT_NEAR(y, -500, 5);
        EXPECT_NEAR(z, 3000, 5);
    }
}

TEST_F(Freeze, APauseHoldsTheTimeline) {
    give_data();
    run_log r;
    start_fx_freeze(0x10, 0);
    effect_log::run(45, &r);
    fx_harness::set_paused(1);
    effect_log::run(10, &r);
    fx_harness::set_paused(0);
    effect_log::run(60, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{89, 4}}));
}

TEST_F(Freeze, PuffsWithoutTheirTableEndAtOnce) {
    give_data(false);
    run_log r;
    start_fx_freeze(0x10, 0);
    effect_log::run(110, &r);
    EXPECT_EQ(r.end, 98);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{79, 4}}));
}

} // namespace

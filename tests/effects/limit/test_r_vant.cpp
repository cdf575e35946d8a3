// LIMIT/R_VANT over the frame-log harness: one shot per listed result on the shot frames,
// each with its indexed hit and sound, the end at the list's end (and after the last shot
// frame when the list outlasts them), the muzzle, flash, burst and darkening tile sparks,
// and the hits when the timeline cannot be added.
#include <gtest/gtest.h>

#include "effects/limit/r_vant.h"
#include "indexed_hits.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;

constexpr int SHOT_FRAMES[] = {8,  10, 12, 14, 16, 18, 22, 24, 26, 28,
                               30, 32, 35, 37, 39, 41, 43, 45, 46};

class RVant : public indexed_hits::fixture {
  protected:
    fx_harness::fake_model flash, flare, fire;
    void TearDown() override {
        r_vant_handle = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        r_vant_handle = set.model(&flash.model)
                            .model(&flare.model)
                            .model(&fire.model)
                            .sprite(fx_harness::batch(3), effect_log::sprite_table(4))
                            .done();
    }
};

TEST_F(RVant, EachListedResultIsShotOnItsFrameAndTheBurstEndsAtTheListsEnd) {
    struct {
        const char *name;
        int results;
        int stop; // the frame of the stop sound (the timeline's end)
    } cases[] = {
        {"no result: ends on the first shot frame", 0, 8},
        {"one", 1, 10},
        {"three", 3, 12 + 2},
        {"eighteen: the end on the last shot frame", 18, 46},
        {"nineteen: no shot frame left, the end after the last", 19, 47},
        {"twenty-five: the same", 25, 47},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        std::vector<uint8_t> entries;
        for (int k = 0; k < c.results; k++)
            entries.push_back(uint8_t(4 + k % 3));
        give_list(entries);
        EXPECT_EQ(start_fx_r_vant(0x70, 0), 0);
        const indexed_hits::result r = play(70);
        std::vector<frame_actor> indexed, actors, want_sounds = {{8, 273}};
        const int shots = c.results < 19 ? c.results : 19;
        for (int k = 0; k < shots; k++) {
            indexed.push_back({SHOT_FRAMES[k], k});
            actors.push_back({SHOT_FRAMES[k], entries[size_t(k)]});
            want_sounds.push_back({SHOT_FRAMES[k], 15});
        }
        want_sounds.push_back({c.stop, 0});
        EXPECT_EQ(r.indexed, indexed);
        EXPECT_EQ(r.actors, actors);
        EXPECT_TRUE(r.plain.empty());
        EXPECT_EQ(sounds, want_sounds);
        // The last shot's sparks live five frames.
        EXPECT_EQ(r.log.end, shots ? SHOT_FRAMES[shots - 1] + 4 : 8);
    }
}

TEST_F(RVant, AShotDrawsItsMuzzleFlashBurstAndFifteenSparksThatDarken) {
    give_data();
    give_list({4});
    fx_harness::place_bone(0, -1, fx_harness::camera());
    start_fx_r_vant(0x10, 0);
    const indexed_hits::result r = play(20);
    // Frame 8: the flash, the fire and the flare; the burst plays its four frames.
    EXPECT_EQ(r.log.models[8], 3);
    EXPECT_EQ(r.log.models[9], 0);
    EXPECT_EQ(limit_log::count(r.log, "quad batch 3 "), 4);
    // 15 tiles a frame for five frames, each a 2 x 2 tile, from full red-yellow to black.
    for (int f = 8; f < 13; f++)
        EXPECT_EQ(int(limit_log::packets(f, "packet 62").size()), 15) << f;
    EXPECT_TRUE(limit_log::packets(13, "packet 62").empty());
    for (const std::string &line : limit_log::packets(8, "packet 62"))
        EXPECT_EQ(line.substr(line.find(' ', line.find('(')) + 1, 2), "ff") << line;
    for (const std::string &line : limit_log::packets(12, "packet 62"))
        EXPECT_EQ(line.substr(line.find(' ', line.find('(')) + 1, 2), "33") << line;
}

TEST_F(RVant, ATargetWithoutSizeIsShotAtItsJoint) {
    give_data();
    effect_log::place_target(4, -1000, 3000, 8, 0);
    give_list({4});
    start_fx_r_vant(0x10, 0);
    const indexed_hits::result r = play(12);
    EXPECT_EQ(r.indexed, (std::vector<frame_actor>{{8, 0}}));
    // The flash at the hit joint itself (-1000, -500, 3000 in the camera).
    EXPECT_EQ(limit_log::count(r.log, "model", "at (-1000,-500,3000)"), 1);
}

TEST_F(RVant, WithoutRoomForItsTimelineEveryListedResultIsStruckAtOnce) {
    give_list({4, 5, 6});
    while (effect_tasks.live < EFFECT_TASK_SLOTS)
        add_effect_task([](int32_t) {});
    start_fx_r_vant(0x70, 0);
    const indexed_hits::result r = play(1);
    EXPECT_EQ(r.indexed, (std::vector<frame_actor>{{0, 0}, {0, 1}, {0, 2}}));
}

} // namespace

// SPECIAL/HUBUKI over the frame-log harness: each target struck at frame 45 with its
// sound, targets 4 frames apart, each timeline ending at its frame 64; 400 one-pixel
// flakes drifting 2 or 4 a frame and wrapping in 640 x 320; the stage hidden from the first
// timeline's frame 8 until the last one's 64.
#include <gtest/gtest.h>

#include <string>

#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "effects/enemy/hubuki.h"
#include "effects/magic/effect_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

void idle(int32_t) {}

class Hubuki : public effect_log::fixture {
  protected:
    fx_harness::fake_model gust, ice;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, -1000, 0);
        fx_harness::actor(0).joints[8] = 8;
        stage_hide_flags = 0;
    }
    void TearDown() override {
        hubuki_handle = nullptr;
        stage_hide_flags = 0;
        fixture::TearDown();
    }
    void give_data() {
        set.model(&gust.model).model(&ice.model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(1));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(4));
        hubuki_handle = set.done();
    }
    static std::vector<std::string> lines(int frame, const char *prefix) {
        std::vector<std::string> out;
        for (const std::string &l : fx_harness::frame_lines(frame + 1))
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Hubuki, EachTargetIsStruckAtFrameFortyFive) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int last; // the last timeline's frame 64
    } cases[] = {
        {0x10, {{45, 4}}, 64},
        {0x70, {{45, 4}, {49, 5}, {53, 6}}, 72},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        stage_hide_flags = 0;
        give_data();
        start_fx_hubuki(c.mask, 0);
        std::vector<int> hidden;
        run_log r;
        for (int f = 0; f < 100; f++) {
            effect_log::run(1, &r);
            hidden.push_back(stage_hide_flags & 7);
            // Each timeline's gust sound at its frame 8, the hit's with each hit.
            for (const std::string &l : lines(f, "sound")) {
                const std::string id = effect_log::field(l, "sound");
                EXPECT_TRUE((id == "176" && f >= 8 && (f - 8) % 4 == 0) ||
                            (id == "149" && f >= 45 && (f - 45) % 4 == 0))
                    << f << " " << l;
            }
        }
        EXPECT_EQ(r.hits, c.hits);
        // Hidden from frame 8 to the last timeline's 64; every earlier end keeps it so.
        for (int f = 0; f < 100; f++)
            EXPECT_EQ(hidden[size_t(f)], f >= 8 && f < c.last ? 7 : 0) << "frame " << f;
        EXPECT_GT(r.stage[4], 4000);
        EXPECT_EQ(r.stage[size_t(c.last + 11)], 0);
        EXPECT_GT(r.stage[size_t(c.last - 1)], 4000);
        EXPECT_EQ(r.end, c.last + 9);
    }
}

// The flakes: 400 one-pixel tiles a flakes task, their grey 16 a level; flake i moves by
// 2 or 4 on both axes a frame and wraps at 640 and 320.
TEST_F(Hubuki, TheFlakesDriftAndWrap) {
    give_data();
    start_fx_hubuki(0x10, 0);
    run_log r;
    effect_log::run(1, &r);
    EXPECT_EQ(lines(0, "packet 62").size(), size_t(HUBUKI_FLAKES));
    EXPECT_NE(lines(0, "packet 62")[0].find(" 000000) size 1,1"), std::string::npos);
    hubuki_flake before[HUBUKI_FLAKES];
    std::copy(std::begin(hubuki_flakes), std::end(hubuki_flakes), before);
    hubuki_flakes[0] = {638, 319};
    hubuki_flakes[1] = {637, 100};
    before[0] = hubuki_flakes[0];
    before[1] = hubuki_flakes[1];
    effect_log::run(1, &r);
    EXPECT_EQ(hubuki_flakes[0].x, 0);
    EXPECT_EQ(hubuki_flakes[0].y, 1);
    EXPECT_EQ(hubuki_flakes[1].x, 1);
    EXPECT_EQ(hubuki_flakes[1].y, 104);
    for (int i = 2; i < HUBUKI_FLAKES; i++) {
        const int b = 2 + 2 * (i % 2);
        EXPECT_EQ(hubuki_flakes[i].x, (before[i].x + b) % 640);
        EXPECT_EQ(hubuki_flakes[i].y, (before[i].y + b) % 320);
    }
    // Level 1 in frame 1.
    EXPECT_NE(lines(1, "packet 62")[0].find(" 101010)"), std::string::npos);
}

// Three flakes tasks at once: each draws every flake at its own level, at most 8 (grey
// 128), where one shared level would pass 255.
TEST_F(Hubuki, ThreeFlakesTasksKeepTheirGreyInRange) {
    give_data();
    start_fx_hubuki(0x70, 0);
    run_log r;
    effect_log::run(20, &r);
    const std::vector<std::string> tiles = lines(19, "packet 62");
    ASSERT_EQ(tiles.size(), size_t(3 * HUBUKI_FLAKES));
    for (const std::string &t : tiles)
        ASSERT_NE(t.find(" 808080)"), std::string::npos) << t;
}

TEST_F(Hubuki, AFullPoolStillStrikes) {
    give_data();
    while (effect_tasks.live < EFFECT_TASK_SLOTS - 1)
        add_effect_task(idle);
    start_fx_hubuki(0x10, 0);
    run_log r;
    effect_log::run(2, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{0, 4}}));
}

TEST_F(Hubuki, WithoutItsDataItStillStrikesAndEnds) {
    start_fx_hubuki(0x70, 0);
    run_log r;
    effect_log::run(100, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{45, 4}, {49, 5}, {53, 6}}));
    EXPECT_EQ(r.end, 81);
    EXPECT_EQ(stage_hide_flags, 0);
}

} // namespace

// magic/ormly over the frame-log harness: the figure's events and path, the hits and the
// end of both forms for one target and for several; the sparks of each variant (a
// variant-1 run leaves nothing of its colour to the next run); form B's darkening of the
// stage and of the actors, and every actor's tint given back at its end.
#include <gtest/gtest.h>

#include <set>

#include "effects/magic/ormly.h"
#include "extra_log.h"

namespace {

using effect_log::frame_actor;

class Ormly : public effect_log::fixture {
  protected:
    fx_harness::fake_model ring;
    void SetUp() override {
        fixture::SetUp();
        fx_harness::set_common_texture(1, fx_harness::batch(7));
    }
    void TearDown() override {
        ormly_set = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        ormly_set =
            set.sprite(fx_harness::batch(1), effect_log::sprite_table(1)).model(&ring.model).done();
    }
};

TEST_F(Ormly, BothFormsShowTheFigureAndStrikeOnTheirFrames) {
    using ev = std::pair<int, uint32_t>;
    struct {
        int32_t (*start)(uint16_t, int32_t);
        uint16_t mask;
        std::vector<ev> events;
        int hit, sounds, end;
        int rise; // the figure's height change to frame 20
    } cases[] = {
        {start_fx_ormly_0, 0x10, {{1, 1}, {32, 2}}, 40, 382, 46, -15 * 42},
        {start_fx_ormly_0, 0x70, {{1, 1}, {32, 2}}, 40, 382, 46, -15 * 42},
        // Form B: the figure enters at the timeline's frame 29 (its own frame 1).
        {start_fx_ormly_1, 0x10, {{29, 1}, {54, 2}}, 60, 423, 76, 0},
        {start_fx_ormly_2, 0x10, {{29, 1}, {54, 2}}, 60, 423, 76, 0},
        {start_fx_ormly_2, 0x70, {{29, 1}, {54, 2}}, 60, 423, 76, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hit * 100 + c.mask);
        restart();
        give_data();
        fx_actors[3].y = 0;
        EXPECT_EQ(c.start(c.mask, 0), 0);
        extra_log::run r;
        extra_log::frames(90, &r);
        EXPECT_EQ(r.events, c.events);
        std::vector<frame_actor> hits;
        for (int a = 4; a < 7; a++)
            if (c.mask >> a & 1) hits.push_back({c.hit, a});
        EXPECT_EQ(r.log.hits, hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, c.sounds}}));
        EXPECT_EQ(r.log.end, c.end) << "the draw-list task goes last";
        if (c.rise) {
            // Up 42 a frame for 15 frames, back down 42 a frame over 33-45.
            EXPECT_EQ(r.extra_y[20], -c.rise);
            EXPECT_EQ(r.extra_y[45], -c.rise - 13 * 42);
        }
    }
}

TEST_F(Ormly, FormBRisesOrFallsAndItsFigureMovesHalfStepsFirst) {
    struct {
        int32_t (*start)(uint16_t, int32_t);
        int step;
    } cases[] = {{start_fx_ormly_1, -80}, {start_fx_ormly_2, 60}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        restart();
        give_data();
        fx_actors[3].y = 0;
        c.start(0x10, 0);
        extra_log::run r;
        extra_log::frames(80, &r);
        // The figure task starts at the timeline's frame 28: its frames 2-15 are 30-43.
        EXPECT_EQ(r.extra_y[29], 0);
        EXPECT_EQ(r.extra_y[43], 14 * (c.step / 2));
        EXPECT_EQ(r.extra_y[44], 14 * (c.step / 2) + c.step);
        // Rings at the frames from 10 to 32 that divide by 3: seven, drawn 11 frames each.
        int rings = 0;
        for (int m : r.log.models)
            rings += m;
        EXPECT_EQ(rings, 7 * 11);
    }
}

TEST_F(Ormly, EachVariantDrawsItsOwnSparkColour) {
    // Spark cells draw with palette row 483 (0x78c7) in variant 0, 485 (0x7947) in 1; a
    // variant-0 run after a variant-1 run draws with its own again.
    struct {
        int32_t (*start)(uint16_t, int32_t);
        int row;
    } runs[] = {{start_fx_ormly_0, 483}, {start_fx_ormly_3, 485}, {start_fx_ormly_0, 483}};
    for (uint16_t mask : {0x10, 0x70})
        for (const auto &c : runs) {
            SCOPED_TRACE(c.row);
            restart();
            give_data();
            c.start(mask, 0);
            extra_log::run r;
            extra_log::frames(50, &r);
            std::set<std::string> rows;
            int sparks = 0;
            for (const auto &frame : r.log.lines)
                for (const std::string &line : frame)
                    if (line.rfind("quad batch 7 ", 0) == 0) {
                        rows.insert(effect_log::field(line, "page"));
                        sparks++;
                    }
            EXPECT_EQ(rows, (std::set<std::string>{std::to_string(c.row)}));
            EXPECT_GT(sparks, mask == 0x10 ? 22 : 64);
        }
}

TEST_F(Ormly, TheDimmingDarkensAndGivesEveryActorItsTintBack) {
    give_data();
    for (int a = 0; a < 10; a++) {
        fx_actors[a].pulse = 100 + a;
        fx_actors[a].colour[0] = uint8_t(10 + a);
    }
    start_fx_ormly_1(0x10, 0);
    extra_log::run r;
    extra_log::frames(80, &r);
    for (int f : {0, 5, 9})
        EXPECT_EQ(r.log.stage[size_t(f)], 409 * f);
    EXPECT_EQ(r.log.stage[40], 4096);
    EXPECT_EQ(r.log.stage[70], 38400 - 512 * 70);
    EXPECT_EQ(r.log.stage[75], 0);
    EXPECT_EQ(r.log.colour[5], (std::array<int, 3>{0, 0, 0}));
    for (int a = 0; a < 10; a++) {
        EXPECT_EQ(fx_actors[a].pulse, 100 + a) << a;
        EXPECT_EQ(fx_actors[a].colour[0], 10 + a) << a;
    }
}

TEST_F(Ormly, TheTargetsBrightenFirstThenTheOthers) {
    give_data();
    start_fx_ormly_1(0x10, 0);
    std::vector<int> target, other;
    for (int f = 0; f < 75; f++) {
        extra_log::run r;
        extra_log::frames(1, &r);
        target.push_back(fx_actors[4].pulse);
        other.push_back(fx_actors[5].pulse);
    }
    EXPECT_EQ(target[9], 409 * 9);
    EXPECT_EQ(other[9], 409 * 9);
    EXPECT_EQ(target[50], 12722 - 227 * 50);
    EXPECT_EQ(other[50], 409 * 9);
    EXPECT_EQ(other[70], 38400 - 512 * 70);
}

} // namespace

// The guard spells over the frame-log harness: GURNEL's targets all at once up to three and
// staggered beyond, each struck as its effect starts; BARIA's targets four frames apart,
// each struck at its own frame 17 as its panels start to swell; TOSKEL's and RIFREK's
// shells and hits; shells and panels drawing on, unchanged, while the battle is paused.
#include <gtest/gtest.h>

#include "effect_log.h"
#include "effects/magic/baria.h"
#include "effects/magic/gurnel.h"
#include "effects/magic/rifrek.h"
#include "effects/magic/toskel.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

class Guard : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[4];
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(7, 2000, 3000);
    }
    void TearDown() override {
        gurnel_set = baria_set = toskel_set = rifrek_set = nullptr;
        fixture::TearDown();
    }
    render_object *data(int rows) {
        for (int i = 0; i < rows; i++)
            set.model(&models[i].model);
        return set.done();
    }
    // The ground model, the spark's and the smoke's tables.
    render_object *gurnel_data() {
        set.model(&models[0].model);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(4));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(14));
        return set.done();
    }
};

TEST_F(Guard, GurnelStrikesEachTargetAsItsEffectStarts) {
    struct {
        uint16_t mask;
        std::vector<frame_actor> hits;
        int end;
    } cases[] = {
        {0x10, {{0, 4}}, 21},
        {0x70, {{0, 4}, {0, 5}, {0, 6}}, 21},
        // Four targets: one every 8 frames.
        {0xf0, {{0, 4}, {8, 5}, {16, 6}, {24, 7}}, 45},
    };
    for (const auto &c : cases) {
        restart();
        gurnel_set = gurnel_data();
        EXPECT_EQ(start_fx_gurnel(c.mask, 0), 0);
        run_log r;
        effect_log::run(60, &r);
        EXPECT_EQ(r.hits, c.hits) << c.mask;
        ASSERT_EQ(sounds.size(), c.hits.size());
        for (size_t i = 0; i < sounds.size(); i++)
            EXPECT_EQ(sounds[i], (frame_actor{c.hits[i].first, 66}));
        EXPECT_EQ(r.end, c.end) << c.mask;
        // At each target the ground model spins 22 frames, the spark flickers 17 and 24
        // puffs drift 14 frames each.
        int drawn = 0;
        for (int m : r.models)
            drawn += m;
        EXPECT_EQ(drawn, 22 * int(c.hits.size()));
        EXPECT_EQ(r.sum_quads(), (17 + 24 * 14) * int(c.hits.size()));
    }
}

TEST_F(Guard, BariaTargetsSwellAtTheirOwnFrame17) {
    baria_set = data(4);
    start_fx_baria(0x50, 0);
    run_log r;
    effect_log::run(40, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{17, 4}, {21, 6}}));
    EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 94}}));
    EXPECT_EQ(r.end, 29) << "the second target's panels end at its frame 25";
    // One panel more each frame up to eight a target; all end together eight frames after
    // their hit.
    for (int f = 0; f < 30; f++) {
        const int first = f <= 24 ? std::min(f + 1, 8) : 0;
        const int second = f >= 4 && f <= 28 ? std::min(f - 3, 8) : 0;
        EXPECT_EQ(r.models[size_t(f)], first + second) << "frame " << f;
    }
    // The holding panels come from rows 0 and 1, the swelling ones from rows 2 and 3 (their
    // fade shows in the intensity).
    const std::string held = r.lines[16][0], swelling = r.lines[20][0];
    EXPECT_EQ(effect_log::colour_of(held), "255");
    EXPECT_NE(effect_log::colour_of(swelling), "255");
}

TEST_F(Guard, ToskelAndRifrekStrikeEveryTargetTogether) {
    struct {
        int32_t (*start)(uint16_t, int32_t);
        render_object **handle;
        int strike, sound, end;
        int every; // frames between shells
    } cases[] = {{start_fx_toskel, &toskel_set, 16, 67, 23, 4},
                 {start_fx_rifrek, &rifrek_set, 24, 72, 31, 8}};
    for (const auto &c : cases) {
        restart();
        *c.handle = data(1);
        c.start(0x50, 0);
        run_log r;
        effect_log::run(40, &r);
        EXPECT_EQ(r.hits, (std::vector<frame_actor>{{c.strike, 4}, {c.strike, 6}}));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, c.sound}}));
        EXPECT_EQ(r.end, c.end);
        for (int f = 0; f < 35; f++) {
            int shells = 0;
            for (int k = 0; k < 3; k++)
                shells += f >= k * c.every && f < k * c.every + 16;
            EXPECT_EQ(r.models[size_t(f)], 2 * shells) << "frame " << f;
        }
    }
}

// The x extent of a model line's first matrix row.
double row0_x(const std::string &line) {
    const size_t at = line.find("row0 (");
    return std::stod(line.substr(at + 6));
}

TEST_F(Guard, RifrekShellsGrowAtTheirOwnRatesAndHoldWhilePaused) {
    rifrek_set = data(1);
    start_fx_rifrek(0x10, 0);
    run_log r;
    effect_log::run(17, &r);
    // Frame 16: the first shell's last frame (size 5792) and the second's 9th (512 + 8 x 384),
    // the third's first (512).
    ASSERT_EQ(r.lines[15].size(), 2u);
    ASSERT_EQ(r.lines[16].size(), 2u);
    // The third shell takes the slot the first left.
    const double first = row0_x(r.lines[15][0]), second = row0_x(r.lines[16][1]),
                 third = row0_x(r.lines[16][0]);
    EXPECT_NEAR(first / third, 5792.0 / 512.0, 0.05);
    EXPECT_NEAR(second / third, (512.0 + 8 * 384) / 512.0, 0.05);
    // The pause byte alone (the pools still run): the shells draw, nothing moves on.
    static const uint8_t held = 1;
    const uint8_t *shown = fx_world.pause_shown;
    fx_world.pause_shown = &held;
    effect_log::run(5, &r);
    fx_world.pause_shown = shown;
    EXPECT_TRUE(r.hits.empty()) << "the timeline waits while paused";
    ASSERT_EQ(r.lines[17].size(), 2u);
    for (int f = 18; f < 22; f++)
        EXPECT_EQ(r.lines[size_t(f)], r.lines[17]) << "frame " << f;
}

TEST_F(Guard, WithoutDataOrTargets) {
    for (auto start : {start_fx_gurnel, start_fx_baria, start_fx_toskel, start_fx_rifrek}) {
        restart();
        EXPECT_EQ(start(0, 0), 0);
        start(0x10, 0);
        run_log r;
        effect_log::run(40, &r);
        EXPECT_EQ(r.hits.size(), 1u) << "struck without a loaded set";
        EXPECT_EQ(sounds.size(), 1u) << "an empty mask starts nothing";
    }
}

} // namespace

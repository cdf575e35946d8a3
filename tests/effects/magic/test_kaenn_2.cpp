// BLUE/KAENN's fire entries over the frame-log harness: hits at frame 30, each entry's
// sound and targets; the jets of one cast sharing one pool and runner; a full pool making
// no flame; the palette toggle carried from one cast to the next; the sweep from the
// actor's bone.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/fx/fx_played.h"
#include "effect_log.h"
#include "effects/magic/kaenn_2.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

int kaenn_live_flames() {
    return int(std::count_if(std::begin(kaenn_flames), std::end(kaenn_flames),
                             [](const kaenn_flame &f) { return f.live != -1; }));
}

class Kaenn2 : public effect_log::fixture {
  protected:
    uint16_t played = 0;
    void SetUp() override {
        fixture::SetUp();
        effect_log::place_target(0, 0, -3000);
        fx_harness::actor(0).joints[8] = 3;
        fx_harness::actor(0).joints[9] = 4;
        fx_played.target_mask = &played;
        // Every id of a call that plays two at once.
        effect_sound_out = [](int32_t, int32_t id1, int32_t id2, int32_t, int32_t) {
            for (int id : {id1, id2})
                if (id) effect_log::g_sounds->push_back({effect_log::g_frame, id});
        };
    }
    void TearDown() override {
        kaenn_2_handle = nullptr;
        fx_played.target_mask = nullptr;
        fixture::TearDown();
    }
    void give_data() {
        kaenn_2_handle = set.sprite(fx_harness::batch(1), effect_log::sprite_table(10))
                             .sprite(fx_harness::batch(2), effect_log::sprite_table(10))
                             .done();
    }
};

struct entry_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    std::vector<int> sounds;
    bool played_targets; // the battle's target mask, not the argument
    int palette;         // of the first flame: 0, 64, or -1 for the toggle
};
const entry_case ENTRIES[] = {
    {"jet", start_fx_kaenn_2_jet, {478}, false, 0},
    {"jet_all", start_fx_kaenn_2_jet_all, {506}, true, 64},
    {"jet_all_b", start_fx_kaenn_2_jet_all_b, {506}, true, 64},
    {"sweep", start_fx_kaenn_2_sweep, {478}, false, 0},
    {"plain", start_fx_kaenn_2, {}, false, 64},
    {"sweep_mixed", start_fx_kaenn_2_sweep_mixed, {478, 506}, false, -1},
    {"sweep_bone", start_fx_kaenn_2_sweep_bone, {478}, false, 0},
};

TEST_F(Kaenn2, EveryEntryHitsItsTargetsAtFrame30) {
    for (const entry_case &c : ENTRIES)
        for (uint16_t mask : {uint16_t(0x10), uint16_t(0x70)}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(mask));
            restart();
            give_data();
            played = 0x60;
            const int toggle = kaenn_palette_toggle;
            run_log r;
            c.start(mask, 0);
            effect_log::run(60, &r);
            std::vector<frame_actor> hits, heard;
            for (int a = 0; a < 10; a++)
                if ((c.played_targets ? played : mask) >> a & 1) hits.push_back({30, a});
            std::sort(r.hits.begin(), r.hits.end());
            EXPECT_EQ(r.hits, hits);
            for (int id : c.sounds)
                heard.push_back({0, id});
            EXPECT_EQ(sounds, heard);
            // Flames from frame 0 to 17; the last dies within 24 frames; the runner ends then.
            EXPECT_GT(r.quads[0], 0);
            EXPECT_EQ(r.quads[41], 0);
            EXPECT_GE(r.end, 18 + 10);
            EXPECT_LE(r.end, 42);
            EXPECT_EQ(kaenn_live_flames(), 0);
            EXPECT_EQ(kaenn_flames[0].palette, c.palette < 0 ? toggle : c.palette);
        }
}

TEST_F(Kaenn2, TheJetsOfOneCastShareOnePoolAndRunner) {
    give_data();
    run_log r;
    start_fx_kaenn_2_jet(0x70, 0);
    effect_log::run(1, &r);
    // No jet clears the flames of the jets before it: four a jet, each drawn once.
    EXPECT_EQ(r.quads[0], 12);
    EXPECT_EQ(kaenn_live_flames(), 12);
    effect_log::run(40, &r);
    // Three jets ask 216 flames: never more than the pool at once.
    EXPECT_LE(*std::max_element(r.quads.begin(), r.quads.end()), KAENN_FLAMES);
    EXPECT_EQ(r.hits.size(), 3u);
}

TEST_F(Kaenn2, AFullPoolMakesNoMoreFlames) {
    kaenn_flames_clear();
    for (int k = 0; k < 60; k++)
        kaenn_spawn_flames(&fx_harness::actor(4).position, &fx_harness::actor(5).position, k, 4);
    EXPECT_EQ(kaenn_live_flames(), KAENN_FLAMES);
    EXPECT_EQ(kaenn_flame_alloc(), nullptr);
    kaenn_flames[7].live = -1;
    EXPECT_EQ(kaenn_flame_alloc(), &kaenn_flames[7]);
}

TEST_F(Kaenn2, TheMixedSweepsStreamsAlternateAndTheToggleCarriesOver) {
    give_data();
    // One odd call beforehand: the next cast starts from the other palette.
    kaenn_palette_mode = 0;
    kaenn_flames_clear();
    kaenn_spawn_flames(&fx_harness::actor(4).position, &fx_harness::actor(5).position, 0, 1);
    const int first = kaenn_palette_toggle;
    run_log r;
    start_fx_kaenn_2_sweep_mixed(0x10, 0);
    effect_log::run(1, &r);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(kaenn_flames[i].palette, i < 4 ? first : first ^ 64) << i;
    effect_log::run(50, &r);
    // 36 spawn calls in a sweep: the toggle is back where the cast found it.
    EXPECT_EQ(kaenn_palette_toggle, first);
}

TEST_F(Kaenn2, TheBoneSweepStreamsFromPointsOnBoneTwo) {
    give_data();
    psx_matrix bone = {};
    psx_identity_matrix(&bone);
    bone.t[0] = 100, bone.t[1] = -1000, bone.t[2] = -2000;
    fx_harness::place_bone(0, 2, bone);
    run_log r;
    start_fx_kaenn_2_sweep_bone(0x10, 0);
    effect_log::run(1, &r);
    // Flames start within 100 of their stream's point: (-300, -400, -1061) and
    // (300, -400, -1061) in the bone's frame.
    const int xs[2] = {100 - 300, 100 + 300};
    for (int i = 0; i < 8; i++) {
        const kaenn_flame &f = kaenn_flames[i];
        EXPECT_LE(std::abs(f.position.x - xs[i / 4]), 100) << i;
        EXPECT_LE(std::abs(f.position.y - (-1400)), 100) << i;
        EXPECT_LE(std::abs(f.position.z - (-3061)), 100) << i;
    }
}

} // namespace

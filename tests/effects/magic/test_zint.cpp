// magic/zint and blue/drosk over the frame-log harness: only the first target is hit (the
// dark twin's hit shown quietly unless a barrier takes it), the sounds of the flare point,
// the streaks in and out by frame, zint's red tint, drosk's darkness with its backdrop kept
// while paused and every actor put back at its end; the parts' scale rule past 16 bits.
#include <gtest/gtest.h>

#include "battle/fx/fx_played.h"
#include "effects/magic/drosk.h"
#include "effects/magic/flare.h"
#include "effects/magic/zint.h"
#include "rock_log.h"

namespace {

using effect_log::frame_actor;

struct event_at {
    int frame, code, actor;
    bool operator==(const event_at &o) const {
        return frame == o.frame && code == o.code && actor == o.actor;
    }
};

class Zint : public effect_log::fixture {
  protected:
    fx_harness::fake_model models[2];
    uint16_t result_masks[RESULT_FLAG_MASKS] = {};
    std::vector<event_at> events;
    void SetUp() override {
        fixture::SetUp();
        events.clear();
        for (uint16_t &m : result_masks)
            m = 0;
        fx_played.result_flag_masks = result_masks;
    }
    void TearDown() override {
        zint_handle = drosk_handle = nullptr;
        fx_played.result_flag_masks = nullptr;
        fixture::TearDown();
    }
    // Sprite rows of one-cell frames (eight for the streaks, sixteen for the core).
    void give_zint() {
        set.sprite(fx_harness::batch(0), effect_log::sprite_table(8));
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(16));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(1));
        set.model(&models[0].model).model(&models[1].model);
        zint_handle = set.done();
    }
    void give_drosk() {
        set.sprite(fx_harness::batch(0), nullptr);
        set.sprite(fx_harness::batch(1), effect_log::sprite_table(8));
        set.sprite(fx_harness::batch(2), effect_log::sprite_table(16));
        set.sprite(fx_harness::batch(3), effect_log::sprite_table(1));
        set.model(&models[0].model).model(&models[1].model);
        drosk_handle = set.done();
    }
    // Frames one by one, every event kept with its code.
    void run(int n, rock_log::frames *r, int paused = 0) {
        for (int i = 0; i < n; i++) {
            fx_harness::set_paused(paused);
            if (paused) battle_running = 1;
            effect_log::g_frame = int(r->log.quads.size());
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e))
                events.push_back({effect_log::g_frame, int(code), e->word[0]});
            int quads = 0, backdrop = 0;
            for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
                quads += line.rfind("quad", 0) == 0;
                backdrop += line.rfind("packet 28", 0) == 0;
            }
            r->log.quads.push_back(quads);
            r->log.stage.push_back(stage_fade_level);
            r->log.colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
            r->packets.push_back({{0x28, backdrop}});
            if (r->log.end < 0 && effect_tasks.live == 0) r->log.end = effect_log::g_frame;
        }
        fx_harness::set_paused(0);
        effect_log::g_frame = int(r->log.quads.size());
    }
};

// The sprites the flare draws at main frame f: 18 streaks in (8 frames each), two sparks a
// frame from 25 to 36 (12 frames), four streaks out a frame from 46 to 56 (15 frames; the
// dark twin four more), the core from 44 and zint's ground glow from 44.
int flare_sprites(int f, int out_per_frame, int core_last, int ground_last) {
    int n = 0;
    for (int s = 0; s < 18; s++)
        n += f >= s && f <= s + 7;
    for (int s = 25; s <= 36; s++)
        n += 2 * (f >= s && f <= s + 11);
    for (int s = 46; s <= 56; s++)
        n += out_per_frame * (f >= s && f <= s + 14);
    n += f >= 44 && f <= 44 + core_last;
    n += ground_last >= 0 && f >= 44 && f <= 44 + ground_last;
    return n;
}

TEST_F(Zint, OnlyTheFirstTargetIsHitUnderTheTint) {
    for (uint16_t mask : {0x10, 0x70, 0x3E0}) {
        SCOPED_TRACE(mask);
        restart();
        give_zint();
        EXPECT_EQ(start_fx_zint(mask, 0), 0);
        rock_log::frames r;
        run(75, &r);
        const int first = mask == 0x3E0 ? 5 : 4;
        EXPECT_EQ(events, (std::vector<event_at>{{58, FX_EVENT_HIT, first}}));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 372}, {24, 373}, {45, 374}}));
        EXPECT_EQ(r.log.end, 71);
        const int level[][2] = {{0, 0},     {9, 3222}, {10, 3584}, {63, 3584},
                                {64, 3584}, {69, 599}, {70, 0}};
        for (const auto &l : level)
            EXPECT_EQ(r.log.stage[size_t(l[0])], l[1]) << l[0];
        EXPECT_EQ(r.log.colour[30][0], 32);
        EXPECT_EQ(r.log.colour[70][0], 0) << "the stage's colour back";
        for (int f = 0; f < 70; f++)
            EXPECT_EQ(r.log.quads[size_t(f)], flare_sprites(f, 4, 24, 24)) << f;
    }
    restart();
    EXPECT_EQ(start_fx_zint(0, 0), 0);
    EXPECT_TRUE(sounds.empty()) << "no first target, nothing starts";
}

TEST_F(Zint, TheDarkTwinHitsQuietlyUnlessABarrierTakesIt) {
    for (int barrier : {0, 1}) {
        SCOPED_TRACE(barrier);
        restart();
        give_drosk();
        result_masks[BARRIER_MASK] = uint16_t(barrier ? 0x10 : 0x20);
        EXPECT_EQ(start_fx_drosk(0x30, 0), 0);
        rock_log::frames r;
        run(100, &r);
        EXPECT_EQ(events, (std::vector<event_at>{
                              {73, int(barrier ? FX_EVENT_BARRIER_HIT : FX_EVENT_HIT_QUIET), 4}}));
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{8, 372}, {32, 373}, {53, 374}}));
        EXPECT_EQ(r.log.end, 94);
        // The flare's main frame is the darkness frame less 8; its outward streaks are
        // twice zint's.
        for (int f = 8; f < 90; f++)
            EXPECT_EQ(r.log.quads[size_t(f)], flare_sprites(f - 8, 8, 30, -1)) << f;
    }
}

TEST_F(Zint, TheDarknessKeepsItsBackdropWhilePausedAndPutsEveryActorBack) {
    give_drosk();
    for (int a = 0; a < 10; a++) {
        fx_actors[a].pulse = 100 + a;
        fx_actors[a].colour[0] = uint8_t(10 + a);
    }
    stage_hide_flags = 0x40;
    start_fx_drosk(0x10, 0);
    rock_log::frames r;
    run(7, &r);
    EXPECT_EQ(fx_actors[3].pulse, 3072) << "darkening 512 a frame";
    EXPECT_EQ(fx_actors[3].colour[0], 0) << "toward black";
    EXPECT_EQ(r.log.stage[6], 3072);
    run(40, &r);
    EXPECT_EQ(fx_actors[3].pulse, 3584) << "held";
    EXPECT_EQ(r.log.stage[40], 4096);
    EXPECT_EQ(r.packets[40].at(0x28), 30) << "thirty bands of the backdrop";
    EXPECT_EQ(stage_hide_flags, 0x47) << "the stage's parts hidden, its other bits kept";
    run(3, &r, 1);
    EXPECT_EQ(r.packets[48].at(0x28), 30) << "drawn while paused";
    EXPECT_EQ(stage_hide_flags, 0x47);
    EXPECT_EQ(r.log.stage[48], r.log.stage[46]);
    run(60, &r);
    // The backdrop is off after main frame 77 (darkness 85, 88 with the pause).
    EXPECT_EQ(r.packets[90].at(0x28), 0);
    EXPECT_EQ(stage_hide_flags, 0x40);
    EXPECT_EQ(r.log.end, 97);
    for (int a = 0; a < 10; a++) {
        EXPECT_EQ(fx_actors[a].pulse, 100 + a) << a;
        EXPECT_EQ(fx_actors[a].colour[0], 10 + a) << a;
    }
    EXPECT_EQ(stage_fade_level, 0);
    stage_hide_flags = 0;
}

TEST(Flare, APartsScalePastSixteenBitsStartsAgainFrom0x7000) {
    const int16_t cases[][3] = {
        {0, 1000, 1000}, {32000, 767, 32767}, {32000, 768, 0x7000}, {0x7000, 100, 0x7064}};
    for (const auto &c : cases)
        EXPECT_EQ(flare_grow(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
    EXPECT_EQ(flare_dim(0, 24), 128);
    EXPECT_EQ(flare_dim(16, 24), 128);
    EXPECT_EQ(flare_dim(20, 24), 64);
    EXPECT_EQ(flare_dim(24, 24), 0);
}

} // namespace

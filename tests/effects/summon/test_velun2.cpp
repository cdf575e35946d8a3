// SUMMON/VELUN2 over the frame-log harness: the drop's events, the fall and the fade of the
// creature, the sounds and the strike, the shadow, the black view, the ring and the smoke
// burst, the camera's jolts, the stage flag, a pause and a crowded pool.
#include <gtest/gtest.h>

#include <algorithm>

#include "../magic/effect_log.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/camera_player.h"
#include "effects/summon/velun2.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;

struct creature_event {
    int frame;
    uint32_t code;
    int x, y, z, facing;
    bool operator==(const creature_event &) const = default;
};

rsd_resource *g_shadow;
std::vector<int> g_fading; // actors marked fading

class Velun2 : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    fx_harness::fake_model ring, shadow;
    std::vector<creature_event> creature;
    std::vector<fx_actor> actor3; // actor 3 after each frame
    std::vector<psx_svector> eyes, focuses;
    std::vector<int> packets, live; // black tiles drawn, live tasks, per frame
    std::vector<std::string> tiles;
    std::vector<int> hide_flags;
    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        velun2_set = nullptr;
        g_shadow = &shadow.model;
        fx_world.shadow_model = [](int32_t i) { return i == 1 ? g_shadow : nullptr; };
        g_fading.clear();
        fx_world.mark_fading = [](int32_t a) { g_fading.push_back(a); };
        stage_hide_flags = 0;
        fx_actors[3] = {};
        creature.clear();
        actor3.clear();
        eyes.clear();
        focuses.clear();
        packets.clear();
        live.clear();
        tiles.clear();
        hide_flags.clear();
    }
    void TearDown() override {
        camera_script_out = {};
        velun2_set = nullptr;
        stage_hide_flags = 0;
        fixture::TearDown();
    }
    // The ring, then the sixteen puff rows (batches 101-116).
    void give_data() {
        set.model(&ring.model);
        for (int row = 1; row <= 16; row++)
            set.sprite(fx_harness::batch(100 + row), effect_log::sprite_table(1));
        velun2_set = set.done();
    }
    // Runs n frames; the enter event places actor 3 as the battle does.
    void play(int n, run_log *r) {
        for (int f = 0; f < n; f++) {
            const int frame = int(r->quads.size());
            effect_log::g_frame = frame;
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e)) {
                if (code == FX_EVENT_HIT) r->hits.push_back({frame, e->word[0]});
                if (code == FX_EVENT_EXTRA_ENTER || code == FX_EVENT_EXTRA_LEAVE)
                    creature.push_back(
                        {frame, code, e->word[2], e->word[3], e->word[4], e->word[8]});
                if (code == FX_EVENT_EXTRA_ENTER) fx_actors[3].y = e->word[3];
            }
            int quads = 0, blacks = 0;
            std::vector<std::string> drawn;
            for (const std::string &line : fx_harness::frame_lines(effect_log::g_ran)) {
                if (line.rfind("quad", 0) == 0) quads++;
                if (line.rfind("quad", 0) == 0 || line.rfind("model", 0) == 0)
                    drawn.push_back(line);
                if (line.rfind("packet 60", 0) == 0) {
                    blacks++;
                    tiles.push_back(line);
                }
            }
            r->quads.push_back(quads);
            r->lines.push_back(drawn);
            packets.push_back(blacks);
            live.push_back(effect_tasks.live);
            actor3.push_back(fx_actors[3]);
            eyes.push_back(eye);
            focuses.push_back(focus);
            hide_flags.push_back(stage_hide_flags);
            if (r->end < 0 && effect_tasks.live == 0) r->end = frame;
        }
    }
    // The model lines of a frame whose first row term is `scale` (a 4096th-based size).
    static int models_of_size(const run_log &r, int frame, const std::string &row0) {
        int n = 0;
        for (const std::string &line : r.lines[size_t(frame)])
            if (line.rfind("model", 0) == 0 &&
                line.find("row0 (" + row0 + ",") != std::string::npos)
                n++;
        return n;
    }
};

TEST_F(Velun2, TheCreatureDropsFadesLeavesAndTheTargetsAreStruck) {
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int enter_z, facing;
    } cases[] = {
        {0x10, 0, {{91, 4}}, 3000, 0},
        {0x70, 0, {{91, 4}, {91, 5}, {91, 6}}, 3000, 0},
        // Targets nearer than the caster: the effect turns a half turn, and the creature
        // faces that way itself (no half turn added for it).
        {0x70, 6000, {{91, 4}, {91, 5}, {91, 6}}, 3000, 2048},
        {0, 0, {}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        stage_hide_flags = 0x02;
        give_data();
        EXPECT_EQ(start_fx_velun2(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x0a) << "the stage's rain is held back";
        run_log r;
        play(110, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{1, 507}}));
        EXPECT_EQ(creature, (std::vector<creature_event>{
                                {30, FX_EVENT_EXTRA_ENTER, 0, -10000, c.enter_z, c.facing},
                                {90, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        // Fifteen steps of 666 from frame 31 land it at -10 with frame 45.
        EXPECT_EQ(actor3[31].y, -10000 + 666);
        EXPECT_EQ(actor3[45].y, -10);
        EXPECT_EQ(actor3[100].y, -10);
        // Black from frame 76, marked fading once, its fade word rising to 3822 at 90.
        EXPECT_EQ(actor3[76].pulse, 0);
        EXPECT_EQ(actor3[83].pulse, 7 * 4096 / 15);
        EXPECT_EQ(actor3[90].pulse, 3822);
        EXPECT_EQ(actor3[100].pulse, 3822) << "left as it is";
        EXPECT_EQ(g_fading, (std::vector<int>{3}));
        EXPECT_EQ(hide_flags[90], 0x0a);
        EXPECT_EQ(hide_flags[91], 0) << "the whole byte is cleared at the end";
        // The camera player runs 15 frames past the timeline.
        EXPECT_EQ(r.end, 105);
    }
}

// The shadow grows to about 6.87 and drops to 6.0 at its frame 45 (timeline frame 46); the
// ring spreads over 15 frames; the black view covers frames 31-42.
TEST_F(Velun2, TheShadowTheRingAndTheBlackView) {
    give_data();
    start_fx_velun2(0x10, 0);
    run_log r;
    play(110, &r);
    EXPECT_EQ(r.lines[0].size(), 0u);
    EXPECT_EQ(models_of_size(r, 1, "1"), 1) << "the shadow starts at full size 1";
    EXPECT_EQ(models_of_size(r, 45, "6.86523"), 1);
    EXPECT_EQ(models_of_size(r, 46, "6"), 1);
    // The ring's first frame at size 1 beside the shadow; gone at 61; the shadow at 91.
    EXPECT_EQ(models_of_size(r, 46, "1"), 1);
    size_t models61 = 0, models91 = 0;
    for (const std::string &l : r.lines[61])
        models61 += l.rfind("model", 0) == 0;
    for (const std::string &l : r.lines[91])
        models91 += l.rfind("model", 0) == 0;
    EXPECT_EQ(models61, 1u);
    EXPECT_EQ(models91, 0u);
    for (int f = 0; f < 110; f++)
        EXPECT_EQ(packets[size_t(f)], f >= 31 && f <= 42 ? 1 : 0) << f;
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles[0].substr(0, 22), "packet 60 (0,0 000000)");
    EXPECT_NE(tiles[0].find(" size 320,"), std::string::npos) << tiles[0];
}

// Fifteen puffs a frame for six frames from row 1 on: all 90 live from 51 to 61, the most
// tasks the show has at once (96 while the spawner adds its last, 95 once it has ended).
TEST_F(Velun2, TheLandingBurstsIntoNinetyPuffs) {
    give_data();
    start_fx_velun2(0x10, 0);
    run_log r;
    play(110, &r);
    EXPECT_EQ(r.quads[45], 0);
    EXPECT_EQ(r.quads[46], 15);
    for (const std::string &l : r.lines[46])
        if (l.rfind("quad", 0) == 0) EXPECT_EQ(effect_log::field(l, "batch"), "101");
    EXPECT_EQ(r.quads[51], 90);
    EXPECT_EQ(r.quads[61], 90);
    EXPECT_EQ(r.quads[62], 75);
    EXPECT_EQ(r.quads[67], 0);
    EXPECT_EQ(*std::max_element(live.begin(), live.end()), 95);
}

// The eye and focus stand still from frame 42 to 89; the jolts lift both on even frames
// only, by 500 falling to 34.
TEST_F(Velun2, TheLandingJoltsTheCameraOnEvenFrames) {
    for (int16_t caster_z : {0, 6000}) {
        SCOPED_TRACE(caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, caster_z, 0};
        start_fx_velun2(0x70, 0);
        run_log r;
        play(110, &r);
        const struct {
            int frame, lift;
        } jolts[] = {{45, 0}, {46, 500}, {47, 0}, {48, 467}, {74, 34}, {75, 0}, {76, 0}};
        for (const auto &j : jolts) {
            EXPECT_EQ(eyes[size_t(j.frame)].y, -15000 - j.lift) << j.frame;
            EXPECT_EQ(focuses[size_t(j.frame)].y, -1000 - j.lift) << j.frame;
        }
    }
}

// While paused the timeline, the fall, the burst and the jolts stand still; the black view
// and the shadow keep drawing.
TEST_F(Velun2, APauseHoldsTheDropWhileThePicturesStay) {
    give_data();
    start_fx_velun2(0x10, 0);
    run_log r;
    play(35, &r);
    const int16_t y = actor3.back().y;
    fx_harness::set_paused(1);
    battle_running = 1;
    play(20, &r);
    EXPECT_EQ(actor3.back().y, y);
    for (int f = 35; f < 55; f++) {
        EXPECT_EQ(packets[size_t(f)], 1) << f;
        EXPECT_EQ(r.quads[size_t(f)], 0) << "no burst while held";
    }
    fx_harness::set_paused(0);
    play(110, &r);
    EXPECT_EQ(actor3[70].y, -10);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{111, 4}}));
    EXPECT_EQ(r.end, 125);
}

// With other tasks holding the pool, the burst makes what fits and the show still
// strikes and ends; no task is added past the pool.
TEST_F(Velun2, ACrowdedPoolLosesPuffsNotTheStrike) {
    give_data();
    for (int i = 0; i < 10; i++)
        add_effect_task([](int32_t) {});
    start_fx_velun2(0x10, 0);
    run_log r;
    play(110, &r);
    // The pool filled up, less the spawner that has ended.
    EXPECT_EQ(*std::max_element(live.begin(), live.end()), 99);
    EXPECT_LT(r.quads[51], 90);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{91, 4}}));
    EXPECT_EQ(live[106], 10);
}

} // namespace

// SUMMON/GRELDON2 over the frame-log harness: the strike, the sounds, the creature's events,
// the stage's darkening and hiding, the targets' shadows, the enemies' toss, the shattering
// held by a pause, the burst rocks' own spin and size, a crowded pool and a set without
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../magic/effect_log.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/camera_player.h"
#include "effects/summon/greldon2.h"

namespace {

using effect_log::frame_actor;

struct creature_event {
    int frame;
    uint32_t code;
    int x, y, z, facing;
    bool operator==(const creature_event &) const = default;
};

class Greldon2 : public effect_log::fixture {
  protected:
    psx_svector eye{}, focus{};
    int16_t projection = 512;
    fx_harness::fake_model rocks[3];
    std::vector<frame_actor> hits;
    std::vector<creature_event> creature;
    std::vector<std::vector<std::string>> lines; // every draw line of each frame
    std::vector<int> stage, hide, live;
    std::vector<std::array<int, 3>> colour;
    std::vector<psx_svector> enemy;     // actor 5 after each frame
    std::vector<uint32_t> target_flags; // actor 4's draw flags after each frame
    std::vector<psx_svector> eyes;
    int end = -1;
    void SetUp() override {
        fixture::SetUp();
        camera_script_out = {&eye, &focus, &projection};
        greldon2.set = nullptr;
        stage_hide_flags = 0;
        stage_fade_level = 0;
        camera_shake = 0;
        fx_actors[3] = {};
        for (int a = 4; a < 10; a++)
            fx_actors[a].state_flags = 0x80;
        hits.clear(), creature.clear(), lines.clear(), stage.clear(), hide.clear();
        live.clear(), colour.clear(), enemy.clear(), target_flags.clear(), eyes.clear();
        end = -1;
    }
    void TearDown() override {
        camera_script_out = {};
        greldon2.set = nullptr;
        stage_hide_flags = 0;
        camera_shake = 0;
        fixture::TearDown();
    }
    // Only the rock rows hold models: the burst rocks are then the only models of their
    // frames.
    void give_rocks() {
        for (int row = 0; row < 19; row++)
            set.model(row == 5 || row == 7 || row == 9 ? &rocks[(row - 5) / 2].model : nullptr);
        greldon2.set = set.done();
    }
    void play(int n) {
        for (int f = 0; f < n; f++) {
            const int frame = int(lines.size());
            effect_log::g_frame = frame;
            fx_harness::frame();
            effect_log::g_ran++;
            effect_event *e = nullptr;
            while (uint32_t code = pop_effect_event(&e)) {
                if (code == FX_EVENT_HIT) hits.push_back({frame, e->word[0]});
                if (code == FX_EVENT_EXTRA_ENTER || code == FX_EVENT_EXTRA_LEAVE)
                    creature.push_back(
                        {frame, code, e->word[2], e->word[3], e->word[4], e->word[8]});
            }
            lines.push_back(fx_harness::frame_lines(effect_log::g_ran));
            stage.push_back(stage_fade_level);
            colour.push_back({stage_colour[0], stage_colour[1], stage_colour[2]});
            hide.push_back(stage_hide_flags);
            live.push_back(effect_tasks.live);
            enemy.push_back({fx_actors[5].x, fx_actors[5].y, fx_actors[5].z, 0});
            target_flags.push_back(fx_actors[4].state_flags);
            eyes.push_back(eye);
            if (end < 0 && effect_tasks.live == 0) end = frame;
        }
    }
    int packets(int frame) const {
        return int(std::count_if(lines[size_t(frame)].begin(), lines[size_t(frame)].end(),
                                 [](const std::string &l) { return l.rfind("packet", 0) == 0; }));
    }
};

// Each three ids played together, recorded by the first.
const std::vector<frame_actor> SOUNDS = {{5, 648}, {170, 651}, {388, 654}, {520, 657}};

TEST_F(Greldon2, TheTargetsAreStruckAtTheEndOfTheSkyRide) {
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int facing;
    } cases[] = {
        {0x10, 0, {{561, 4}}, 2048},
        {0x70, 0, {{561, 4}, {561, 5}, {561, 6}}, 2048},
        // Targets nearer than the caster turn the effect a half turn.
        {0x70, 6000, {{561, 4}, {561, 5}, {561, 6}}, 4096},
        {0, 0, {}, 2048},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        stage_hide_flags = 0x20;
        EXPECT_EQ(start_fx_greldon2(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x28) << "the stage's rain is held back";
        play(600);
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(sounds, SOUNDS);
        ASSERT_EQ(creature.size(), 2u);
        EXPECT_EQ(creature[0].frame, 207);
        EXPECT_EQ(creature[0].code, uint32_t(FX_EVENT_EXTRA_ENTER));
        EXPECT_EQ(creature[0].facing, c.facing);
        EXPECT_EQ(creature[0].y, -10000);
        EXPECT_EQ(creature[1], (creature_event{518, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}));
        // The stage dims to 2048 from frame 10 over 25 frames toward black, is hidden from
        // 68, undimmed at 160, shown at 559 and wholly given back at 561.
        EXPECT_EQ(stage[9], 0);
        EXPECT_EQ(stage[35], 2047);
        EXPECT_EQ(colour[10], (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(stage[160], 0);
        EXPECT_EQ(hide[67], 0x28);
        EXPECT_EQ(hide[68], 0x2f);
        EXPECT_EQ(hide[559], 0x28);
        EXPECT_EQ(hide[561], 0);
        // The targets cast no shadow while they ride; their bytes come back at 559.
        const uint32_t shadowless = c.mask & 0x10 ? 0x90 : 0x80;
        EXPECT_EQ(target_flags[23], 0x80u);
        EXPECT_EQ(target_flags[24], shadowless);
        EXPECT_EQ(target_flags[558], shadowless);
        EXPECT_EQ(target_flags[559], 0x80u);
        EXPECT_EQ(camera_shake, 0);
        // The camera player outlives the timeline by 18 frames.
        EXPECT_EQ(end, 579);
    }
}

// Every enemy slot rises with the ground, jumps back at toss frames 45 and 145, waits and
// falls from 20000 above at timeline 519, sliding a quarter of its height along the
// effect's x axis, and stands where it stood at 559 -- whether it is a target or not.
TEST_F(Greldon2, TheEnemiesRiseWithTheGroundAndFallBack) {
    for (int16_t caster_z : {0, 6000}) {
        SCOPED_TRACE(caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, caster_z, 0};
        fx_actors[5].x = 0, fx_actors[5].y = 0, fx_actors[5].z = 3000;
        start_fx_greldon2(0x10, 0);
        play(600);
        EXPECT_EQ(enemy[24].y, 0);
        EXPECT_EQ(enemy[68].y, (44 * 4096 / 45) * -5000 >> 12);
        EXPECT_EQ(enemy[69].y, 0);
        EXPECT_EQ(enemy[168].y, (99 * 4096 / 100) * -20000 >> 12);
        EXPECT_EQ(enemy[169].y, 0);
        EXPECT_EQ(enemy[518].y, 0);
        EXPECT_EQ(enemy[519].y, -20000);
        EXPECT_EQ(enemy[519].x, caster_z ? 5000 : -5000) << "the turned x axis";
        EXPECT_EQ(enemy[520].y, -20000 + 60);
        EXPECT_EQ(enemy[558].y, 0) << "landed";
        EXPECT_EQ(enemy[559].x, 0);
        EXPECT_EQ(enemy[559].z, 3000);
    }
}

// A pause in the frame the ground breaks must not throw its pieces again: a held run shows,
// k frames later, the pictures of an unheld one -- up to the rocks that rain at 520, which
// draw the run-time generator's next numbers.
TEST_F(Greldon2, APauseAtTheShatteringHoldsThePieces) {
    give_rocks();
    start_fx_greldon2(0x10, 0);
    play(531);
    ASSERT_GT(packets(504), 400) << "the ground's pieces";
    const std::vector<std::string> pieces = lines[504], rain = lines[530];
    restart();
    give_rocks();
    start_fx_greldon2(0x10, 0);
    play(490);
    fx_harness::set_paused(1);
    battle_running = 1;
    play(6);
    EXPECT_EQ(lines[495], lines[490]) << "held, the pieces keep drawing";
    fx_harness::set_paused(0);
    play(41);
    EXPECT_EQ(lines[510], pieces);
    EXPECT_EQ(lines[536], rain);
}

// Each burst rock keeps its own spin and size: no two live ones draw alike, and a rock
// born later does not resize the others.
TEST_F(Greldon2, TheBurstRocksSpinAndSizeThemselves) {
    give_rocks();
    start_fx_greldon2(0x10, 0);
    play(455);
    std::set<std::string> rows;
    int models = 0;
    for (const std::string &l : lines[452])
        if (l.rfind("model", 0) == 0) {
            models++;
            rows.insert(effect_log::field(l, "row0"));
        }
    EXPECT_EQ(models, 8) << "one rock a frame from 445";
    EXPECT_EQ(int(rows.size()), models);
}

// With the pool nearly full the show loses pictures, not its strike, and adds nothing past
// the pool.
TEST_F(Greldon2, ACrowdedPoolLosesPicturesNotTheStrike) {
    for (int i = 0; i < 90; i++)
        add_effect_task([](int32_t) {});
    start_fx_greldon2(0x10, 0);
    play(600);
    EXPECT_EQ(*std::max_element(live.begin(), live.end()), 100);
    EXPECT_EQ(hits, (std::vector<frame_actor>{{561, 4}}));
    EXPECT_EQ(live[590], 90);
}

// The grabbed ground's rim: 24 vertices in order around the circle, between 4150 and 4480
// from the middle; a rim point lies between two neighbours.
TEST_F(Greldon2, TheGroundsRimRunsRoundTheDisc) {
    for (int i = 0; i < 24; i++) {
        const psx_svector v = fx_greldon2_rim_vertex(i);
        const int r2 = v.x * v.x + v.z * v.z;
        EXPECT_GE(r2, 4140 * 4140) << i;
        EXPECT_LE(r2, 4490 * 4490) << i;
        EXPECT_EQ(v.y, -4);
    }
    for (int k = 0; k < 50; k++) {
        psx_svector p;
        fx_greldon2_rim_point(&p);
        const int r2 = p.x * p.x + p.z * p.z;
        EXPECT_GE(r2, 3900 * 3900);
        EXPECT_LE(r2, 4490 * 4490);
    }
}

} // namespace

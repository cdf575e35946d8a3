// SUMMON/selm over the frame-log harness: the strike, the sounds, the creature's events,
// the placement, the gathering and falling drops, the sphere's fragments, the wave's
// morph, the splashes at the targets, a missing splash table and a pause.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/fx/fx_prims.h"
#include "battle/fx/fx_world.h"
#include "effects/summon/selm.h"
#include "../../graphics/light/lit_group.h"
#include "edge/polygon_model.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

class Selm : public summon_log::fixture {
  protected:
    fx_harness::fake_model models[6];
    std::vector<int> drops, splashes;
    void SetUp() override {
        fixture::SetUp();
        selm_set = nullptr;
        drops.clear();
        splashes.clear();
    }
    void TearDown() override {
        selm_set = nullptr;
        fixture::TearDown();
    }
    // The splash table has `splash_frames` frames, none for 0.
    void give_data(int splash_frames = 5) {
        for (int row = 0; row < 6; row++)
            set.model(&models[row].model);
        set.sprite(fx_harness::batch(106),
                   splash_frames ? effect_log::sprite_table(splash_frames) : nullptr);
        set.sprite(fx_harness::batch(107), nullptr);
        set.sprite(fx_harness::batch(108), nullptr);
        selm_set = set.done();
    }
    static int heads(const run_log &r, const std::string &head) {
        int n = 0;
        for (const std::string &l : r.lines.back())
            n += l.rfind(head, 0) == 0;
        return n;
    }
    void after_frame(const run_log &r) override {
        drops.push_back(heads(r, "quad batch 107 "));
        splashes.push_back(heads(r, "quad batch 106 "));
    }
    static int live_drops() {
        return int(std::count_if(std::begin(selm_drops), std::end(selm_drops),
                                 [](const selm_drop &d) { return d.state == 0; }));
    }
};

TEST_F(Selm, EveryTargetIsStruckAtFrame222) {
    // The targets stand at z 3000; a caster at the centre's z turns the effect.
    struct {
        uint16_t mask;
        int caster_z;
        std::vector<frame_actor> hits;
        int origin_z, facing;
    } cases[] = {
        {0x10, 0, {{222, 4}}, 3000 - 5000, 2048},
        {0x70, 0, {{222, 4}, {222, 5}, {222, 6}}, 3000 - 5000, 2048},
        {0x70, 3000, {{222, 4}, {222, 5}, {222, 6}}, 3000 + 5000, 4096},
        {0, 0, {}, 5000, 4096},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        give_data();
        EXPECT_EQ(start_fx_selm(c.mask, 0), 0);
        EXPECT_EQ(int32_t(selm_effect_matrix.t[0]), 0);
        EXPECT_EQ(int32_t(selm_effect_matrix.t[2]), c.origin_z);
        EXPECT_EQ(stage_hide_flags, 0x08);
        run_log r;
        play(300, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, (std::vector<frame_actor>{{0, 19}, {105, 14}, {105, 17}}));
        EXPECT_EQ(creature, (std::vector<creature_event>{
                                {60, FX_EVENT_EXTRA_ENTER, 0, 0, c.origin_z, c.facing},
                                {193, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(r.end, 257);
        // Twenty frames of splashes at each target, each playing its five frames.
        const int targets = int(c.hits.size());
        EXPECT_EQ(splashes[222], targets);
        EXPECT_EQ(splashes[241], 5 * targets);
        EXPECT_EQ(splashes[246], 0);
    }
}

// Either script opens on the sphere, then fastens both channels to the creature's head
// (joint 8 of actor 3) for 45 frames.
TEST_F(Selm, EitherScriptFollowsTheCreaturesHead) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first);
        restart();
        seed_for(first);
        fx_harness::actor(3).joint_positions[8] = {100, -200, 300, 0};
        give_data();
        start_fx_selm(0x10, 0);
        run_log r;
        play(150, &r);
        // Unturned origin at z -2000.
        const auto at = [](const psx_svector &p, int x, int y, int z) {
            return p.x == x && p.y == y && p.z == z;
        };
        EXPECT_TRUE(at(focuses[0], 0, -1000, -2000));
        // The second script's eye sets out at once: a 74th of the way toward its end point.
        EXPECT_TRUE(first ? at(eyes[0], -2000, -500, 13000) : at(eyes[0], 2027, -994, 3135));
        EXPECT_TRUE(at(focuses[110], 100, 100, 300));
        // The eye, fastened 10000 to the side at the head's height, swings from its first frame.
        EXPECT_EQ(eyes[104].y, 100);
        EXPECT_TRUE(first ? eyes[104].x < -9000 : eyes[104].x > 9000) << eyes[104].x;
    }
}

// Two drops a frame gather for 14 frames each; 300 burst out at 60 and fall to the ground.
TEST_F(Selm, TheDropsGatherAndFall) {
    give_data();
    start_fx_selm(0x10, 0);
    run_log r;
    play(60, &r);
    EXPECT_EQ(drops[0], 2);
    EXPECT_EQ(drops[20], 28);
    // The last pair, from frame 44, is drawn through frame 57.
    EXPECT_EQ(drops[57], 2);
    EXPECT_EQ(drops[58], 0);
    play(1, &r);
    EXPECT_EQ(live_drops(), 300);
    play(200, &r);
    EXPECT_EQ(live_drops(), 0);
    EXPECT_EQ(drops.back(), 0);
}

// The sphere's quads fly apart at half their centroids; its list walks whole.
TEST_F(Selm, TheSphereBreaksIntoItsQuads) {
    size_t size = 0;
    const uint8_t *list = selm_sphere_list(&size);
    effect_prim_list walked{};
    ASSERT_EQ(effect_prim_walk(list, size, &walked, nullptr, nullptr), 1);
    EXPECT_EQ(walked.vertex_bytes, size_t(SELM_SPHERE_VERTICES * 8));
    EXPECT_EQ(walked.counts[1], SELM_SPHERE_QUADS);
    EXPECT_EQ(walked.counts[0] + walked.counts[2] + walked.counts[3], 0);
    EXPECT_EQ(walked.group_words[0], 0x002e) << "the page word the drawer reads";
    give_data();
    start_fx_selm(0x10, 0);
    run_log r;
    play(15 + 45 + 1, &r);
    int32_t fragments = 0;
    const psx_svector *v = selm_fragment_velocities(&fragments);
    EXPECT_EQ(fragments, SELM_SPHERE_QUADS);
    // The band at the top pole: the pole twice and two points of the first ring.
    EXPECT_LT(v[0].y, 0);
    EXPECT_GT(v[SELM_SPHERE_QUADS - 1].y, 0);
    // Whole until frame 59; from 60 its quads (both copies, those facing the eye) as packets.
    EXPECT_EQ(count(r, 59, "packet 2e"), 0);
    EXPECT_GT(count(r, 60, "packet 2e"), 0);
    EXPECT_LE(count(r, 60, "packet 2e"), 2 * SELM_SPHERE_QUADS);
    const psx_svector o = selm_fragment_offsets()[0];
    EXPECT_EQ(o.y, v[0].y) << "one frame of flight";
}

// The entry blends the wave a quarter of the way toward key shape 0; every fourth frame of
// the wave's first 25 the next key shape; a source index past the tables' 480 is left.
TEST_F(Selm, TheWaveMorphsTowardItsKeyShapes) {
    lit_test::app_scope scope;
    render_group *g = lit_test::make_group(1, 2, 0, 0, false);
    polygon_vector sources[2] = {{100.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    int32_t index[2] = {30, 480};
    g->locks[0].positions = sources;
    g->locks[0].source_indices = index;
    models[4].model.group = g;
    give_data();
    start_fx_selm(0x10, 0);
    const psx_svector k0 = selm_key_point(0, 30);
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 0).x, 100.0f + int32_t((k0.x - 100.0f) * 0.25f));
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 0).y, float(int32_t(k0.y * 0.25f)));
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 1).x, 1.0f) << "outside the tables: untouched";
    run_log r;
    play(195 + 25, &r);
    EXPECT_EQ(selm_key_index, 7);
    const psx_svector k7 = selm_key_point(7, 30);
    EXPECT_FLOAT_EQ(lit_test::vertex_of(g, 0, 0).y, float(int32_t(k7.y * 0.25f)));
    models[4].model.group = nullptr;
    g->locks[0].positions = nullptr;
    g->locks[0].source_indices = nullptr;
    render_group_free(g);
}

// Without a splash table the splashes end at once; the effect still ends.
TEST_F(Selm, AMissingSplashTableEndsTheSplashes) {
    give_data(0);
    start_fx_selm(0x70, 0);
    run_log r;
    play(300, &r);
    EXPECT_EQ(splashes[230], 0);
    EXPECT_EQ(r.end, 257);
}

// A pause holds the timeline and the falling drops, gravity included, while every drop
// is still drawn: the fall goes on after it as if there had been none.
TEST_F(Selm, APauseHoldsTheFall) {
    give_data();
    start_fx_selm(0x10, 0);
    run_log r;
    play(70, &r);
    std::vector<selm_drop> before(std::begin(selm_drops), std::end(selm_drops));
    fx_harness::set_paused(1);
    battle_running = 1;
    play(20, &r);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(drops.back(), live_drops()) << "every drop still drawn";
    for (size_t i = 0; i < before.size(); i++) {
        EXPECT_EQ(before[i].velocity.y, selm_drops[i].velocity.y) << i;
        EXPECT_EQ(before[i].position.y, selm_drops[i].position.y) << i;
    }
    fx_harness::set_paused(0);
    play(250, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{242, 4}}));
}

} // namespace

// SUMMON/PELO over the frame-log harness: every target struck at 235 for one and three
// targets and either facing, the creature's descent and its offset carried into a second
// play, the stage dim; the core's bone and the vortex's bone on a creature that has them
// and one that has not; the snow particles' step and forces; the four fragment models and a
// block that lies about its sizes; the shards' colours from their own bytes; pauses that
// shift the play without changing it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "effects/summon/pelo.h"
#include "pelo_mesh_writer.h"
#include "summon_log.h"

namespace {

using effect_log::frame_actor;
using effect_log::run_log;
using summon_log::creature_event;

class Pelo : public summon_log::fixture {
  protected:
    std::vector<int> hide, scale;
    void SetUp() override {
        fixture::SetUp();
        pelo_set = nullptr;
        pelo_creature_offset.y = -3000;
        hide.clear(), scale.clear();
    }
    void TearDown() override {
        pelo_set = nullptr;
        fixture::TearDown();
    }
    void after_frame(const run_log &) override {
        hide.push_back(stage_hide_flags);
        scale.push_back(fx_actors[3].scale);
    }
    // Sprite rows of four frames, every other row without a model.
    void give_data() {
        static fx_harness::fake_model model;
        for (int row = 0; row < 14; row++) {
            if (row >= PELO_ROW_SPARKLE && row <= PELO_ROW_FLAKE)
                set.sprite(fx_harness::batch(100 + row), effect_log::sprite_table(4));
            else
                set.model(&model.model);
        }
        pelo_set = set.done();
    }
};

bool same(const psx_matrix &a, const psx_matrix &b) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            if (a.m[r][c] != b.m[r][c]) return false;
    return a.t[0] == b.t[0] && a.t[1] == b.t[1] && a.t[2] == b.t[2];
}

// The first sound of each call.
const std::vector<frame_actor> SOUNDS = {{5, 612}, {85, 615}, {170, 617}, {200, 620}};

TEST_F(Pelo, TheTargetsAreStruckAt235) {
    struct {
        uint16_t mask;
        int caster_z;
        bool data;
        std::vector<frame_actor> hits;
        int z, facing;
    } cases[] = {
        {0x10, 0, false, {{235, 4}}, -2000, 2048},
        {0x70, 0, true, {{235, 4}, {235, 5}, {235, 6}}, -2000, 2048},
        // Targets nearer than the caster turn the effect: the origin lies beyond them.
        {0x70, 9000, false, {{235, 4}, {235, 5}, {235, 6}}, 8000, 4096},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask * 100000 + c.caster_z);
        restart();
        pelo_creature_offset.y = -3000;
        fx_harness::actor(0).position = {0, 0, int16_t(c.caster_z), 0};
        if (c.data) give_data();
        EXPECT_EQ(start_fx_pelo(c.mask, 0), 0);
        EXPECT_EQ(stage_hide_flags, 0x08);
        EXPECT_EQ(int32_t(pelo_effect_matrix.t[2]), c.z);
        run_log r;
        play(400, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, SOUNDS);
        EXPECT_EQ(creature,
                  (std::vector<creature_event>{{34, FX_EVENT_EXTRA_ENTER, 0, -3000, c.z, c.facing},
                                               {198, FX_EVENT_EXTRA_LEAVE, 0, 0, 0, 0}}));
        EXPECT_EQ(scale[33], 0);
        EXPECT_EQ(scale[34], 6144);
        // The creature sinks from 3000 to about 1000 above the ground over frames 34-108.
        EXPECT_EQ(pelo_creature_offset.y, -1027);
        EXPECT_EQ(hide[254], 0x08);
        EXPECT_EQ(hide[255], 0);
        // Dimmed to half over frames 0-4 (the ramp restarted on each), back at the end.
        EXPECT_NEAR(r.stage[30], 2048, 8);
        EXPECT_EQ(r.stage[r.stage.size() - 1], 0);
        EXPECT_EQ(r.colour[4], (std::array<int, 3>{0, 0, 0}));
        // The snow's last flakes end the effect after the timeline.
        EXPECT_GE(r.end, 255);
        EXPECT_LT(r.end, 400);
        EXPECT_EQ(effect_tasks.live, 0);
    }
}

// A second play shows the creature where the first left its offset until frame 34
// rewrites it: the enter event of the second play is at y -1027.
TEST_F(Pelo, ASecondPlayEntersFromTheOffsetTheFirstLeft) {
    start_fx_pelo(0x10, 0);
    run_log r;
    play(400, &r);
    creature.clear();
    start_fx_pelo(0x10, 0);
    run_log second;
    play(40, &second);
    ASSERT_FALSE(creature.empty());
    EXPECT_EQ(creature[0].y, -1027);
    EXPECT_EQ(creature[0].frame, 34);
}

// The core and rings sit 500 in front of bone 47, the vortex follows bone 48; a creature
// of ten bones gives its first bone for both rather than reading past its table.
TEST_F(Pelo, TheBonePointsFallBackToTheFirstBone) {
    struct {
        int joints;
        psx_svector core, vortex;
    } cases[] = {
        {49, {1000, -3000, 6500, 0}, {2000, -2500, 8000, 0}},
        {10, {700, -3000, 5500, 0}, {700, -3000, 6000, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.joints);
        restart();
        fx_actors[3].joint_count = int16_t(c.joints);
        psx_matrix m = summon_log::IDENTITY;
        m.t[0] = 700, m.t[1] = -3000, m.t[2] = 4000;
        fx_harness::place_bone(3, 0, m);
        m.t[0] = 1000, m.t[2] = 5000;
        fx_harness::place_bone(3, 47, m);
        m.t[0] = 2000, m.t[1] = -2500, m.t[2] = 6000;
        fx_harness::place_bone(3, 48, m);
        start_fx_pelo(0x10, 0);
        run_log r;
        play(112, &r);
        EXPECT_EQ(pelo_bone_point.x, c.core.x);
        EXPECT_EQ(pelo_bone_point.y, c.core.y);
        EXPECT_EQ(pelo_bone_point.z, c.core.z);
        const pelo_force_field *list = fx_pelo_active_forces();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list[0].kind, 2);
        for (int i : {0, 1}) {
            EXPECT_EQ(list[i].point.x, c.vortex.x);
            EXPECT_EQ(list[i].point.y, c.vortex.y);
            EXPECT_EQ(list[i].point.z, c.vortex.z);
        }
        // The swirl's axis: the bone's rotation of (0, 0, -1024).
        EXPECT_EQ(list[1].vector.z, -1024);
        play(300, &r);
    }
}

TEST_F(Pelo, AParticleDiesOnTheFrameItLeavesTheFieldAfterItIsDrawn) {
    static std::vector<psx_svector> drawn;
    drawn.clear();
    fx_pelo_clear_particles();
    fx_pelo_set_forces(1);
    struct {
        psx_svector at, speed;
        int16_t mask, life_after;
    } cases[] = {
        // Below the ground: drawn at y 10, then gone.
        {{0, -10, 0, 0}, {0, 20, 0, 0}, 0, 0},
        // Past 20000 in x.
        {{19990, -500, 0, 0}, {20, 0, 0, 0}, 0, 0},
        // Inside: list 1's push acts only with its mask bit.
        {{0, -3000, 0, 0}, {0, 0, 0, 0}, 1, 99},
        {{0, -3000, 0, 0}, {0, 0, 0, 0}, 0, 99},
    };
    pelo_particle *p[4];
    for (int i = 0; i < 4; i++) {
        p[i] = fx_pelo_spawn_particle(cases[i].at, cases[i].speed, 100);
        ASSERT_NE(p[i], nullptr);
        p[i]->mask = cases[i].mask;
        p[i]->draw = [](const psx_svector &next, const psx_svector &, int32_t) {
            drawn.push_back(next);
        };
    }
    EXPECT_EQ(fx_pelo_step_particles(), 4);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].y, 10);
    EXPECT_EQ(drawn[1].x, 20010);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(p[i]->life, cases[i].life_after) << i;
    // The push of 30 a frame, less a quarter of the speed each step.
    EXPECT_EQ(p[2]->velocity.y, 30 - (30 >> 2));
    EXPECT_EQ(p[3]->velocity.y, 0);
    EXPECT_EQ(fx_pelo_step_particles(), 2);
    // The pool holds 200; the next spawn finds none free.
    for (int i = 2; i < PELO_PARTICLES; i++)
        EXPECT_NE(fx_pelo_spawn_particle({0, -1000, 0, 0}, {}, 5), nullptr);
    EXPECT_EQ(fx_pelo_spawn_particle({0, -1000, 0, 0}, {}, 5), nullptr);
    fx_pelo_clear_particles();
}

// The four blocks hold what their header says; their fragments are numbered piece after
// piece: 0-336, 337-442, 443-514, 515-595.
TEST_F(Pelo, TheFourBlocksNumberTheirFragmentsPieceAfterPiece) {
    int first = 0;
    const int firsts[4] = {0, 337, 443, 515};
    for (int k = 0; k < PELO_ICE_PIECES; k++) {
        const pelo_fragment_model &m = fx_pelo_fragment_model(k);
        EXPECT_EQ(m.count, PELO_PIECE_TRIANGLES[k]);
        EXPECT_EQ(m.vertex_bytes, PELO_PIECE_VERTICES[k] * 8);
        EXPECT_EQ(first, firsts[k]);
        first = fx_pelo_init_fragments(m, first);
    }
    EXPECT_EQ(first, 596);
}

TEST_F(Pelo, ABlockWhoseSizesDoNotFitIsNotOpened) {
    const std::vector<uint8_t> good = pelo_fragment_bytes(2);
    pelo_fragment_model m;
    ASSERT_EQ(fx_pelo_open_fragments(good.data(), good.size(), &m), 1);
    const int32_t table = int32_t(le32(good.data()));
    struct {
        const char *what;
        size_t at;
        uint16_t value;
        size_t size;
    } cases[] = {
        {"cut short", 0, 0, good.size() - 1},
        {"triangle table past the end", 0, 0xfff0, good.size()},
        {"more triangles than bytes", size_t(4 + table), 200, good.size()},
        {"a corner past the vertices", size_t(8 + table), uint16_t(table), good.size()},
        {"a corner inside a vertex", size_t(8 + table + 2), 3, good.size()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        if (c.value) put_le16(bad.data() + c.at, c.value);
        EXPECT_EQ(fx_pelo_open_fragments(bad.data(), c.size, &m), 0);
        EXPECT_EQ(m.triangles, nullptr);
        EXPECT_EQ(m.count, 0);
    }
}

// Frame 225 draws the fragments unfaded: each packet's colour is its triangle's own bytes
// (+8), never corner b's texture coordinates (+16).
TEST_F(Pelo, TheShardsTakeTheirTrianglesOwnColours) {
    std::set<std::string> own, uv;
    char c[8];
    for (int k = 0; k < PELO_ICE_PIECES; k++) {
        const pelo_fragment_model &m = fx_pelo_fragment_model(k);
        for (int i = 0; i < m.count; i++) {
            const uint8_t *r = m.triangles + i * 20;
            snprintf(c, sizeof c, "%02x%02x%02x", r[8], r[9], r[10]);
            own.insert(c);
            snprintf(c, sizeof c, "%02x%02x%02x", r[16], r[17], 0);
            uv.insert(c);
        }
    }
    give_data();
    start_fx_pelo(0x10, 0);
    run_log r;
    play(227, &r);
    int packets = 0;
    for (int f : {225})
        for (const std::string &l : r.lines[size_t(f)]) {
            if (l.rfind("packet 26", 0) != 0) continue;
            packets++;
            const std::string colour = l.substr(l.find(' ', l.find('(')) + 1, 6);
            EXPECT_EQ(own.count(colour), 1u) << l;
        }
    EXPECT_GT(packets, 100);
}

// A pause of six frames at any point shifts the hits and the end by six and leaves every
// particle, fragment and shard where the unpaused play has it; at frame 225 the ice
// blocks grow into their shatter, which a held frame would repeat.
TEST_F(Pelo, APauseShiftsThePlayWithoutChangingIt) {
    std::vector<pelo_fragment> plain_fragments;
    std::vector<psx_matrix> plain_matrices;
    std::vector<pelo_particle> plain_particles;
    run_log plain;
    for (int pause_at : {-1, 100, 180, 225}) {
        SCOPED_TRACE(pause_at);
        restart();
        pelo_creature_offset.y = -3000;
        give_data();
        start_fx_pelo(0x70, 0);
        run_log r;
        const int pause = pause_at < 0 ? 0 : 6;
        if (pause_at >= 0) {
            play(pause_at, &r);
            fx_harness::set_paused(1);
            play(pause, &r);
            fx_harness::set_paused(0);
        }
        play(240 - (pause_at < 0 ? 0 : pause_at), &r);
        const std::vector<pelo_fragment> fragments(pelo_fragments, pelo_fragments + 596);
        const std::vector<psx_matrix> matrices(pelo_fragment_matrices,
                                               pelo_fragment_matrices + 596);
        const std::vector<pelo_particle> particles(pelo_particles, pelo_particles + PELO_PARTICLES);
        play(200, &r);
        if (pause_at < 0) {
            plain = r;
            plain_fragments = fragments;
            plain_matrices = matrices;
            plain_particles = particles;
            continue;
        }
        ASSERT_EQ(r.hits.size(), plain.hits.size());
        for (size_t i = 0; i < r.hits.size(); i++)
            EXPECT_EQ(r.hits[i].first, plain.hits[i].first + pause);
        EXPECT_EQ(r.end, plain.end + pause);
        EXPECT_EQ(std::memcmp(fragments.data(), plain_fragments.data(),
                              fragments.size() * sizeof(pelo_fragment)),
                  0);
        for (size_t i = 0; i < matrices.size(); i++)
            ASSERT_TRUE(same(matrices[i], plain_matrices[i])) << i;
        for (int i = 0; i < PELO_PARTICLES; i++) {
            EXPECT_EQ(particles[size_t(i)].life, plain_particles[size_t(i)].life) << i;
            EXPECT_EQ(particles[size_t(i)].position.y, plain_particles[size_t(i)].position.y) << i;
        }
    }
}

} // namespace

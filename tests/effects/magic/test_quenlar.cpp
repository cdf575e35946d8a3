// magic/quenlar over the frame-log harness: each target's part six frames after the last,
// with its own sound and its own shatter table, struck at frame 44; the body replacing the
// turning model at frame 33, its 24 faces darkening to black by frame 50 and moving along
// their normals (the two windings of a face opposite ways); a table for every actor of a
// full mask; the pause holding the pieces where they are.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "effect_log.h"
#include "effects/frame/mesh.h"
#include "effects/magic/quenlar.h"

namespace {

using effect_log::frame_actor;

class Quenlar : public effect_log::fixture {
  protected:
    // The body's packets of a harness frame (code -> count) and the grey of the first.
    std::map<unsigned, int> body(int frame, unsigned *grey = nullptr) {
        std::map<unsigned, int> out;
        for (const std::string &line : fx_harness::frame_lines(frame + 1)) {
            unsigned code = 0, colour = 0;
            int x = 0, y = 0;
            if (std::sscanf(line.c_str(), "packet %x (%d,%d %6x", &code, &x, &y, &colour) != 4)
                continue;
            if (code != 0x26 && code != 0x2e) continue; // not the screen flash
            if (grey && out.empty()) *grey = colour & 0xff;
            out[code]++;
        }
        return out;
    }
};

TEST_F(Quenlar, EachTargetShattersOnItsOwnScheduleAndIsStruckAtFrame44) {
    const struct {
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
        int end;
    } cases[] = {
        {0x10, {{44, 4}}, {{0, 134}}, 54},
        {0x70, {{44, 4}, {50, 5}, {56, 6}}, {{0, 134}, {6, 134}, {12, 134}}, 66},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mask);
        restart();
        EXPECT_EQ(start_fx_quenlar(c.mask, 0), 0);
        effect_log::run_log r;
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(quenlar_target_count, int(c.hits.size()));
    }
}

TEST_F(Quenlar, TheBodyReplacesTheModelAtFrame33AndDarkensToBlack) {
    start_fx_quenlar(0x10, 0);
    effect_log::run_log r;
    effect_log::run(60, &r);
    EXPECT_TRUE(body(32).empty());
    const std::map<unsigned, int> faces = {{0x26, 16}, {0x2e, 8}};
    const int greys[][2] = {{33, 128}, {37, 128}, {38, 118}, {49, 8}, {50, 0}, {53, 0}};
    for (const auto &g : greys) {
        unsigned grey = 999;
        EXPECT_EQ(body(g[0], &grey), faces) << "frame " << g[0];
        EXPECT_EQ(int(grey), g[1]) << "frame " << g[0];
    }
    EXPECT_TRUE(body(54).empty());
}

TEST_F(Quenlar, ThePiecesFlyAlongTheirNormalsTheTwoWindingsOppositeWays) {
    const mesh_blob *mesh = quenlar_mesh();
    ASSERT_EQ(mesh_vertex_count(mesh), 10);
    EXPECT_EQ(mesh->sections[0].count, 16);
    EXPECT_EQ(mesh->sections[1].count, 8);
    quenlar_build_shatter(0);
    for (int i = 0; i < 24; i++) {
        const quenlar_piece &p = quenlar_shatter[0][i];
        const quenlar_piece &twin = quenlar_shatter[0][i < 16 ? (i + 8) % 16 : 16 + (i - 12) % 8];
        for (int a = 0; a < 3; a++) {
            EXPECT_EQ(p.offset[a], 0);
            // Opposite, but for the shift's rounding toward minus infinity.
            EXPECT_LE(std::abs(p.velocity[a] + twin.velocity[a]), 1) << i;
            EXPECT_TRUE(p.velocity[a] == 0 || (p.velocity[a] > 0) != (twin.velocity[a] > 0)) << i;
        }
        const int len2 = p.velocity[0] * p.velocity[0] + p.velocity[1] * p.velocity[1] +
                         p.velocity[2] * p.velocity[2];
        EXPECT_NEAR(len2, 384 * 384, 384 * 8) << i;
    }
    // The first side of the prism, vertices 7, 0, 6, 1 on x = -445: along x only.
    EXPECT_EQ(quenlar_shatter[0][16].velocity[1], 0);
    EXPECT_EQ(quenlar_shatter[0][16].velocity[2], 0);
    EXPECT_NEAR(std::abs(quenlar_shatter[0][16].velocity[0]), 384, 1);
}

TEST_F(Quenlar, EveryActorOfAFullMaskHasItsOwnTable) {
    for (int a = 0; a < 10; a++)
        effect_log::place_target(a, -2000 + 400 * a, 3000);
    start_fx_quenlar(0x3FF, 0);
    effect_log::run_log r;
    effect_log::run(120, &r);
    EXPECT_EQ(quenlar_target_count, 10);
    ASSERT_EQ(r.hits.size(), 10u);
    for (int a = 0; a < 10; a++)
        EXPECT_EQ(r.hits[size_t(a)], (frame_actor{44 + 6 * a, a}));
    // Each part moved only its own table: every one ended twenty-one frames out.
    for (int n = 0; n < 10; n++)
        EXPECT_EQ(quenlar_shatter[n][16].offset[0], 21 * quenlar_shatter[n][16].velocity[0]) << n;
}

TEST_F(Quenlar, WhilePausedThePiecesHoldTheirOffsets) {
    start_fx_quenlar(0x10, 0);
    effect_log::run_log r;
    effect_log::run(40, &r); // main frames 33-39 drawn: seven steps out
    const quenlar_piece &p = quenlar_shatter[0][16];
    EXPECT_EQ(p.offset[0], 7 * p.velocity[0]);
    fx_harness::set_paused(1);
    battle_running = 1;
    effect_log::run(5, &r);
    fx_harness::set_paused(0);
    EXPECT_EQ(p.offset[0], 7 * p.velocity[0]);
    EXPECT_EQ(body(42), body(39)) << "still drawn";
    effect_log::run(30, &r);
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{49, 4}}));
}

} // namespace

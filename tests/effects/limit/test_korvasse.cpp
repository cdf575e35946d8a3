// LIMIT2/KORVASSE and LIMIT2/PELOVAN over the frame-log harness: one indexed hit a strike
// on the frame before its hit frame, with its sounds, on each module's stage colour; the
// acting actor stands beside each target facing it; a shorter hit list strikes only its
// entries; KORVASSE's hit sounds take the target's pan, PELOVAN's the strike point's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "battle/fx/fx_sound.h"
#include "graphics/psx.h"
#include "effects/limit/korvasse.h"
#include "effects/limit/pelovan.h"
#include "indexed_hits.h"
#include "limit_log.h"

namespace {

using effect_log::frame_actor;

// Strike k lands on frame HIT[k] - 1, so the first lands on frame 21. Both modules are checked
// against this one table: KORVASSE uses all fifteen entries, PELOVAN the first ten, ending with
// 105.
constexpr int HIT[] = {22, 27, 36, 43, 54, 60, 71, 85, 93, 105, 116, 127, 141, 149, 161};
// Frames on which the actor takes its place for strike k, ahead of the hit: strike 0 starts on 20
// and lands on 21, strike 1 starts on 24 and lands on 26.
constexpr int START[] = {20, 24, 31, 39, 47, 57, 64, 80, 88, 96, 113, 120, 136, 144, 152, 169};

// The sound hook captures nothing, so it reaches the running fixture's pans through this pointer,
// which SetUp sets again for each test.
std::vector<frame_actor> *g_pans;

class Blink : public indexed_hits::fixture {
  protected:
    std::vector<frame_actor> pans; // (id, pan)
    void SetUp() override {
        fixture::SetUp();
        fx_harness::camera().t[2] = 6000; // every actor in front of the camera
        psx_set_geom_offset(160, 120);    // the console screen's middle, for the pans
        // The position checks read fx_actors, so its x and z must start out equal to the harness
        // actors' own.
        for (int a = 0; a < 10; a++) {
            fx_actors[a].x = fx_harness::actor(a).position.x;
            fx_actors[a].z = fx_harness::actor(a).position.z;
        }
        g_pans = &pans;
        // Replaces the sound output to keep the pan, which the frame log has no room for. The pan
        // is stored with the first id only; a nonzero second id goes to the frame log alone, as
        // its own entry on the same frame.
        effect_sound_out = [](int32_t pan, int32_t id, int32_t id2, int32_t, int32_t) {
            g_pans->push_back({id, pan});
            if (effect_log::g_sounds) {
                effect_log::g_sounds->push_back({effect_log::g_frame, id});
                if (id2) effect_log::g_sounds->push_back({effect_log::g_frame, id2});
            }
        };
        korvasse_handle = set.model(nullptr)
                              .model(nullptr)
                              .sprite(fx_harness::batch(2), effect_log::sprite_table(4))
                              .sprite(fx_harness::batch(3), effect_log::sprite_table(3))
                              .sprite(fx_harness::batch(4), effect_log::sprite_table(4))
                              .sprite(fx_harness::batch(5), effect_log::sprite_table(4))
                              .done();
        // Both modules play from the same set, so one build of it serves either start function.
        pelovan_handle = korvasse_handle;
    }
    void TearDown() override {
        korvasse_handle = pelovan_handle = nullptr;
        fixture::TearDown();
    }
};

struct module_case {
    const char *name;
    int32_t (*start)(uint16_t, int32_t);
    int strikes, length, sound;
    std::array<int, 3> colour;
};
// Strikes, length in frames, hit sound and stage colour differ by module; the tests take every
// expectation from these rows.
const module_case MODULES[] = {
    {"KORVASSE", start_fx_korvasse, 15, 170, 341, {0, 0, 64}},
    {"PELOVAN", start_fx_pelovan, 10, 130, 345, {64, 0, 0}},
};

TEST_F(Blink, EachStrikeLandsTheFrameBeforeItsHitFrameOnItsEntry) {
    // Sixteen entries outnumber the strikes of both modules, so the module's own count is the
    // limit; with three the list is. KORVASSE thus lands min(15, 16) = 15 strikes, then min(15, 3)
    // = 3.
    for (const module_case &m : MODULES)
        for (int listed : {16, 3}) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(listed));
            restart();
            std::vector<uint8_t> entries;
            // The entries cycle through actors 4, 5 and 6, the three bits of mask 0x70, so strike
            // 4 must hit actor 5 on frame 53.
            for (int k = 0; k < listed; k++)
                entries.push_back(uint8_t(4 + k % 3));
            give_list(entries);
            EXPECT_EQ(m.start(0x70, 0), 0);
            // Twenty frames past the length leave room for the stage check at length + 10 and for
            // the latest end allowed.
            const indexed_hits::result r = play(m.length + 20);
            std::vector<frame_actor> indexed, actors, want_sounds;
            for (int k = 0; k < std::min(m.strikes, listed); k++) {
                indexed.push_back({HIT[k] - 1, k});
                actors.push_back({HIT[k] - 1, entries[size_t(k)]});
                want_sounds.push_back({HIT[k] - 1, m.sound});
                want_sounds.push_back({HIT[k] - 1, 322});
            }
            EXPECT_EQ(r.indexed, indexed);
            EXPECT_EQ(r.actors, actors);
            EXPECT_TRUE(r.plain.empty());
            EXPECT_EQ(sounds, want_sounds);
            EXPECT_EQ(r.log.colour[5], m.colour);
            // The stage level holds near 4096 from early on until two frames before the length,
            // also when a short list has run out of strikes, and is back at 0 ten frames after it.
            EXPECT_NEAR(r.log.stage[10], 4096, 1);
            EXPECT_NEAR(r.log.stage[m.length - 2], 4096, 1);
            EXPECT_EQ(r.log.stage[m.length + 10], 0);
            EXPECT_GE(r.log.end, m.length - 1);
            EXPECT_LE(r.log.end, m.length + 10);
        }
}

TEST_F(Blink, TheActorStandsBesideTheTargetFacingIt) {
    give_list({4, 6});
    start_fx_korvasse(0x50, 0);
    for (int k = 0; k < 2; k++) {
        // The second play goes on from the first: 21 frames cover 0 to 20, then 4 more cover 21 to
        // 24, so each stops just after the actor has been placed.
        play(k ? START[1] - START[0] : START[0] + 1); // through strike k's start
        const fx_actor &me = fx_actors[0];
        const fx_actor &t = fx_actors[k ? 6 : 4];
        const double d = std::hypot(me.x - t.x, me.z - t.z);
        EXPECT_NEAR(d, 300 + 1500, 2) << k;
        // A full turn is 4096 units. At facing 0 the actor must stand 1800 further along z than
        // the target, at 1024 the same distance along x; the tolerance of 2 takes up integer
        // rounding.
        const double a = me.facing * 2 * M_PI / 4096;
        EXPECT_NEAR(me.x, t.x + 1800 * std::sin(a), 2) << k;
        EXPECT_NEAR(me.z, t.z + 1800 * std::cos(a), 2) << k;
    }
}

TEST_F(Blink, KorvasseSoundsWhereTheTargetIsAndPelovanWhereTheActorStruckFrom) {
    for (const module_case &m : MODULES) {
        SCOPED_TRACE(m.name);
        restart();
        give_list({4, 6});
        m.start(0x50, 0);
        // Runs through frame 27, one past the second strike on frame 26, so both hit sounds have
        // been recorded.
        play(HIT[1] + 1);
        std::vector<int> got;
        for (const frame_actor &p : pans)
            if (p.first == m.sound) got.push_back(p.second);
        ASSERT_EQ(got.size(), 2u);
        if (m.sound == 341) {
            // The left target sounds left, the right one right.
            psx_svector left = {-1000, -500, 3000, 0}, right = {1000, -500, 3000, 0};
            EXPECT_EQ(got[0], pan_of_point(&left));
            EXPECT_EQ(got[1], pan_of_point(&right));
            EXPECT_LT(got[0], got[1]);
        } else {
            // The state is read after the run and holds the latest strike point, so only the
            // second sound can be compared with it.
            EXPECT_EQ(got[1], pan_of_point(&pelovan_state.point));
        }
    }
}

} // namespace

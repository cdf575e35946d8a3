// The sprite-swarm enemy skills over the frame-log harness: blue/kusai, blue/aqua and
// blue/magikal striking every target together and blue/kaeru the first only, on their
// frames, with their sounds; the entries each ring receives in a play (no wrap); the blue
// and dark stage tints and their return; kaeru's frogs over a joint at the floor; the
// notes' plane following the camera while paused.
#include <gtest/gtest.h>

#include <vector>

#include "effect_log.h"
#include "effects/magic/aqua.h"
#include "effects/magic/kaeru.h"
#include "effects/magic/kusai.h"
#include "effects/magic/magikal.h"

namespace {

using effect_log::frame_actor;

class SpriteSwarms : public effect_log::fixture {};

TEST_F(SpriteSwarms, EachSwarmStrikesSoundsAndEndsOnItsFrames) {
    using entry = int32_t (*)(uint16_t, int32_t);
    const int32_t *kusai = &kusai_ring_index, *aqua = &aqua_ring_index, *kaeru = &kaeru_ring_index;
    const struct {
        const char *name;
        entry start;
        uint16_t mask;
        std::vector<frame_actor> hits, sounds;
        int end;
        const int32_t *ring;
        int written;
    } cases[] = {
        {"kusai", start_fx_kusai, 0x10, {{40, 4}}, {{0, 162}}, 49, kusai, 124},
        {"kusai", start_fx_kusai, 0x70, {{40, 4}, {40, 5}, {40, 6}}, {{0, 162}}, 49, kusai, 124},
        // No draw-list task: the timeline is the last to end.
        {"aqua", start_fx_aqua, 0x70, {{40, 4}, {40, 5}, {40, 6}}, {{0, 157}}, 48, aqua, 62},
        {"magikal", start_fx_magikal, 0x10, {{45, 4}}, {{0, 156}}, 56, nullptr, 0},
        {"magikal",
         start_fx_magikal,
         0x70,
         {{45, 4}, {45, 5}, {45, 6}},
         {{0, 156}},
         56,
         nullptr,
         0},
        {"kaeru", start_fx_kaeru, 0x10, {{30, 4}}, {{0, 155}, {17, 308}}, 65, kaeru, 144},
        {"kaeru", start_fx_kaeru, 0x70, {{30, 4}}, {{0, 155}, {17, 308}}, 65, kaeru, 144},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mask));
        restart();
        EXPECT_EQ(c.start(c.mask, 0), 0);
        effect_log::run_log r;
        effect_log::run(80, &r);
        EXPECT_EQ(r.hits, c.hits);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(r.end, c.end);
        if (c.ring) EXPECT_EQ(*c.ring, c.written);
    }
}

TEST_F(SpriteSwarms, TheTintsRiseHoldAndGiveTheStageBack) {
    const struct {
        const char *name;
        int32_t (*start)(uint16_t, int32_t);
        std::array<int, 3> colour;
        std::vector<std::pair<int, int>> levels; // (frame, level)
    } cases[] = {
        {"aqua",
         start_fx_aqua,
         {0, 0, 48},
         {{0, 0}, {7, 2688}, {8, 3072}, {40, 3072}, {41, 2688}, {47, 384}, {48, 0}}},
        {"magikal",
         start_fx_magikal,
         {0, 0, 0},
         {{0, 0}, {7, 1792}, {8, 2048}, {46, 2048}, {47, 2048}, {48, 1792}, {54, 256}, {55, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        stage_colour[0] = 9;
        c.start(0x10, 0);
        effect_log::run_log r;
        effect_log::run(60, &r);
        for (const auto &l : c.levels)
            EXPECT_EQ(r.stage[size_t(l.first)], l.second) << "frame " << l.first;
        EXPECT_EQ(r.colour[20], c.colour);
        EXPECT_EQ(r.colour[55][2], 0) << "the tint's blue gone";
    }
}

TEST_F(SpriteSwarms, FrogsOverAJointAtTheFloorStayOnTheFloor) {
    // The hit joint at height 0: no height above the floor to spread the frogs over.
    fx_harness::actor(4).joint_positions[0].y = 0;
    start_fx_kaeru(0x10, 0);
    effect_log::run_log r;
    effect_log::run(70, &r);
    ASSERT_EQ(kaeru_ring_index, 144);
    for (int i = 0; i < 144; i++)
        EXPECT_EQ(kaeru_ring[i].position.y, 0) << i;
    EXPECT_EQ(r.hits, (std::vector<frame_actor>{{30, 4}}));
}

TEST_F(SpriteSwarms, TheNotesPlaneFollowsTheCameraWhilePaused) {
    start_fx_kaeru(0x10, 0);
    effect_log::run_log r;
    effect_log::run(5, &r);
    const psx_matrix before = kaeru_face_matrix;
    fx_harness::set_paused(1);
    battle_running = 1;
    // The eye steps to the side: the plane turns to face it.
    fx_harness::camera().t[0] = 3000;
    effect_log::run(1, &r);
    fx_harness::set_paused(0);
    EXPECT_NE(before.m[0][0], kaeru_face_matrix.m[0][0]);
    EXPECT_TRUE(r.hits.empty());
}

} // namespace

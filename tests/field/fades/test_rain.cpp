// The rain's intensity ramp and drop falls, the arrows' visibility, animation and
// placement through the real projection (identity camera one unit in front, projection
// distance 1, so a point at height 0 projects to its own x and y), the map information
// reader, the sound hooks and the next-map choice.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bytes/bytes.h"
#include "field/event.h"
#include "field/event_sound.h"
#include "field/field_camera.h"
#include "field/field_module.h"
#include "field/field_random.h"
#include "field/rain.h"
#include "graphics/psx.h"
#include "graphics/dx_graph.h"
#include "menu/game_state.h"
#include "support/back_ends.h"
#include "support/capture.h"

namespace {

constexpr int32_t GS_RAIN_CONTROL = 4131;
constexpr int32_t GS_MARKER_MODE = 3774;

class Rain : public ::testing::Test {
  protected:
    void SetUp() override {
        game_state_clear();
        field_request = {};
        std::memset(field_actors, 0, sizeof field_actors);
        field_rain_intensity = 0;
        rain_init(nullptr, nullptr);
    }
    void rain_on(bool on) { game_state[GS_RAIN_CONTROL] = on ? 0x80 : 0x00; }
};

TEST_F(Rain, DropsStartStaggered) {
    EXPECT_EQ(rain_drops[5].counter, 20);
    EXPECT_EQ(rain_drops[5].countdown, 5);
    EXPECT_EQ(rain_drops[63].countdown, 7);
    EXPECT_EQ(rain_drops[0].active, 0);
}

TEST_F(Rain, FirstDropFallsOnTheFourthFrameAroundThePlayer) {
    field_actors[0].x = 1000 << 12;
    field_actors[0].y = -200 << 12;
    field_actors[0].z = 50 << 12;
    rain_on(true);
    for (int frame = 1; frame <= 3; frame++) {
        rain_update();
        EXPECT_EQ(rain_drops[0].active, 0) << frame;
    }
    rain_update();
    EXPECT_EQ(field_rain_intensity, 4);
    const rain_drop &d = rain_drops[0];
    EXPECT_EQ(d.active, 1);
    EXPECT_EQ(d.counter, 1);
    EXPECT_EQ(d.countdown, 6);
    EXPECT_EQ(d.x1, 1000 + field_random_table[1] * 12 - 1536);
    EXPECT_EQ(d.y1, -200 + field_random_table[3] * 12 - 1536);
    EXPECT_EQ(d.x0, d.x1);
    EXPECT_EQ(d.base_z, 50 - 768);
    EXPECT_EQ(d.z1, 50 - 768 + 896);
    EXPECT_EQ(d.z0, d.z1 + 256);
    // Then 128 units lower a frame.
    rain_update();
    EXPECT_EQ(d.z1, 50 - 768 + 768);
    EXPECT_EQ(rain_drops[1].active, 0);
}

TEST_F(Rain, IntensityStopsAt255SoTheLastDropNeverFalls) {
    rain_on(true);
    bool fell[RAIN_DROPS] = {};
    for (int frame = 0; frame < 400; frame++) {
        rain_update();
        for (int i = 0; i < RAIN_DROPS; i++)
            fell[i] = fell[i] || rain_drops[i].active;
    }
    EXPECT_EQ(field_rain_intensity, 255);
    EXPECT_TRUE(fell[62]);
    EXPECT_FALSE(fell[63]);
}

TEST_F(Rain, DropFiveFirstFallsWithCounter21) {
    rain_on(true);
    while (!rain_drops[5].active)
        rain_update();
    EXPECT_GE(field_rain_intensity, 24);
    EXPECT_EQ(rain_drops[5].counter, 21);
}

TEST_F(Rain, ClearingTheControlLetsDropsGoOutAfterTheirFall) {
    field_rain_intensity = 255;
    rain_on(true);
    for (int frame = 0; frame < 10; frame++)
        rain_update();
    ASSERT_EQ(rain_drops[40].active, 1);
    rain_on(false);
    for (int frame = 0; frame < 100; frame++)
        rain_update();
    EXPECT_EQ(field_rain_intensity, 155);
    // 155 / 4 = 38: drop 37 still falls; drop 40 left the range eight frames ago and
    // went out when its fall ended.
    EXPECT_EQ(rain_drops[37].active, 1);
    EXPECT_EQ(rain_drops[40].active, 0);
    for (int frame = 0; frame < 200; frame++)
        rain_update();
    EXPECT_EQ(field_rain_intensity, 0);
    for (const rain_drop &d : rain_drops)
        EXPECT_EQ(d.active, 0);
}

TEST_F(Rain, LinesAreMarkedOnlyForActiveDrops) {
    psx_matrix camera{};
    rain_add_lines(&camera);
    EXPECT_EQ(rain_has_lines, 0);
    rain_drops[3].active = 1;
    rain_add_lines(&camera);
    EXPECT_EQ(rain_has_lines, 1);
    rain_reset();
    EXPECT_EQ(rain_has_lines, 0);
}

// The line quads on a real batch: an identity camera moved by (20, 10, 0) and a projection
// distance of 256, so that a drop at x 100, y -50 projects to (120, -40) at height 256 and
// to (60, -20) at height 512. Each quad joins the projected top and bottom ends, 8 pixels
// of the console's screen lower and one of its pixels wide; the 640x480 display doubles
// both. The display's centre and the screen scroll place it, the projection's own offset
// (the field's origin) does not.
TEST_F(Rain, LineQuadsJoinTheProjectedEndsOfEachActiveDrop) {
    app_record *app = back_ends::sw_app();
    ASSERT_NE(app, nullptr);
    rain_init(app, nullptr);
    ASSERT_NE(rain_batch, nullptr);
    psx_set_geom_screen(256);
    psx_matrix camera{};
    for (int i = 0; i < 3; i++)
        camera.m[i][i] = 4096;
    camera.t[0] = 20;
    camera.t[1] = 10;
    rain_drop &drop = rain_drops[9];
    drop = {100, -50, 512, 100, -50, 256, 3, 0, 0, 1};
    // A second drop, later in the batch: (-20, 64) at height 512, (-40, 128) at 256.
    rain_drop &other = rain_drops[30];
    other = {-60, 118, 512, -60, 118, 256, 3, 0, 0, 1};
    struct mode_case {
        int32_t resolution;
        float centre_x, centre_y, scale;
    };
    for (mode_case m :
         {mode_case{0, 160, 120, 1}, mode_case{1, 320, 240, 1}, mode_case{2, 320, 240, 2}}) {
        SCOPED_TRACE(m.resolution);
        set_field_display_mode(0, m.resolution);
        field_camera.screen_offset_x = 3;
        field_camera.screen_offset_y = -2;
        rain_reset();
        rain_add_lines(&camera);
        ASSERT_EQ(rain_has_lines, 1);
        std::vector<host_d3d_tlvertex> v;
        for (prim_chunk *c = rain_batch->chunks; c; c = c->next) {
            const auto *first = reinterpret_cast<const host_d3d_tlvertex *>(c->vertices);
            v.insert(v.begin(), first, first + c->vertex_count);
        }
        ASSERT_EQ(v.size(), 8u);
        const float s = m.scale, x = m.centre_x + 3 * s, y = m.centre_y - 2 * s;
        // Top end, bottom end: (X, Y + 8), (X', Y' + 8), (X + 1, Y + 8), (X' + 1, Y' + 8).
        const float want[2][4][2] = {
            {{x + 60 * s, y - 20 * s + 8 * s},
             {x + 120 * s, y - 40 * s + 8 * s},
             {x + 60 * s + s, y - 20 * s + 8 * s},
             {x + 120 * s + s, y - 40 * s + 8 * s}},
            {{x - 20 * s, y + 64 * s + 8 * s},
             {x - 40 * s, y + 128 * s + 8 * s},
             {x - 20 * s + s, y + 64 * s + 8 * s},
             {x - 40 * s + s, y + 128 * s + 8 * s}},
        };
        for (int q = 0; q < 2; q++)
            for (int k = 0; k < 4; k++) {
                const host_d3d_tlvertex &t = v[size_t(4 * q + k)];
                EXPECT_FLOAT_EQ(t.sx, want[q][k][0]) << q << "/" << k;
                EXPECT_FLOAT_EQ(t.sy, want[q][k][1]) << q << "/" << k;
                EXPECT_FLOAT_EQ(t.sz, 0.01f) << q << "/" << k;
                EXPECT_EQ(t.color, 0x80404040u) << q << "/" << k;
            }
    }
    // The projection offset is the screen centre again afterwards.
    int32_t cx, cy;
    psx_get_geom_offset(&cx, &cy);
    EXPECT_EQ(cx, field_display.screen_centre_x);
    EXPECT_EQ(cy, field_display.screen_centre_y);
    field_camera = {};
    rain_reset();
    rain_free();
    psx_set_geom_screen(0);
}

// --- the arrows ---------------------------------------------------------------------------

class Arrows : public ::testing::Test {
  protected:
    psx_matrix camera{};
    map_info map{};

    void SetUp() override {
        game_state_clear();
        field_request = {};
        field_camera = {};
        set_field_display_mode(0, 2); // 640x480: scale 2, edge 31
        psx_set_geom_screen(0);       // projection distance 1
        for (int i = 0; i < 3; i++)
            camera.m[i][i] = 4096;
        camera.t[2] = 1;
        map = {};
        for (::gateway &g : map.gateways)
            g.dest_map = GATEWAY_UNUSED;
        arrows_setup();
        arrow_frame_counter = 0;
        field_marker_used = 0;
        game_state[GS_MARKER_MODE] = 2;
    }
    void gateway(int i, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
        map.gateways[i] = {{x0, y0, 0}, {x1, y1, 0}, 0, 0, 0, 5, 0};
        map.arrow_flags[i] = 1;
    }
};

TEST_F(Arrows, MarkerModeAndLockDecideTheArrows) {
    gateway(0, 100, 40, 300, 60);
    struct mode_case {
        uint8_t mode, lock;
        bool shown;
    };
    for (mode_case c : {mode_case{0, 0, false}, mode_case{1, 0, true}, mode_case{1, 1, false},
                        mode_case{2, 1, true}, mode_case{3, 0, false}}) {
        game_state[GS_MARKER_MODE] = c.mode;
        field_request.control_lock = c.lock;
        arrow_frame_counter = 0;
        field_marker_used = 0;
        arrows_update(&camera, &map);
        EXPECT_EQ(field_marker_used, c.shown ? 1 : 0) << int(c.mode) << "/" << int(c.lock);
        EXPECT_EQ(arrow_frame_counter, c.shown ? 1 : 0) << int(c.mode) << "/" << int(c.lock);
    }
}

TEST_F(Arrows, GatewayArrowSitsOverItsMidpoint) {
    gateway(0, 100, 40, 301, 61); // midpoint (200, 50)
    arrows_update(&camera, &map);
    const arrow_quad_record &q = arrow_quads[0];
    // x0 = 200 x 2 - 14 + 320, y0 = 50 x 2 - 16 + 224 + 8.
    EXPECT_FLOAT_EQ(q.x[0], 706.0f);
    EXPECT_FLOAT_EQ(q.y[0], 316.0f);
    EXPECT_FLOAT_EQ(q.x[1], 706.0f);
    EXPECT_FLOAT_EQ(q.y[1], 347.0f);
    EXPECT_FLOAT_EQ(q.x[3], 737.0f);
    EXPECT_FLOAT_EQ(q.y[2], 316.0f);
    EXPECT_EQ(q.palette, 9);
    EXPECT_FLOAT_EQ(q.u[0], 0.125f);
    EXPECT_FLOAT_EQ(q.v[1], 0.969f);

    // The camera's screen offset scrolls it.
    field_camera.screen_offset_x = 10;
    field_camera.screen_offset_y = -5;
    arrows_update(&camera, &map);
    EXPECT_FLOAT_EQ(arrow_quads[0].x[0], 726.0f);
    EXPECT_FLOAT_EQ(arrow_quads[0].y[0], 306.0f);
}

TEST_F(Arrows, CellChangesEveryFourFrames) {
    gateway(2, 10, 10, 20, 20);
    for (int frame = 0; frame < 9; frame++)
        arrows_update(&camera, &map);
    // Frames 0-3 cell 0, 4-7 cell 1, 8 cell 2.
    EXPECT_EQ(arrow_frame_counter, 9);
    EXPECT_EQ(arrow_quads[2].palette, 9);
    EXPECT_FLOAT_EQ(arrow_quads[2].x[0], 15 * 2 - 14 + 320);
    EXPECT_FLOAT_EQ(arrow_quads[3].x[0], 0.0f); // cell 3 not yet used
}

TEST_F(Arrows, OriginMidpointAndUnflaggedGatewaysShowNothing) {
    gateway(0, -50, 20, 50, -20); // midpoint (0, 0)
    gateway(1, 100, 100, 200, 200);
    map.arrow_flags[1] = 0;
    arrows_update(&camera, &map);
    EXPECT_EQ(field_marker_used, 0);
    EXPECT_EQ(arrow_frame_counter, 1); // shown, just nothing to show
}

TEST_F(Arrows, ArrowPointKindsChooseThePalette) {
    struct kind_case {
        int32_t kind;
        bool drawn;
        int32_t palette;
    };
    for (kind_case c : {kind_case{0, false, 0}, kind_case{1, true, 9}, kind_case{2, true, 4},
                        kind_case{7, true, 9}}) {
        map.arrows[4] = {0x10028, 30, 0, c.kind}; // x's low 16 bits: 40
        arrow_quads[0].palette = 0;
        field_marker_used = 0;
        arrow_frame_counter = 0;
        arrows_update(&camera, &map);
        EXPECT_EQ(field_marker_used, c.drawn ? 1 : 0) << c.kind;
        EXPECT_EQ(arrow_quads[0].palette, c.palette) << c.kind;
        if (c.drawn) EXPECT_FLOAT_EQ(arrow_quads[0].x[0], 40 * 2 - 14 + 320) << c.kind;
    }
}

TEST_F(Arrows, MarkerQuadWithoutABatchDoesNothing) {
    arrow_quad_record q = arrow_quads[1];
    q.batch = nullptr;
    marker_quad(&q);
    marker_quad(nullptr);
}

// --- the map information and the next map ------------------------------------------------------

std::vector<uint8_t> map_info_bytes() {
    std::vector<uint8_t> out(740, 0);
    byte_writer w(out.data(), out.size());
    for (int i = 0; i < 12; i++) {
        w.seek(56 + 24 * i);
        for (int k = 0; k < 6; k++)
            w.u16(uint16_t(i * 10 + k));
        w.seek(56 + 24 * i + 18);
        w.u16(i == 3 ? 0x7FFF : uint16_t(100 + i));
    }
    w.seek(536);
    for (int i = 0; i < 12; i++)
        w.u8(uint8_t(i % 2));
    w.seek(548 + 16 * 5);
    w.i32(-7);
    w.i32(8);
    w.i32(9);
    w.i32(2);
    return out;
}

// The arrows read the map information through the field's one reader: its gateways,
// flags and points sit where the arrows expect them.
TEST(ArrowMap, ReadsGatewaysFlagsAndPoints) {
    const std::vector<uint8_t> bytes = map_info_bytes();
    map_info map;
    ASSERT_EQ(read_map_info(bytes.data(), uint32_t(bytes.size()), &map), 1);
    EXPECT_EQ(map.gateways[2].end1[0], 20);
    EXPECT_EQ(map.gateways[2].end2[2], 25);
    EXPECT_EQ(map.gateways[2].dest_map, 102);
    EXPECT_EQ(map.gateways[3].dest_map, 0x7FFF);
    EXPECT_EQ(map.arrow_flags[1], 1);
    EXPECT_EQ(map.arrow_flags[2], 0);
    EXPECT_EQ(map.arrows[5].x, -7);
    EXPECT_EQ(map.arrows[5].kind, 2);
}

TEST(ArrowMap, ShortSectionGivesNoArrows) {
    const std::vector<uint8_t> bytes = map_info_bytes();
    map_info map;
    capture_debug([&] { read_map_info(bytes.data(), 600, &map); });
    EXPECT_EQ(map.gateways[0].dest_map, GATEWAY_UNUSED);
    EXPECT_EQ(map.arrow_flags[1], 0);
    EXPECT_EQ(map.arrows[5].kind, 0);
}

TEST(NextMap, NearestGatewayBelow256BecomesTheNextMap) {
    event_vars = {};
    field_request = {};
    map_info map{};
    for (gateway &g : map.gateways)
        g.dest_map = GATEWAY_UNUSED;
    map.gateways[0] = {{100, 0, 0}, {0, 0, 0}, 0, 0, 0, 40, 0};
    map.gateways[1] = {{10, 10, 0}, {0, 0, 0}, 0, 0, 0, 41, 0};
    map.gateways[2] = {{10, 10, 0}, {0, 0, 0}, 0, 0, 0, 42, 0}; // equally near: the first wins
    field_actor_state actor{};
    actor.x = 12 << 12;
    actor.y = 9 << 12;
    field_pick_next_map(&actor, &map);
    EXPECT_EQ(event_vars.prepare_map, 41);
    EXPECT_EQ(event_vars.prepare_state, 1);
    // The same candidate again changes nothing, a battle request clears the state.
    field_request.reason = REASON_BATTLE;
    field_pick_next_map(&actor, &map);
    EXPECT_EQ(event_vars.prepare_state, 0);
    EXPECT_EQ(event_vars.prepare_map, 41);
    // A destination of 256 or more clears the state and keeps the word.
    field_request.reason = 0;
    map.gateways[1].dest_map = 300;
    map.gateways[2].dest_map = 300;
    event_vars.prepare_state = 1;
    field_pick_next_map(&actor, &map);
    EXPECT_EQ(event_vars.prepare_map, 41);
    EXPECT_EQ(event_vars.prepare_state, 0);
    field_clear_next_map_state();
    EXPECT_EQ(event_vars.prepare_state, 0);
}

// --- sound hooks -----------------------------------------------------------------------------

struct sound_call {
    int32_t code, a, b;
};
std::vector<sound_call> sounds;
int record_sound(int32_t code, int32_t a, int32_t b, int32_t, int32_t, int32_t) {
    sounds.push_back({code, a, b});
    return 1;
}

TEST(SoundHooks, EffectAtCentrePanAndMusicStopUnlessHeld) {
    sounds.clear();
    event_vars = {};
    const event_sound_sink saved = event_sound_entry;
    event_sound_entry = record_sound;
    field_sound_effect(298);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].code, 32);
    EXPECT_EQ(sounds[0].a, 64);
    EXPECT_EQ(sounds[0].b, 298);
    EXPECT_EQ(event_sound_block.code, 32);
    field_music_stop();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[1].code, 240);
    event_vars.music_lock = 1;
    field_music_stop();
    EXPECT_EQ(sounds.size(), 2u);
    event_sound_entry = saved;

    field_sound_record_setup();
    field_shared_record_setup();
    EXPECT_NE(field_shared_record, nullptr);
}

} // namespace

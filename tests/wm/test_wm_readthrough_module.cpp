// The world map as a whole: the module's lifecycle (the vertical transitions between
// variants, the menu round trip, the load after a change of variant, the exit), and the
// links between its parts: the packets of the drawn blocks, the actor list's order and
// its current actor, the turn offset, tints, colour regions and music slots.
#include <cstring>

#include "field/event.h"
#include "field/field.h"
#include "graphics/psx.h"
#include "menu/game_state.h"
#include "menu/game_ops.h"
#include "wm/draw/wm_actor_draw.h"
#include "wm/draw/wm_models.h"
#include "wm/draw/wm_pose.h"
#include "wm/draw/wm_regions.h"
#include "wm/draw/wm_sky.h"
#include "wm/draw/wm_sprites.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_world.h"
#include "wm/draw/wm_draw.h"
#include "wm/terrain/wm_block.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm.h"
#include "support/capture.h"
#include "wm/module/wm_sound.h"
#include "wm_fixture.h"
#include "wm_life_fixture.h"

namespace {

// A running module in the given phase: loaded, past its first frame, the screen clear.
void running_in_phase(int32_t phase) {
    wm_init_done = 1;
    wm_first_frame = 1;
    wm_phase = phase;
    wm_fades_reset();
    wm_fades[0].level = 0;
}

void frame(void) {
    wm_frame(nullptr, nullptr, nullptr, 0);
}

// Rising and sinking fade to black over 16 frames while the player speeds up by a
// quarter of its speed each frame; once black the module leaves for the other variant.
TEST(WorldMapLifecycle, RisingAndSinkingSpeedUpUntilBlackThenLeave) {
    const struct {
        void (*start)(void);
        int32_t phase, next, first, second;
    } cases[] = {{wm_rise, 5, 7, 20, 45}, {wm_sink, 4, 6, -20, -45}};
    for (const auto &c : cases) {
        wm_actor *p = wm_fresh_player();
        p->y = 0;
        running_in_phase(1);
        world_map_active = 1; // keeps the frame to its phase step
        c.start();
        EXPECT_EQ(wm_phase, c.phase);
        EXPECT_EQ(wm_fades[0].speed, 16);
        EXPECT_FALSE(wm_control_on());
        frame();
        EXPECT_EQ(p->y, c.first);
        frame();
        EXPECT_EQ(p->y, c.second);
        EXPECT_EQ(wm_phase, c.phase);
        EXPECT_EQ(wm_init_done, 1);
        wm_fades[0] = {255, 0, 255, 0, 0, 0};
        frame();
        EXPECT_EQ(wm_phase, c.next);
        EXPECT_EQ(wm_init_done, 0) << "the leaving steps ran";
        world_map_active = 0;
    }
}

// The menu opens only once the fade has ended; coming back sets the projection, which
// takes the other frame record.
TEST(WorldMapLifecycle, TheMenuRoundTripWaitsForTheFade) {
    wm_fresh_player();
    running_in_phase(2);
    world_map_active = 0;
    wm_fades[0] = {100, 16, 255, 0, 0, 0};
    frame();
    EXPECT_EQ(wm_phase, 2);
    EXPECT_EQ(world_map_active, 0);
    wm_fades[0] = {255, 0, 255, 0, 0, 0};
    frame();
    EXPECT_EQ(world_map_active, 1);
    const int32_t record = wm_current_record;
    frame();
    EXPECT_EQ(wm_phase, 1);
    EXPECT_EQ(world_map_active, 0);
    EXPECT_NE(wm_current_record, record);
    EXPECT_EQ(wm_fades[0].speed, -16);
}

// Leaving towards a battle reloads the party's faces when the party changed.
TEST(WorldMapLifecycle, LeavingForABattleReloadsStaleFaces) {
    wm_fresh_player();
    running_in_phase(6);
    wm_exit_kind = 1;
    party_changed = 1;
    frame();
    EXPECT_EQ(party_changed, 0);
    wm_release_level(3);
}

// The exit forgets the field's prepared next map when it is the map the world map leads
// to, and keeps any other.
TEST(WorldMapLifecycle, TheExitForgetsAPreparedMapItLeadsTo) {
    const struct {
        uint16_t prepared, current;
        uint16_t kept;
    } cases[] = {{12, 12, 0}, {12, 13, 12}, {0, 0, 0}};
    for (const auto &c : cases) {
        world_map_active = 0;
        event_vars.prepare_map = c.prepared;
        event_vars.prepare_state = 1;
        current_map_id = c.current;
        wm_entry_word = 3;
        wm_module_exit(nullptr);
        EXPECT_EQ(event_vars.prepare_map, c.kept) << c.prepared << " " << c.current;
        EXPECT_EQ(event_vars.prepare_state, c.kept || !c.prepared ? 1 : 0);
    }
    event_vars.prepare_map = 0;
    event_vars.prepare_state = 0;
}

// The scripts read the destination they arrived at as it came: the field's number.
TEST(WorldMapLifecycle, TheRestoreKeepsTheEntryDestination) {
    memset(game_state, 0, sizeof game_state);
    wm_restore_state(0, 37);
    EXPECT_EQ(wm_exit_kind, 0u);
    EXPECT_EQ(wm_destination_code, 37u);
}

// The regions' reset gives the models' lighting the world map's own back and far
// colours, whatever another module left.
TEST(WorldMapLifecycle, TheRegionsResetTheFarColour) {
    psx_set_far_color(10, 20, 30);
    wm_variant = 0;
    wm_regions_reset();
    EXPECT_EQ(psx_get_far_color() & 0xFFFFFFu, 0u);
}

class WorldMapReload : public wm_data_test {};

// Loading again after a change of variant arms the landing; in variant 2 the player
// flies at its fixed height, seen from camera mode 2, and the flyer aims higher.
TEST_F(WorldMapReload, AChangeOfVariantLandsAndTheSecondVariantFlies) {
    open_archive({{"WM2.EV", assemble("script system 0\n  reset\n  push 3\n  cmd actor\n"
                                      "  cmd player\n  return\n")}});
    memset(game_state, 0, sizeof game_state);
    wm_module_init(nullptr);
    wm_first_frame = 1;
    wm_phase = 6;
    uint32_t kind = 0, destination = 0, battle = 0;
    wm_frame(&kind, &destination, &battle, 0);
    EXPECT_EQ(wm_variant, 2);
    EXPECT_EQ(wm_pass.landing_mode, 2);
    EXPECT_EQ(wm_pass.landing_distance, 3000);
    const wm_actor *p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->fixed_height, 1);
    EXPECT_EQ(p->y, -3000);
    EXPECT_EQ(wm_camera.mode, 2);
    EXPECT_EQ(wm_view_follow.flight_target, 4000);
    // The load ends with one control step and the loading frame's first step after it
    // runs another: the camera height follows the flyer twice.
    EXPECT_EQ(wm_view_follow.height, (7 * (-3000 / 8) - 3000) / 8);
    wm_global_exit();
}

// Tint 0 is a tint of its own (warmer light), which model 4 takes whenever it is given;
// a model no script tinted keeps its colours as loaded.
TEST(WorldMapTints, TintZeroIsATintAndModelFourTakesIt) {
    wm_world_reset();
    for (int32_t t : wm_model_tints)
        EXPECT_EQ(t, WM_NO_TINT);
    wm_actors_reset();
    wm_actor_create(4);
    EXPECT_EQ(wm_model_tints[4], 0);
    EXPECT_EQ(wm_model_tints[19], WM_NO_TINT);
    const uint8_t grey[3] = {100, 100, 100};
    uint8_t out[3];
    wm_tinted(grey, 0, out);
    EXPECT_EQ(out[0], 150);
    EXPECT_EQ(out[2], 70);
    wm_tinted(grey, WM_NO_TINT, out);
    EXPECT_EQ(out[0], 100);
}

// The turn offset eases toward a value: by an eighth while the actor moves, by half
// while it stands.
TEST(WorldMapActors, TheTurnOffsetEasesByMovement) {
    wm_actors_reset();
    wm_actor *a = wm_actor_create(0);
    const struct {
        int16_t from;
        int32_t value;
        bool moved;
        int16_t to;
    } cases[] = {
        {0, 800, true, 100}, {0, 800, false, 400}, {400, -320, true, 310}, {-320, 0, false, -160}};
    for (const auto &c : cases) {
        a->turn = c.from;
        a->flags = c.moved ? WM_ACTOR_MOVED : 0;
        wm_actor_turn_offset(a, c.value);
        EXPECT_EQ(a->turn, c.to) << c.from << " " << c.value;
    }
}

wm_ground_point flat(int32_t, int32_t) {
    return {100, 0, 0};
}

class WorldMapPassPackets : public wm_data_test {};

// Every drawn block takes one packet a triangle from the frame's packet area.
TEST_F(WorldMapPassPackets, DrawnBlocksTakeAPacketATriangle) {
    std::vector<uint8_t> map = wm_map_build(flat);
    ASSERT_FALSE(map.empty());
    put_bytes("wm/WM0.MAP", map);
    put_bytes("wm/WM0.BOT", wm_bot_build(map));
    wm_module_init(nullptr);
    wm_variant = 0;
    wm_terrain_file_number = 0;
    wm_frame_records[0].packets = wm_work_buffer + WM_PACKET_AREA_AT;
    wm_frame_records[1].packets = wm_work_buffer + WM_PACKET_AREA_AT + WM_PACKET_AREA_BYTES;
    wm_reset_packets();
    wm_stream_reset();
    wm_levels_reset();
    wm_actor *p = wm_fresh_player();
    p->x = p->prev_x = 20000;
    p->z = p->prev_z = 100000;
    ASSERT_EQ(wm_load_initial_sections(p->x, p->z), 1);
    const uint8_t *area = wm_frame_records[wm_current_record].packets;
    wm_terrain_frame(0, 1);
    int32_t triangles = 0;
    for (int32_t i = 0; i < wm_stream.ready_blocks.count; i++)
        triangles += wm_stream.blocks[wm_stream.ready_blocks.item[i]].triangle_count;
    EXPECT_GT(triangles, 0);
    const uint8_t *next = wm_alloc_packets(0);
    ASSERT_NE(next, nullptr);
    EXPECT_GT(next - area, 0);
    EXPECT_EQ((next - area) % WM_PACKET_BYTES, 0);
    EXPECT_LE(next - area, triangles * WM_PACKET_BYTES);
    wm_global_exit();
}

// The actor list runs newest first: a lookup by model finds the newest actor, and a
// mover that touches two actors records the newest.
TEST(WorldMapActors, TheListRunsNewestFirst) {
    wm_actors_reset();
    wm_actor *mover = wm_actor_create(0);
    wm_actor *older = wm_actor_create(5);
    wm_actor *newer = wm_actor_create(5);
    EXPECT_EQ(wm_actor_list[0], newer - wm_actors);
    EXPECT_EQ(wm_actor_list[2], mover - wm_actors);
    EXPECT_EQ(wm_actor_of_model(5), newer);
    for (wm_actor *a : {mover, older, newer}) {
        a->x = a->prev_x = 10000;
        a->z = a->prev_z = 10000;
    }
    // Standing still beside both: a touch, not a block.
    wm_actor *touched = nullptr;
    EXPECT_EQ(wm_actor_blocked(mover, &touched), 0);
    EXPECT_EQ(touched, newer);
}

// The actors' models are updated only from phase 0 on: during the steps after loading
// their looks stay as they were, while the sprites go on.
TEST(WorldMapLookPhases, TheModelsWaitForTheStepsAfterLoading) {
    wm_actor *p = wm_fresh_player();
    wm_sprites_reset();
    wm_actor_look *l = wm_look_of(p);
    ASSERT_NE(l, nullptr);
    const uint32_t updates = wm_sprite_updates();
    l->placed = 1;
    wm_phase = -5;
    wm_look_models();
    EXPECT_EQ(l->placed, 1);
    EXPECT_EQ(wm_sprite_updates(), updates + 1);
    wm_phase = 1;
    wm_look_models();
    EXPECT_EQ(l->placed, 0);
}

// A region that sets only its light leaves the sky and horizon at their defaults.
TEST(WorldMapRegions, ARegionOfLightAloneKeepsTheSky) {
    wm_variant = 0;
    wm_regions_reset();
    wm_select_region(0, 1);
    wm_set_region_block(10, 10);
    wm_set_region_offset(0, 0);
    wm_set_region_radius(2);
    wm_set_region_fade(4);
    wm_set_region_light(100, 200, 50);
    wm_apply_regions(10 << 13, 0, 10 << 13);
    EXPECT_EQ(wm_sky_quad_record.top, 0x800000FFu);
    EXPECT_EQ(wm_sky_quad_record.bottom, 0x80FAFFFFu);
    wm_regions_reset();
}

// A new start of the actors leaves no sinking from the last map.
TEST(WorldMapActors, TheStartClearsTheSinkOffset) {
    wm_sink_offset = -250;
    wm_actors_reset();
    EXPECT_EQ(wm_sink_offset, 0);
}

// Removing the current actor by any road leaves no current actor behind.
TEST(WorldMapActors, ARemovedActorIsNoLongerCurrent) {
    wm_actors_reset();
    wm_actor *a = wm_actor_create(5);
    wm_actor *b = wm_actor_create(6);
    wm_scripts.current = a;
    wm_actor_remove(b);
    EXPECT_EQ(wm_scripts.current, a);
    wm_actor_remove(a);
    EXPECT_EQ(wm_scripts.current, nullptr);
}

// Music slot 0 is no music: allowing changes with it plays nothing and reports nothing,
// while a slot past the list is reported.
TEST(WorldMapSoundSlots, SlotZeroIsNoMusic) {
    wm_music_enable(1);
    const int32_t before = wm_music_slot();
    EXPECT_EQ(capture_debug([] { wm_play_music(0); }), "");
    EXPECT_EQ(wm_music_slot(), before);
    EXPECT_NE(capture_debug([] { wm_play_music(99); }), "");
    EXPECT_EQ(wm_music_slot(), before);
}

psx_matrix turned_identity(void) {
    psx_matrix m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    psx_rot_matrix_z(512, &m);
    return m;
}

// The start puts the console-style layer in its column layout, whatever another module
// left: a rotation comes out as it does in layout 1.
TEST(WorldMapLifecycle, TheStartTakesTheColumnLayout) {
    psx_set_matrix_layout(1);
    const psx_matrix column = turned_identity();
    psx_set_matrix_layout(0);
    const psx_matrix row = turned_identity();
    ASSERT_NE(column.m[0][1], row.m[0][1]);
    world_map_active = 0;
    wm_module_init(nullptr);
    const psx_matrix now = turned_identity();
    EXPECT_EQ(now.m[0][1], column.m[0][1]);
    EXPECT_EQ(now.m[1][0], column.m[1][0]);
    wm_global_exit();
}

} // namespace

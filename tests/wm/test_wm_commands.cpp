// The script commands on actors, riding, points, regions, the camera's words, waits and
// bounds, through the assembler.
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_module.h"
#include "wm/module/wm_msg.h"
#include "wm/module/wm_world.h"
#include "wm/script/wm_script.h"
#include "wm/terrain/wm_ground.h"
#include "wm_fixture.h"

namespace {

// Angles read the arctangent table: it is loaded from the archive.
class WorldMapCommands : public wm_data_test {
  protected:
    void SetUp() override {
        wm_data_test::SetUp();
        open_archive({{"atn.tbl", wm_atn_build()}});
        wm_read_tables(0);
        wm_world_reset();
        wm_message_reset();
    }
    void load(const std::string &text) { wm_load_script(&file, text); }
    void run_system(int32_t f) { wm_run_system(f); }
    // A script that makes the party (model 0) the player at (x, z) and then runs `more`.
    void party_then(int32_t x, int32_t z, const std::string &more) {
        char head[256];
        snprintf(head, sizeof head,
                 "script system 0\n  reset\n  push 0\n  cmd actor\n  cmd player\n"
                 "  reset\n  push %d\n  push %d\n  cmd block\n  reset\n  push %d\n  push %d\n"
                 "  cmd offset\n",
                 x >> 13, z >> 13, x & 0x1FFF, z & 0x1FFF);
        load(head + more + "  return\n");
    }
    std::vector<uint8_t> file;
};

TEST_F(WorldMapCommands, MovesWaitForTheirTurns) {
    // Three steps of 10: the third lets the script go on in the same turn.
    party_then(8192, 8192,
               "  reset\n  push 10\n  cmd speed\n  reset\n  push 3\n  cmd wait_count\n"
               "  cmd move\n  reset\n  push 7\n  cmd set_model\n");
    run_system(0);
    wm_actor *p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    for (int turn = 0; turn < 2; turn++) {
        EXPECT_EQ(p->model, 0);
        wm_script_run(&wm_system_actor.script);
    }
    EXPECT_EQ(p->z, 8192 + 30);
    EXPECT_EQ(p->model, 7);
    // Two moves of one step each: the second waits for the next turn.
    party_then(8192, 8192,
               "  reset\n  push 10\n  cmd speed\n  reset\n  push 1\n  cmd wait_count\n  cmd move\n"
               "  reset\n  push 1\n  cmd wait_count\n  cmd move\n");
    run_system(0);
    p = wm_player_actor();
    EXPECT_EQ(p->z, 8192 + 10);
    wm_script_run(&wm_system_actor.script);
    EXPECT_EQ(p->z, 8192 + 20);
}

TEST_F(WorldMapCommands, BlocksOffsetsAndPointsKeepTheirParts) {
    party_then(35 * 8192 + 8000, 27 * 8192 + 8100,
               "  reset\n  push 0\n  cmd save_point\n"
               "  reset\n  push 3\n  cmd save_point\n"
               "  reset\n  push 1\n  push 2\n  cmd block\n"
               "  reset\n  push 0\n  cmd face_point\n");
    run_system(0);
    const wm_actor *p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    // The block moved, the offsets in it stayed.
    EXPECT_EQ(p->x, 1 * 8192 + 8000);
    EXPECT_EQ(p->z, 2 * 8192 + 8100);
    EXPECT_EQ(wm_saved_points[0].x, 35 * 8192 + 8000);
    EXPECT_EQ(wm_saved_points[0].y, 0);
    // Point 0 lies towards +x and +z: between 0 and 1,024.
    EXPECT_GT(p->direction, 0);
    EXPECT_LT(p->direction, 1024);
    EXPECT_EQ(p->move_direction, p->direction);
    // Point 3 does not exist: nothing was written past the three.
    EXPECT_EQ(wm_saved_points[2].x, 0);
}

TEST_F(WorldMapCommands, RegionsAreSelectedSetAndMeasured) {
    party_then(4 * 8192, 4 * 8192,
               "  reset\n  push 2\n  push 1\n  cmd region\n"
               "  reset\n  push 5\n  push 4\n  cmd region_block\n"
               "  reset\n  push 36\n  push 4\n  cmd region_block\n"
               "  reset\n  push 100\n  push 0x2100\n  cmd region_offset\n"
               "  reset\n  push 10\n  push 20\n  push 30\n  cmd region_light\n"
               "  reset\n  push 4\n  push 2\n  cmd region_radii\n"
               "  reset\n  push 16\n  push 0\n  cmd region\n"
               "  reset\n  push 2\n  cmd face_region\n"
               "  reset\n  byte 1 0\n  push 2\n  op 0x18\n  op store\n");
    run_system(0);
    const wm_colour_region &r = wm_colour_regions[2];
    EXPECT_EQ(r.enabled, 1);
    // Column 36 is outside the world: the block stays at column 5.
    EXPECT_EQ(r.x, 5 * 8192 + 100);
    EXPECT_EQ(r.z, 4 * 8192 + 0x100);
    EXPECT_EQ(r.light[0], 10);
    EXPECT_EQ(r.light[2], 30);
    EXPECT_EQ(r.fade, 4);
    EXPECT_EQ(r.radius, 2);
    // Region 16 does not exist and region 2 stays current.
    EXPECT_EQ(wm_current_region(), &wm_colour_regions[2]);
    const wm_actor *p = wm_player_actor();
    // The region lies along +x, a little towards +z.
    EXPECT_GT(p->direction, 960);
    EXPECT_LT(p->direction, 1024);
    EXPECT_EQ(p->facing, p->direction);
    EXPECT_EQ(wm_scripts.temp_bank[0], uint8_t((8192 + 100 + 0x100) >> 5));
}

TEST_F(WorldMapCommands, CameraWordsAndTheirSpecialValue) {
    load("script system 0\n  reset\n  push 6\n  cmd camera_mode\n"
         "  reset\n  push 1\n  cmd camera_control\n"
         "  reset\n  push 64\n  cmd yaw\n  reset\n  push 32\n  cmd yaw_target\n"
         "  reset\n  push 1\n  cmd shake\n"
         "  reset\n  byte 1 0\n  special 7\n  op store\n  return\n");
    run_system(0);
    EXPECT_EQ(wm_camera.mode, 2);
    EXPECT_EQ(wm_camera.overlay_mode, 1);
    EXPECT_EQ(wm_scripts.temp_bank[0], 6);
    EXPECT_EQ(wm_camera.distance_override, WM_CAMERA_DISTANCE[2]);
    EXPECT_EQ(wm_camera.pitch_override, WM_CAMERA_PITCH[2]);
    // The yaw word turns the camera at once; the target word sets the yaw alone, and the
    // smoothed yaw the view is drawn with eases towards it frame by frame.
    EXPECT_EQ(wm_camera.yaw, 512);
    EXPECT_EQ(wm_camera.smoothed_yaw, 1024);
    wm_camera_ease();
    EXPECT_EQ(wm_camera.smoothed_yaw, (512 + 15 * 1024) / 16);
    for (int i = 0; i < 200; i++)
        wm_camera_ease();
    EXPECT_LE(wm_camera.smoothed_yaw - 512, 16);
    EXPECT_EQ(wm_camera.shake, 1);
}

TEST_F(WorldMapCommands, ARiderMountsItsCarrierAndGetsOffAtItsPlace) {
    party_then(8192, 8192,
               "  reset\n  push 4\n  cmd mount\n"
               "  reset\n  push 500\n  push 600\n  cmd offset\n");
    run_system(0);
    wm_actor *carrier = wm_actor_of_model(4);
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(carrier->carried, nullptr);
    EXPECT_EQ(carrier->carried->model, 0);
    // The rider left the list; the ride stack remembers it.
    EXPECT_EQ(wm_actor_of_model(0), nullptr);
    EXPECT_EQ(wm_ride.count, 1);
    EXPECT_EQ(wm_ride.stack[0], 0);
    // The carrier carries the player: dismounting makes the rider the player at its place.
    wm_player = int32_t(carrier - wm_actors);
    wm_dismount(1);
    const wm_actor *p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->model, 0);
    // The carrier was made at the origin and moved by the offset command.
    EXPECT_EQ(p->x, 500);
    EXPECT_EQ(p->z, 600);
    EXPECT_EQ(carrier->carried, nullptr);
    EXPECT_EQ(wm_actor_of_model(0), p);
}

TEST_F(WorldMapCommands, BoardingAVehicleOrACarrierAndAskingToGetOff) {
    // Model 3 replaces the party, which the ride stack remembers.
    party_then(8192, 8192, "  reset\n  push 3\n  cmd actor\n  cmd board\n");
    wm_variant = 0;
    run_system(0);
    wm_actor *p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->model, 3);
    EXPECT_EQ(p->fixed_height, 1);
    EXPECT_EQ(wm_camera.take_off, 1);
    EXPECT_EQ(wm_actor_of_model(0), nullptr);
    EXPECT_EQ(wm_ride.count, 1);
    // Getting off is asked where model 3 may land (kind 0): it lands.
    wm_camera.take_off = 0;
    p->terrain = 0;
    wm_leave_vehicle_check();
    EXPECT_EQ(wm_camera.take_off, -1);
    EXPECT_EQ(wm_ride.boarding_state, 1);
    EXPECT_EQ(p->refuses, 1);
    // A carrier takes the party on board and becomes the player.
    wm_world_reset();
    party_then(8192, 8192, "  reset\n  push 4\n  cmd actor\n  cmd board\n");
    run_system(0);
    p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->model, 4);
    ASSERT_NE(p->carried, nullptr);
    EXPECT_EQ(p->carried->model, 0);
    // The current actor is the player: boarding it does nothing.
    wm_ride_reset();
    party_then(8192, 8192, "  cmd board\n");
    run_system(0);
    EXPECT_EQ(wm_ride.count, 0);
}

TEST_F(WorldMapCommands, AFullPoolLeavesTheCurrentActorAsItWas) {
    load("script system 3\n  reset\n  push 30\n  cmd actor\n  reset\n  push 31\n  cmd mount\n"
         "  return\n");
    for (int i = 0; i < WM_ACTORS; i++)
        wm_actor_create(i);
    wm_scripts.current = &wm_actors[2];
    wm_request(&wm_system_actor.script, 3, 1);
    wm_script_run(&wm_system_actor.script);
    EXPECT_EQ(wm_last_error, WM_ERROR_NO_ACTOR);
    // Neither the model of the actor that was current nor the list changed.
    EXPECT_EQ(wm_actors[2].model, 2);
    EXPECT_EQ(wm_actor_of_model(30), nullptr);
    EXPECT_EQ(wm_actor_count, WM_ACTORS);
    EXPECT_EQ(wm_actors[2].carried, nullptr);
    EXPECT_EQ(wm_ride.count, 0);
}

TEST_F(WorldMapCommands, TheRideStackHoldsEight) {
    wm_ride_reset();
    for (int i = 0; i < 9; i++)
        wm_ride_push(i);
    EXPECT_EQ(wm_ride.count, 8);
    int32_t m = -1;
    EXPECT_TRUE(wm_ride_pop(&m));
    EXPECT_EQ(m, 7);
    wm_ride_reset();
    m = 42;
    EXPECT_FALSE(wm_ride_peek(&m));
    EXPECT_EQ(m, 42);
}

TEST_F(WorldMapCommands, StepBackKeepsAHeightSetThisFrame) {
    party_then(8192, 8192,
               "  return\nscript system 3\n  reset\n  push 0\n  cmd select\n  cmd step_back\n");
    run_system(0);
    wm_actor *p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    for (bool kept : {false, true}) {
        wm_actor_frame_start(p);
        p->x += 50;
        p->y = 300;
        if (kept) p->flags |= WM_ACTOR_KEEP_HEIGHT;
        run_system(3);
        EXPECT_EQ(p->x, p->prev_x);
        EXPECT_EQ(p->y, kept ? 300 : p->prev_y);
    }
}

TEST_F(WorldMapCommands, IndicesOutsideTheirTablesAreRefused) {
    wm_walk.model19_set = 1;
    party_then(8192, 8192,
               "  reset\n  push 6\n  cmd terrain_set\n"
               "  reset\n  push 2\n  push 1\n  push 9\n  cmd emitter\n"
               "  reset\n  push 1\n  push 3\n  push 40\n  cmd emitter\n"
               "  reset\n  push 9\n  cmd music\n");
    run_system(0);
    EXPECT_EQ(wm_walk.model19_set, 1);
    EXPECT_EQ(wm_emitter_timers[1].on, 1);
    EXPECT_EQ(wm_emitter_timers[1].type, 3);
    EXPECT_EQ(wm_emitter_timers[1].period, 40);
    for (const wm_emitter_timer &t : wm_emitter_timers)
        EXPECT_NE(t.period, 9);
}

TEST_F(WorldMapCommands, WaitsEndWithTheirConditionOrWhenLeaving) {
    // The track is neither complete nor failed: the script waits on the command.
    load("script system 3\n  cmd wait_track\n  reset\n  push 9\n  cmd set_model\n  return\n"
         "script system 4\n  cmd wait_called\n  return\n");
    run_system(3);
    const int16_t waiting = wm_system_actor.script.pc;
    EXPECT_NE(waiting, 0);
    wm_script_run(&wm_system_actor.script);
    EXPECT_EQ(wm_system_actor.script.pc, waiting);
    wm_track.state = 2;
    wm_script_run(&wm_system_actor.script);
    EXPECT_EQ(wm_system_actor.script.pc, 0);
    // While leaving, a wait does not hold the script.
    wm_track.state = 1;
    wm_system_actor.script = {};
    run_system(3);
    wm_scripts.leaving = 1;
    wm_script_run(&wm_system_actor.script);
    EXPECT_EQ(wm_system_actor.script.pc, 0);
    // The called actor's script holds the caller while it runs with a priority.
    wm_scripts.leaving = 0;
    wm_actor *called = wm_actor_create(5);
    called->script.priority = 2;
    wm_system_actor.script.called_model = 5;
    run_system(4);
    EXPECT_NE(wm_system_actor.script.pc, 0);
    called->script.priority = 0;
    wm_script_run(&wm_system_actor.script);
    EXPECT_EQ(wm_system_actor.script.pc, 0);
}

TEST_F(WorldMapCommands, MessagesTakeTheirGeometryAndAnswer) {
    wm_set_message_geometry(0, 200, 100, 40);
    EXPECT_EQ(wm_message_words.x, 8);
    EXPECT_EQ(wm_message_words.y, 184);
    wm_set_message_geometry(250, 10, 100, 40);
    EXPECT_EQ(wm_message_words.x, 212);
}

} // namespace

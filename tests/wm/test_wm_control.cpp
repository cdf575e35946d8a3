// Player control and the camera with a scripted pad: the pad's vector, camera modes and
// turning, the control lock's owners, the take-off blend and the zoom limits; then the
// boarding states, the short press and where leaving is allowed.
#include <cstring>

#include "input/pad.h"
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_vehicle.h"
#include "wm/module/wm_world.h"
#include "wm_fixture.h"

namespace {

struct ControlTest : ::testing::Test {
    wm_actor *p = nullptr;
    void SetUp() override {
        memset(game_state, 0, sizeof game_state);
        wm_world_reset();
        wm_camera_follow_reset();
        wm_control_reset();
        wm_vehicle_reset();
        wm_variant = 0;
        wm_lock_control(6);
        wm_unlock_control(6);
        wm_actors_reset();
        p = wm_actor_create(0);
        wm_player = 0;
        p->x = p->prev_x = 100000;
        p->z = p->prev_z = 100000;
    }
    void frame(uint32_t held) {
        p->prev_x = p->x;
        p->prev_z = p->z;
        p->flags = 0;
        wm_player_control(held);
        wm_camera_ease();
    }
};

TEST_F(ControlTest, PadVectors) {
    struct {
        uint32_t held;
        int32_t dx, dz, direction;
    } cases[] = {
        {WM_PAD_UP | WM_PAD_RIGHT, 45, -45, 1536},
        {WM_PAD_UP | WM_PAD_LEFT, -45, -45, -1536},
        {WM_PAD_DOWN | WM_PAD_LEFT, -45, 45, -512},
        {WM_PAD_DOWN | WM_PAD_RIGHT, 45, 45, 512},
        {WM_PAD_UP, 0, -60, 2048},
        {WM_PAD_DOWN, 0, 60, 0},
        {WM_PAD_LEFT, -60, 0, -1024},
        {WM_PAD_UP | WM_PAD_DOWN, 0, 0, 0},
    };
    for (const auto &c : cases) {
        int32_t dx, dz, d;
        wm_pad_vector(c.held, 60, &dx, &dz, &d);
        EXPECT_EQ(dx, c.dx) << std::hex << c.held;
        EXPECT_EQ(dz, c.dz) << std::hex << c.held;
        EXPECT_EQ(d, c.direction) << std::hex << c.held;
    }
    EXPECT_EQ(wm_control_speed(0), 60);
    EXPECT_EQ(wm_control_speed(19), 120);
    EXPECT_EQ(wm_control_speed(3), 240);
    EXPECT_EQ(wm_control_speed(6), 90);
}

TEST_F(ControlTest, WalkingInMode0MovesInTheMapsAxes) {
    frame(WM_PAD_UP);
    EXPECT_EQ(p->z, 100000 + 60) << "up walks away from the camera, along +z";
    EXPECT_EQ(p->x, 100000);
    EXPECT_EQ(p->direction, 0);
    frame(WM_PAD_LEFT);
    EXPECT_EQ(p->x, 100000 + 60) << "+x lies to the screen's left";
    frame(0);
    EXPECT_EQ(p->x, p->prev_x);
}

TEST_F(ControlTest, ShoulderButtonsTurnTheCamera) {
    frame(WM_PAD_L1);
    EXPECT_EQ(wm_camera.mode, 2) << "a first-pair shoulder switches to the turning camera";
    EXPECT_EQ(wm_camera.yaw, 4096 - 32) << "turning with no up or down held goes twice as fast";
    frame(WM_PAD_L1 | WM_PAD_UP);
    EXPECT_EQ(wm_camera.yaw, 4096 - 48);
    frame(WM_PAD_R1 | WM_PAD_UP | WM_PAD_RIGHT);
    EXPECT_EQ(wm_camera.yaw, 4096 - 48 + 32);
    // The smoothed yaw eases towards the yaw the short way round.
    EXPECT_GT(wm_camera.smoothed_yaw, 4096 - 48);
    EXPECT_LT(wm_camera.smoothed_yaw, 4096);
    // A newly pressed second-pair shoulder goes back to mode 0, whose yaw is 0; holding it
    // does nothing more.
    frame(WM_PAD_R2);
    EXPECT_EQ(wm_camera.mode, 0);
    EXPECT_EQ(wm_camera.yaw, 0);
    frame(WM_PAD_R2);
    EXPECT_EQ(wm_camera.mode, 0);
    frame(0);
    frame(WM_PAD_R2);
    EXPECT_EQ(wm_camera.mode, 2);
    // Walking up in mode 2 goes where the camera looks.
    wm_camera.yaw = wm_camera.smoothed_yaw = 1024;
    frame(WM_PAD_UP);
    EXPECT_NEAR(p->x - p->prev_x, -60, 1);
    EXPECT_NEAR(p->z - p->prev_z, 0, 1);
}

TEST_F(ControlTest, LockOwners) {
    wm_lock_control(1);
    wm_unlock_control(3);
    EXPECT_FALSE(wm_control_on()) << "only the menu lifts the menu's lock";
    wm_unlock_control(1);
    EXPECT_TRUE(wm_control_on());
    wm_lock_control(6);
    wm_unlock_control(2);
    EXPECT_TRUE(wm_control_on()) << "anyone lifts a lock of owner 6";
}

TEST_F(ControlTest, TakeOffBlendsToTheFlightHeight) {
    p->model = 3;
    wm_camera.take_off = 1;
    int frames = 0;
    int32_t top_speed = 0;
    while (wm_camera.take_off != 0 && frames < 1000) {
        wm_camera_pitch();
        if (wm_view_follow.blend_speed > top_speed) top_speed = wm_view_follow.blend_speed;
        frames++;
    }
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(wm_camera.mode, 3);
    EXPECT_EQ(wm_view_follow.blend, 256);
    EXPECT_EQ(p->y, 4000) << "model 3 flies at 4,000";
    EXPECT_GE(top_speed, 16);
    // The zoom of control mode 1 keeps its limits however long it runs.
    wm_camera_control_mode(1);
    wm_camera.pitch_speed = 50;
    wm_camera.zoom_speed = -400;
    for (int i = 0; i < 100; i++)
        wm_camera_control_step();
    EXPECT_EQ(wm_camera.pitch_override, 1920);
    EXPECT_EQ(wm_camera.distance_override, 1000);
}

TEST_F(ControlTest, LeavingAVehicleWithAShortPress) {
    // The player rides the boat (model 6) that replaced the party's model 0.
    wm_actor *boat = wm_actor_create(6);
    boat->x = boat->prev_x = 100200;
    boat->z = boat->prev_z = 100000;
    wm_scripts.current = boat;
    wm_board();
    ASSERT_EQ(wm_player_actor(), boat);
    EXPECT_EQ(wm_ride.count, 1);
    EXPECT_EQ(wm_ride.stack[0], 0);
    // On water (kind 3) leaving is not allowed.
    boat->terrain = 3;
    pad_set_held_pressed(WM_PAD_CANCEL, WM_PAD_CANCEL);
    wm_boarding_step(0);
    pad_set_held_pressed(0, 0);
    wm_boarding_step(0);
    EXPECT_EQ(wm_ride.boarding_state, 0);
    // A press held 15 frames is no short press.
    boat->terrain = 0;
    for (int i = 0; i < 15; i++) {
        pad_set_held_pressed(WM_PAD_CANCEL, 0);
        wm_boarding_step(0);
    }
    pad_set_held_pressed(0, 0);
    wm_boarding_step(0);
    EXPECT_EQ(wm_ride.boarding_state, 0);
    // A short one on kind 0 asks to get off; the next frame is the getting-off frame.
    pad_set_held_pressed(WM_PAD_CANCEL, WM_PAD_CANCEL);
    wm_boarding_step(0);
    pad_set_held_pressed(0, 0);
    wm_boarding_step(0);
    EXPECT_EQ(wm_ride.boarding_state, 1);
    EXPECT_FALSE(wm_control_on());
    wm_boarding_step(0);
    EXPECT_EQ(wm_ride.boarding_state, 2);
    // The vehicle stood still in the getting-off frame: getting off fails.
    wm_boarding_step(0);
    EXPECT_EQ(wm_ride.boarding_state, 0);
    EXPECT_EQ(wm_player_actor(), boat);
    EXPECT_TRUE(wm_control_on());
    // Again, with the step off moving the boat: the party's model comes back beside it.
    pad_set_held_pressed(WM_PAD_CANCEL, WM_PAD_CANCEL);
    wm_boarding_step(0);
    pad_set_held_pressed(0, 0);
    wm_boarding_step(0);
    wm_boarding_step(0);
    boat->prev_x = boat->x;
    boat->x += 300;
    wm_boarding_step(0);
    wm_actor *walker = wm_player_actor();
    ASSERT_NE(walker, nullptr);
    EXPECT_NE(walker, boat);
    EXPECT_EQ(walker->model, 0);
    EXPECT_EQ(walker->x, boat->x);
    EXPECT_EQ(wm_ride.count, 0);
    EXPECT_NE(wm_actor_of_model(6), nullptr) << "the boat stays on the map";
    // A ninth push on the ride stack is ignored.
    for (int i = 0; i < 9; i++)
        wm_ride_push(i);
    EXPECT_EQ(wm_ride.count, 8);
}

} // namespace

// Player control and the camera with a scripted pad: the pad's vector, camera modes and
// turning, the control lock's owners, the take-off blend and the zoom limits; then the
// boarding states, the short press and where leaving is allowed.
#include <cstring>
#include <vector>

#include "input/pad.h"
#include "menu/game_state.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_control.h"
#include "wm/draw/wm_draw.h"
#include "wm/draw/wm_sky.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_save.h"
#include "wm/module/wm_vehicle.h"
#include "wm/terrain/wm_pass.h"
#include "wm/wm_random.h"
#include "wm/module/wm_world.h"
#include "wm_fixture.h"
#include "wm_life_fixture.h"

namespace {

struct ControlTest : ::testing::Test {
    wm_actor *p = nullptr;
    void SetUp() override {
        p = wm_fresh_player();
        p->x = p->prev_x = 100000;
        p->z = p->prev_z = 100000;
    }
    // Cases set the second variant: the later ones judge the first.
    void TearDown() override { wm_variant = 0; }
    void frame(uint32_t held) {
        p->prev_x = p->x;
        p->prev_z = p->z;
        p->flags = 0;
        wm_player_control(held);
        wm_camera_ease();
    }
    // A vehicle of the model beside the party, boarded: it is the player.
    wm_actor *boarded(int32_t model) {
        wm_actor *v = wm_actor_create(model);
        v->x = v->prev_x = 100200;
        v->z = v->prev_z = 100000;
        wm_scripts.current = v;
        wm_board();
        EXPECT_EQ(wm_player_actor(), v);
        return v;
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
    // Mode 0 moves in the map's axes and faces the pad's own direction: up is -z (away
    // from the camera at yaw 0), right is +x; no half turn on either.
    const struct {
        uint32_t held;
        int32_t dx, dz, direction;
    } cases[] = {
        {WM_PAD_UP, 0, -60, 2048},
        {WM_PAD_DOWN, 0, 60, 0},
        {WM_PAD_RIGHT, 60, 0, 1024},
        {WM_PAD_LEFT, -60, 0, 4096 - 1024},
        {WM_PAD_UP | WM_PAD_RIGHT, 45, -45, 1536},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.held);
        frame(c.held);
        EXPECT_EQ(p->x - p->prev_x, c.dx);
        EXPECT_EQ(p->z - p->prev_z, c.dz);
        EXPECT_EQ(p->direction, c.direction);
    }
    // With the pad let go the player stands, still facing the last way.
    frame(0);
    EXPECT_EQ(p->x, p->prev_x);
    EXPECT_EQ(p->direction, 1536);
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
    // Walking up in mode 2 goes where the camera looks: at yaw 1024 along +x, facing
    // 2048 - yaw.
    wm_camera.yaw = wm_camera.smoothed_yaw = 1024;
    frame(WM_PAD_UP);
    EXPECT_NEAR(p->x - p->prev_x, 60, 1);
    EXPECT_NEAR(p->z - p->prev_z, 0, 1);
    EXPECT_EQ(p->direction, 1024);
}

// The menu button read through the update's pad reading, frame by frame: what the pad
// holds and newly presses, whether the terrain pass had run to its end and whether a
// message window is open. Frames paced by the wall clock can fit a whole tap into a frame
// whose terrain pass lags: it still opens the menu at the next frame of control.
TEST_F(ControlTest, AMenuTapWhileTheTerrainLagsOpensTheMenuAtTheNextFrameOfControl) {
    struct pad_frame {
        uint32_t held, pressed;
        int terrain_done, message_open;
    };
    const uint32_t M = WM_PAD_MENU;
    struct {
        const char *what;
        std::vector<pad_frame> frames;
        bool opens;
    } cases[] = {
        {"a tap in a lagging frame", {{M, M, 0, 0}, {0, 0, 1, 0}}, true},
        {"a tap over two lagging frames", {{M, M, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}}, true},
        {"held from a lagging frame on", {{M, M, 0, 0}, {M, 0, 1, 0}}, true},
        {"held out of a message window", {{M, M, 1, 1}, {M, 0, 1, 0}}, true},
        {"a tap in a frame of control", {{M, M, 1, 0}}, true},
        {"a tap while a message is open", {{M, M, 1, 1}, {0, 0, 1, 0}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        wm_phase = 1;
        for (const pad_frame &f : c.frames) {
            pad_set_held_pressed(f.held, f.pressed);
            wm_control_update(f.terrain_done, f.message_open);
        }
        pad_set_held_pressed(0, 0);
        EXPECT_EQ(wm_phase, c.opens ? 2 : 1);
        EXPECT_EQ(wm_control_on(), c.opens ? 0 : 1);
    }
    wm_phase = 0;
    wm_lock_control(6);
    wm_unlock_control(6);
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
    wm_actor *boat = boarded(6);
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

// The camera steps of a frame after the player's control: yaw and zoom, the pitch and
// the matrix.
void camera_frame(void) {
    wm_camera_control_step();
    wm_camera_pitch();
    wm_camera_matrix(wm_camera.smoothed_yaw);
}

void load_arctangents(void) {
    const std::vector<uint8_t> atn = wm_atn_build();
    ASSERT_EQ(atn.size(), size_t(WM_ATN_BYTES));
    memcpy(wm_atn_table, atn.data(), atn.size());
}

TEST_F(ControlTest, TheCameraMatrixLooksDownByThePitch) {
    load_arctangents();
    // Mode 0 at rest: pitch 1,500 from 10,000 away; the view angle through the table is
    // half a turn past the camera's elevation, 4,096 - 1,500.
    camera_frame();
    EXPECT_EQ(wm_camera.smoothed_pitch, 1500);
    EXPECT_EQ(wm_view_follow.slope_index, 285);
    EXPECT_NEAR(wm_camera_pitch_angle(), 4096 - 1500, 3);
    const psx_matrix &m = wm_view_follow.matrix;
    EXPECT_EQ(int32_t(m.t[2]), 10000);
    EXPECT_EQ(m.m[0][0], 4096) << "no yaw, no roll: x stays x";
    EXPECT_EQ(m.m[1][1], psx_rcos(wm_camera_pitch_angle()));
    EXPECT_EQ(m.m[2][1], psx_rsin(wm_camera_pitch_angle()));
    // With the shoulder held the turning camera's pitch of 1,800 eases in by quarters,
    // and the yaw turns the matrix.
    const int32_t pitches[] = {1575, 1631, 1673, 1704, 1728, 1746};
    int32_t distance = 10000;
    for (int32_t expected : pitches) {
        frame(WM_PAD_L1);
        camera_frame();
        distance = (7000 + 3 * distance) / 4;
        EXPECT_EQ(wm_camera.smoothed_pitch, expected);
        EXPECT_EQ(wm_camera.smoothed_distance, distance);
        EXPECT_EQ(int32_t(m.t[2]), distance);
        EXPECT_NEAR(wm_camera_pitch_angle(), 4096 - expected, 3);
    }
    wm_camera.smoothed_yaw = 1024;
    wm_camera_matrix(1024);
    EXPECT_EQ(m.m[0][0], 0);
    EXPECT_EQ(m.m[0][2], 4096) << "a quarter turn of yaw takes z into x";
    // A camera looking at a point high above the ground tilts down a little more.
    const int32_t level = wm_view_follow.slope_index;
    wm_view_follow.height = 20000;
    wm_camera_matrix(0);
    EXPECT_GT(wm_view_follow.slope_index, level);
}

// A world point (relative to the looked-at point on the ground) on the 640 x 480 screen
// through the view the camera sets.
struct screen_point {
    float x, y;
};
screen_point on_screen(float x, float y, float z) {
    const wm_view &v = wm_current_view;
    float p[3];
    wm_to_view(x, y, z, p);
    EXPECT_GT(p[2], 0.0f) << "in front of the camera";
    return {v.centre_x + v.distance * p[0] / p[2], v.centre_y - v.distance * p[1] / p[2]};
}

TEST_F(ControlTest, EachCameraModeSeesTheWorldFromItsPitchAndDistance) {
    load_arctangents();
    wm_use_full_screen();
    // Per mode: the looked-at point's screen row (the centre's 120 or 160 layout rows),
    // where a point 1,000 to the side lands (+x to the screen's right, nearer cameras
    // spread it wider), and where the ground 49,152 ahead of the point (at -z) lies: above
    // the screen for the first mode's steep look, on it for the flatter pitch of the others.
    struct {
        int32_t mode;
        float centre_y, side_x;
        float far_low, far_high;
    } cases[] = {
        {0, 240.0f, 320.0f + 800.0f / 10.0f, -500.0f, -1.0f},
        {1, 320.0f, 320.0f + 800.0f / 7.0f, 1.0f, 120.0f},
        {2, 320.0f, 320.0f + 800.0f / 7.0f, 1.0f, 120.0f},
        {3, 320.0f, 320.0f + 800.0f / 4.0f, 1.0f, 160.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        p = wm_fresh_player();
        wm_camera_set_mode(c.mode);
        for (int i = 0; i < 40; i++) {
            camera_frame();
            wm_camera_ease();
        }
        EXPECT_EQ(wm_camera.smoothed_distance, WM_CAMERA_DISTANCE[c.mode]);
        wm_set_projection();
        wm_camera_view(0, 0);
        const screen_point centre = on_screen(0, 0, 0);
        EXPECT_NEAR(centre.x, 320.0f, 0.5f);
        EXPECT_NEAR(centre.y, c.centre_y, 1.0f);
        const screen_point side = on_screen(1000, 0, 0);
        EXPECT_NEAR(side.x, c.side_x, 1.0f);
        EXPECT_NEAR(side.y, c.centre_y, 1.0f);
        const screen_point far = on_screen(0, 0, -49152);
        EXPECT_NEAR(far.x, 320.0f, 0.5f);
        EXPECT_GT(far.y, c.far_low);
        EXPECT_LT(far.y, c.far_high);
        // The horizon line is that row in the layout's units, moved down by 26.
        wm_update_horizon(0);
        EXPECT_EQ(wm_horizon_line(), int32_t(far.y / 2.0f) + 26);
        // A quarter turn of the yaw looks along x instead: the far point there lies
        // where the one ahead did.
        wm_camera_matrix(1024);
        wm_camera_view(0, 0);
        const screen_point turned = on_screen(49152, 0, 0);
        EXPECT_NEAR(turned.y, far.y, 1.0f);
    }
}

TEST_F(ControlTest, TheViewBlockedCorrectionWaitsThenEasesTheCameraUp) {
    wm_phase = 1;
    auto frames = [](int n, int blocked) {
        for (int i = 0; i < n; i++) {
            wm_view_blocked = blocked;
            wm_view_correction();
        }
    };
    // The eased level passes 128 on the sixth blocked frame; standing still, the
    // correction waits until the run of blocked frames is past 14 and the countdown of
    // 15 has run out below 0.
    frames(5, 1);
    EXPECT_EQ(wm_view_follow.blocked, 0);
    frames(1, 1);
    EXPECT_EQ(wm_view_follow.blocked, 1);
    frames(28, 1);
    EXPECT_EQ(wm_view_follow.pitch_correction, 0);
    frames(1, 1);
    EXPECT_EQ(wm_view_follow.pitch_correction, -5);
    frames(100, 1);
    EXPECT_EQ(wm_view_follow.pitch_correction, -350) << "the correction stops at -350";
    // Clear again: standing, the countdown does not run; walking, it does.
    frames(40, 0);
    EXPECT_EQ(wm_view_follow.blocked, 0);
    EXPECT_EQ(wm_view_follow.pitch_correction, -350);
    p->flags |= WM_ACTOR_MOVED;
    frames(16, 0);
    EXPECT_EQ(wm_view_follow.pitch_correction, -345);
    frames(100, 0);
    EXPECT_EQ(wm_view_follow.pitch_correction, 0);
    // The pitch takes it: a blocked view looks down more steeply.
    wm_view_follow.pitch_correction = -300;
    for (int i = 0; i < 40; i++)
        wm_camera_pitch();
    EXPECT_EQ(wm_camera.smoothed_pitch, 1200);
    // Not in variant 2.
    wm_variant = 2;
    frames(100, 1);
    EXPECT_EQ(wm_view_follow.blocked, 0);
}

TEST_F(ControlTest, TheProjectionCentreFollowsTheModeAndShakes) {
    wm_scale = 2;
    const int32_t record = wm_current_record;
    wm_random_seed(7);
    const uint8_t next = [] {
        wm_random_seed(7);
        return wm_random_byte();
    }();
    wm_random_seed(7);
    wm_view_follow.centre_y = 160;
    wm_set_projection();
    EXPECT_NE(wm_current_record, record) << "the frame record swaps first";
    EXPECT_EQ(wm_view_follow.projection_x, 0);
    EXPECT_EQ(wm_view_follow.projection_y, 80);
    EXPECT_EQ(wm_random_byte(), next) << "no shake, no random bytes";
    wm_camera.shake = 1;
    for (int i = 0; i < 50; i++) {
        wm_set_projection();
        EXPECT_GE(wm_view_follow.projection_x, -4);
        EXPECT_LE(wm_view_follow.projection_x, 2);
        EXPECT_GE(wm_view_follow.projection_y, 2 * (160 - 122));
        EXPECT_LE(wm_view_follow.projection_y, 2 * (160 - 119));
    }
    wm_camera.shake = 0;
}

TEST_F(ControlTest, TheBlackoutLocksControlUntilItEnds) {
    wm_fades_reset();
    wm_fades[0].level = 0;
    wm_blackout(1);
    EXPECT_FALSE(wm_control_on());
    EXPECT_EQ(wm_fades[0].speed, 4);
    wm_blackout_step();
    EXPECT_EQ(wm_view_follow.blackout, 1) << "still fading";
    wm_fades[0].level = 255;
    wm_fades[0].speed = 0;
    wm_blackout_step();
    EXPECT_EQ(wm_view_follow.blackout, 2);
    wm_unlock_control(3);
    EXPECT_FALSE(wm_control_on()) << "only the blackout's end lifts its lock";
    wm_blackout(4);
    EXPECT_TRUE(wm_control_on());
    EXPECT_EQ(wm_fades[0].speed, -16);
    EXPECT_EQ(wm_view_follow.blackout, 0);
}

TEST_F(ControlTest, AFlyerKeepsClearOfTheGround) {
    struct {
        int32_t model, variant, mode, ground, y;
        int32_t y_after, x_after;
    } cases[] = {
        {3, 0, 3, 1000, 1100, 1200, 100300}, // the flyer rises to 200 above
        {3, 0, 3, 1000, 1500, 1500, 100300}, // high enough: left alone
        {13, 2, 0, -3500, -3400, -3300, 100300},
        {13, 2, 0, -2000, -1900, -3000, 100300}, // the diver stays below -3,000
        {0, 2, 0, 2500, 2500, 2400, 100000},     // too high a ground: back where it was
        {0, 2, 0, 500, 500, 700, 100300},
        {3, 0, 0, 1000, 1100, 1100, 100300}, // not flying in mode 0
    };
    for (const auto &c : cases) {
        p->model = c.model;
        wm_variant = c.variant;
        wm_camera.mode = c.mode;
        wm_pass.done = 1;
        p->prev_x = 100000;
        p->prev_y = 2400;
        p->x = 100300;
        p->ground_height = c.ground;
        p->y = c.y;
        wm_ground_clearance();
        EXPECT_EQ(p->y, c.y_after) << c.model << " " << c.ground << " " << c.y;
        EXPECT_EQ(p->x, c.x_after) << c.model << " " << c.ground << " " << c.y;
    }
    EXPECT_FALSE(wm_view_follow.above_ground);
}

TEST_F(ControlTest, ACarrierLeftBehindHearsOfItThoughItRefusesRequests) {
    std::vector<uint8_t> file = assemble("script model 4 5\n  return\n");
    wm_scripts_init(file.data(), int32_t(file.size()));
    wm_actor *walker = p;
    wm_actor *carrier = boarded(4);
    ASSERT_EQ(carrier->carried, walker);
    // Asked to get off (which makes model 4 refuse requests), it lands a step further.
    carrier->terrain = 0;
    wm_leave_vehicle_check();
    EXPECT_TRUE(carrier->refuses);
    wm_view_follow.roll = 40;
    wm_ride.boarding_state = 2;
    carrier->prev_x = carrier->x;
    carrier->x += 300;
    wm_boarding_step(0);
    EXPECT_NE(carrier->script.pc, 0) << "its function 5 was requested";
    EXPECT_TRUE(carrier->refuses);
    EXPECT_EQ(wm_view_follow.roll, 0);
    EXPECT_EQ(wm_player_actor(), walker);
    EXPECT_EQ(carrier->carried, nullptr);
}

TEST_F(ControlTest, OffACarrierTheRiderIsCurrentAndThePlayerOnlyOff4And19) {
    for (int32_t model : {41, 4}) {
        SCOPED_TRACE(model);
        SetUp();
        // The party's special code names model 1, which no actor has here.
        uint8_t *party = wm_saved_area() + WM_SAVE_PARTY;
        party[0] = 1;
        party[1] = 2;
        party[2] = 3;
        wm_actor *walker = p;
        wm_actor *carrier = boarded(model);
        ASSERT_EQ(carrier->carried, walker);
        wm_ride.boarding_state = 2;
        carrier->prev_x = carrier->x;
        carrier->x += 300;
        wm_boarding_step(0);
        EXPECT_EQ(wm_scripts.current, walker);
        EXPECT_EQ(walker->animation, 2);
        EXPECT_EQ(wm_player_actor(), model == 4 ? walker : carrier);
    }
}

TEST_F(ControlTest, GettingOffWithThePoolFullKeepsTheRide) {
    wm_actor *boat = boarded(6);
    while (wm_actor_count < WM_ACTORS)
        ASSERT_NE(wm_actor_create(30), nullptr);
    wm_ride.boarding_state = 2;
    boat->prev_x = boat->x;
    boat->x += 300;
    wm_boarding_step(0);
    EXPECT_EQ(wm_player_actor(), boat);
    ASSERT_EQ(wm_ride.count, 1);
    EXPECT_EQ(wm_ride.stack[0], 0);
}

TEST_F(ControlTest, LeavingTheFlyerBringsBackTheOverlayModeOfTheWalk) {
    wm_set_overlay_mode(0);
    wm_actor *flyer = boarded(3);
    // The flyer shows the large map; the walk's mode is not forgotten. Landed, it gets
    // off in the getting-off frame after the turning camera was in use.
    wm_set_overlay_mode(1);
    wm_camera.take_off = 0;
    wm_camera.previous_mode = 2;
    wm_ride.boarding_state = 2;
    flyer->prev_x = flyer->x;
    flyer->x += 300;
    wm_boarding_step(0);
    ASSERT_EQ(wm_player_actor()->model, 0);
    EXPECT_EQ(wm_camera.overlay_mode, 0);
}

} // namespace

// The world map's axes through control and camera: where the pad moves the player and
// where the camera matrix makes it look, per camera mode and variant; the flyer's roll,
// the diver's climb, the menu button, the currents and the relative direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "menu/game_state.h"
#include "wm/draw/wm_draw.h"
#include "wm/module/wm_actor.h"
#include "wm/module/wm_camera.h"
#include "wm/module/wm_control.h"
#include "wm/module/wm_file.h"
#include "wm/module/wm_movers.h"
#include "wm/module/wm_world.h"
#include "wm/terrain/wm_pass.h"
#include "wm_fixture.h"
#include "wm_life_fixture.h"

namespace {

constexpr double TURN = 2.0 * M_PI / 4096.0;

struct AxesTest : ::testing::Test {
    wm_actor *p = nullptr;
    void SetUp() override {
        const std::vector<uint8_t> atn = wm_atn_build();
        ASSERT_EQ(atn.size(), size_t(WM_ATN_BYTES));
        memcpy(wm_atn_table, atn.data(), atn.size());
        p = wm_fresh_player();
        p->x = p->prev_x = 100000;
        p->z = p->prev_z = 100000;
        wm_phase = 1;
        wm_use_full_screen();
        wm_push_x = wm_push_z = 0;
    }
    void TearDown() override {
        wm_variant = 0;
        wm_push_x = wm_push_z = 0;
    }
    void frame(uint32_t held) {
        p->prev_x = p->x;
        p->prev_y = p->y;
        p->prev_z = p->z;
        p->flags = 0;
        wm_player_control(held);
        wm_camera_ease();
    }
    // The camera's matrix and the view drawn from it, looking at the origin.
    void view(int32_t yaw) {
        wm_camera.smoothed_yaw = yaw;
        wm_camera_pitch();
        wm_camera_matrix(yaw);
        wm_camera_view(0, 0);
    }
};

TEST_F(AxesTest, UpWalksWhereTheCameraLooksAndFacesThatWay) {
    // In the turning camera (mode 2) up moves along the camera's forward axis, which the
    // drawn view shares; the player faces 2048 - yaw, heading along (sin d, cos d). At
    // yaw 0 that is -z, the way mode 0's up goes.
    wm_camera_set_mode(2);
    for (int32_t yaw : {0, 1024, 2048, 3072, 512}) {
        SCOPED_TRACE(yaw);
        wm_camera.yaw = wm_camera.smoothed_yaw = yaw;
        frame(WM_PAD_UP);
        const double s = std::sin(yaw * TURN), c = std::cos(yaw * TURN);
        EXPECT_NEAR(p->x - p->prev_x, 60 * s, 1.0);
        EXPECT_NEAR(p->z - p->prev_z, -60 * c, 1.0);
        EXPECT_EQ(p->direction, (2048 - yaw) & 4095);
        const double d = p->direction * TURN;
        EXPECT_NEAR(std::sin(d), s, 1e-6);
        EXPECT_NEAR(std::cos(d), -c, 1e-6);
        view(yaw);
        const wm_view &v = wm_current_view;
        const float flat = std::sqrt(v.forward[0] * v.forward[0] + v.forward[2] * v.forward[2]);
        EXPECT_NEAR(v.forward[0] / flat, s, 2e-3);
        EXPECT_NEAR(v.forward[2] / flat, -c, 2e-3);
        // Right on the screen is the forward axis turned a quarter clockwise from above.
        EXPECT_NEAR(v.right[0], c, 2e-3);
        EXPECT_NEAR(v.right[2], s, 2e-3);
    }
}

TEST_F(AxesTest, TheCameraMatrixIsRollThenViewAngleThenYaw) {
    // Each element against Rz(roll) Rx(atn + 2048) Ry(yaw) worked out in doubles.
    const struct {
        int32_t yaw, roll;
    } cases[] = {{0, 0}, {1024, 0}, {700, 0}, {300, 96}, {3500, -120}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.yaw);
        wm_view_follow.roll = k.roll;
        view(k.yaw);
        const wm_camera_follow &f = wm_view_follow;
        EXPECT_EQ(f.view_angle, (wm_atn(f.slope_index) + 2048) & 4095);
        const double a = f.view_angle * TURN, y = k.yaw * TURN, r = k.roll * TURN;
        const double rz[3][3] = {
            {std::cos(r), -std::sin(r), 0}, {std::sin(r), std::cos(r), 0}, {0, 0, 1}};
        const double rx[3][3] = {
            {1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}};
        const double ry[3][3] = {
            {std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                double e = 0;
                for (int m = 0; m < 3; m++)
                    for (int n = 0; n < 3; n++)
                        e += rz[i][m] * rx[m][n] * ry[n][j];
                EXPECT_NEAR(f.matrix.m[i][j], e * 4096.0, 4.0) << i << j;
            }
        EXPECT_EQ(int32_t(f.matrix.t[2]), int32_t(wm_camera.smoothed_distance));
    }
    // Unrolled at yaw 0 the camera stands at +z looking down at the point: ahead (-z)
    // is deeper, +x lies right of the centre and a point above it higher on the screen.
    wm_view_follow.roll = 0;
    view(0);
    float at[3], ahead[3], side[3], above[3];
    wm_to_view(0, 0, 0, at);
    wm_to_view(0, 0, -3000, ahead);
    wm_to_view(1000, 0, 0, side);
    wm_to_view(0, 1000, 0, above);
    EXPECT_NEAR(at[2], float(wm_camera.smoothed_distance), 10.0f);
    EXPECT_GT(ahead[2], at[2]);
    EXPECT_GT(side[0], 100.0f);
    EXPECT_GT(above[1], 100.0f);
    // Rolled (a left bank is positive), the ground's right side goes down the screen:
    // Rz turns the view's x towards its y, which points down.
    wm_view_follow.roll = 256;
    view(0);
    wm_to_view(1000, 0, 0, side);
    EXPECT_LT(side[1], -10.0f);
}

TEST_F(AxesTest, EachVariantSteersItsOwnWay) {
    // Variant 3 (camera-relative in every mode) faces the pad's direction less the yaw
    // and moves along it.
    wm_variant = 3;
    wm_wander_reset(0);
    wm_camera.yaw = wm_camera.smoothed_yaw = 512;
    frame(WM_PAD_RIGHT);
    EXPECT_EQ(p->direction, (1024 - wm_camera.yaw) & 4095);
    const double d = p->direction * TURN;
    EXPECT_NEAR(p->x - p->prev_x, 60 * std::sin(d), 1.0);
    EXPECT_NEAR(p->z - p->prev_z, 60 * std::cos(d), 1.0);

    // Variant 2's diver climbs and dives by 60 within its depths.
    wm_variant = 2;
    p = wm_fresh_player();
    wm_variant = 2;
    p->model = 13;
    wm_camera_set_mode(2);
    wm_view_follow.above_ground = 1;
    const struct {
        uint32_t held;
        int32_t from, to;
    } dives[] = {
        {WM_PAD_UP, -4000, -4060},   {WM_PAD_UP, -4999, -5059},   {WM_PAD_UP, -5000, -5000},
        {WM_PAD_DOWN, -4000, -3940}, {WM_PAD_DOWN, -3000, -3000}, {0, -4000, -4000},
    };
    for (const auto &c : dives) {
        SCOPED_TRACE(c.from);
        p->y = c.from;
        frame(c.held);
        EXPECT_EQ(p->y, c.to);
    }
    wm_view_follow.above_ground = 0;
    p->y = -4000;
    frame(WM_PAD_UP);
    EXPECT_EQ(p->y, -4000) << "no dive off the ground's clearance";
}

TEST_F(AxesTest, TheFlyerRollsAndTiltsWhileFlyingInputIsHeld) {
    wm_camera_set_mode(3);
    p->model = 3;
    // Flying input with confirm: the bank of 128 eases the roll in by 1/32 a frame, and
    // the tilt follows the roll and the flight pitch.
    frame(WM_PAD_FLY | WM_PAD_LEFT | WM_PAD_CONFIRM);
    EXPECT_EQ(wm_view_follow.roll, (128 + 16) >> 5);
    EXPECT_EQ(wm_player_tilt[0], 4);
    EXPECT_EQ(wm_player_tilt[1], 4 * wm_view_follow.roll);
    EXPECT_EQ(wm_player_tilt[2], -2 * wm_view_follow.roll);
    for (int i = 0; i < 40; i++)
        frame(WM_PAD_FLY | WM_PAD_LEFT | WM_PAD_CONFIRM);
    EXPECT_GT(wm_view_follow.roll, 60);
    // Let go, the roll eases back and a small one snaps to 0.
    for (int i = 0; i < 80; i++)
        frame(WM_PAD_FLY);
    EXPECT_EQ(wm_view_follow.roll, 0);
}

TEST_F(AxesTest, TheMenuButton) {
    const struct {
        int32_t model, kind, phase;
        bool opens;
    } cases[] = {
        {0, 0, 1, true},   {1, 1, 1, true},  {2, 0, 1, true},  {6, 0, 1, true},
        {0, 14, 1, false}, {4, 0, 1, false}, {0, 0, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model * 100 + c.kind);
        p = wm_fresh_player();
        p->model = c.model;
        p->terrain = uint16_t(c.kind);
        wm_fades_reset();
        wm_fades[0].level = 0; // the screen in full view
        wm_phase = c.phase;
        wm_previous_held = 0;
        frame(WM_PAD_MENU);
        EXPECT_EQ(wm_phase, c.opens ? 2 : c.phase);
        EXPECT_EQ(wm_control_on(), !c.opens);
        EXPECT_EQ(wm_fades[0].speed, c.opens ? 16 : 0);
        if (!c.opens) continue;
        // The menu's lock: only the menu lifts it.
        wm_unlock_control(3);
        EXPECT_FALSE(wm_control_on());
        wm_unlock_control(1);
        EXPECT_TRUE(wm_control_on());
        // Held on, it is not pressed again.
        wm_phase = 1;
        frame(WM_PAD_MENU);
        EXPECT_EQ(wm_phase, 1);
    }
    // The flyer asks the system script's function 6 instead.
    std::vector<uint8_t> file;
    wm_load_script(&file, "script system 6\n  reset\n  push 3\n  cmd camera_mode\n  return\n");
    p = wm_fresh_player();
    p->model = 3;
    wm_phase = 1;
    wm_previous_held = 0;
    frame(WM_PAD_MENU);
    EXPECT_EQ(wm_phase, 1);
    EXPECT_TRUE(wm_control_on());
    wm_run_scripts();
    EXPECT_EQ(wm_camera.mode, 3) << "system function 6 ran";
}

TEST_F(AxesTest, TheCurrentsPushOnlyOnTheirKindAndWithControlOff) {
    wm_push_x = 30;
    wm_push_z = -20;
    p->terrain = 14;
    frame(WM_PAD_RIGHT);
    EXPECT_EQ(p->x - p->prev_x, 60 + 30);
    EXPECT_EQ(p->z - p->prev_z, -20);
    p->terrain = 0;
    frame(WM_PAD_RIGHT);
    EXPECT_EQ(p->x - p->prev_x, 60) << "off the currents' kind no push";
    EXPECT_EQ(p->z - p->prev_z, 0);
    // With control off the currents still carry the player, and only on their kind.
    wm_lock_control(3);
    p->prev_x = p->x;
    p->terrain = 14;
    wm_player_drift();
    EXPECT_EQ(p->x - p->prev_x, 30);
    p->prev_x = p->x;
    p->terrain = 0;
    wm_player_drift();
    EXPECT_EQ(p->x, p->prev_x);
}

TEST_F(AxesTest, TheRelativeDirectionKeepsAScriptSetFacing) {
    // A facing given by a script becomes the relative direction (+ yaw - 2048), which the
    // turning camera's control turns back into the same facing while no direction is held.
    wm_camera_set_mode(2);
    std::vector<uint8_t> file;
    wm_load_script(&file, "script system 0\n  reset\n  push 64\n  cmd yaw\n"
                          "  reset\n  push 0\n  cmd actor\n  cmd player\n"
                          "  reset\n  push 32\n  cmd direction\n  return\n");
    wm_run_system(0);
    p = wm_player_actor();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wm_camera.yaw, 1024);
    EXPECT_EQ(wm_camera.smoothed_yaw, 1024);
    EXPECT_EQ(p->direction, 512);
    EXPECT_EQ(wm_camera.relative_direction, (512 + 1024 - 2048) & 4095);
    frame(0);
    EXPECT_EQ(p->direction, 512);
    // The yaw target alone: the smoothed yaw eases to it and the camera looks that way.
    wm_load_script(&file, "script system 0\n  reset\n  push 128\n  cmd yaw_target\n  return\n");
    wm_run_system(0);
    EXPECT_EQ(wm_camera.yaw, 2048);
    EXPECT_EQ(wm_camera.smoothed_yaw, 1024);
    for (int i = 0; i < 200; i++)
        wm_camera_ease();
    EXPECT_NEAR(wm_camera.smoothed_yaw, 2048, 16);
    view(wm_camera.smoothed_yaw);
    EXPECT_GT(wm_current_view.forward[2], 0.3f) << "yaw 2048 looks along +z";
}

} // namespace

// The battle camera: moves through the scripts (straight and eased), the built-in cameras,
// the channel choice, the look-at nudge, and camera files whose tables or ids do not fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/capture.h"
#include "battle/fx/task_pool.h"
#include "battle/scene/actor.h"
#include "battle/scene/camera.h"
#include "battle/scene/scene_draw.h"
#include "battle/scene/stage_draw.h"
#include "graphics/psx.h"
#include "graphics/psxgraph.h"
#include "support/back_ends.h"
#include "battle/rules/gauges.h"
#include "battle/scene/playback.h"
#include "menu/btlmenu/btlmenu.h"
#include "battle/scene/scene_fx_hooks.h"
#include "battle/fx/own/summon.h"
#include "bytes/bytes.h"
#include "camdat_writer.h"

namespace {

// Drives the battle camera from script text to the finished view matrix and checks the numbers at
// each stage. Text is assembled into script bytes, packed into a camera file and loaded; the
// set-up call then picks camera and channel, and each step call moves the eye and focus rows. The
// selection call turns a row or the scene camera into the battle camera, from which the view is
// built. These stages share global state, so the order load, set up, step, select matters, and
// tests start from a reset. The last tests damage files and scripts to see them refused.
std::vector<uint8_t> script(const char *text, int focus) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(camscript_assemble(text, focus, &out, &error)) << error;
    return out;
}

// Gives each test a reset camera with no file loaded. Globals that SetUp does not touch, such as
// camera_option, end_markers, gauge_active_window and cursor_hidden, are put back by the tests
// that change them; a new test that sets others must do the same, or later tests inherit them.
class Camera : public testing::Test {
  protected:
    void SetUp() override {
        reset_task_pools();
        reset_battle_camera();
        camera_file_clear();
        memset(scene_cameras, 0, sizeof scene_cameras);
        effect_busy = 0;
        camera_shake = 0;
        camera_shake_z = 0;
    }
    void load(const camdat_file &file) {
        const std::vector<uint8_t> bytes = write_camdat(file);
        // A failed ASSERT leaves this helper but not the test that called it, so the test body
        // would still run on.
        ASSERT_EQ(camera_file_set(bytes.data(), bytes.size()), 1);
    }
    // Camera 0 whose channel 0 eye runs `eye`.
    void load_eye(const char *eye) {
        camdat_file f;
        f.cameras.resize(1);
        f.cameras[0].eye[0] = script(eye, 0);
        load(f);
        // The set-up has to follow the load, and the counter 0 selects channel 0, the one filled
        // above.
        set_up_action_camera(0, 0);
    }
};

TEST_F(Camera, StraightMoveStepsInSixteenthsAndLandsOnTheLastFrame) {
    load_eye("straight; move 100 0 0 10; hold");
    std::vector<int> xs;
    // One frame more than the move's ten: the eleventh shows that the hold keeps the point at 100
    // once the move's task has gone.
    for (int frame = 0; frame < 11; frame++) {
        step_camera_scripts(0, 0);
        xs.push_back(eye_rows[0].x);
    }
    // (101 x 16) / 10 = 161 sixteenths: 10 units a frame, the fraction dropped each time.
    EXPECT_EQ(xs, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
    EXPECT_EQ(camera_tasks.live, 0);
}

TEST_F(Camera, EasedMoveLeavesAndArrivesSlowly) {
    load_eye("eased; move 1000 0 0 10; hold");
    std::vector<int> xs;
    for (int frame = 0; frame < 10; frame++) {
        step_camera_scripts(0, 0);
        xs.push_back(eye_rows[0].x);
    }
    // The values follow a half cosine: step 1 of 10 is 1000 * (1 - cos 18°) / 2 = 24.5, cut to 24,
    // and step 5 is the middle. The first frame shows step 0, so the tenth would show step 9,
    // about 975, but the last frame is put on the target itself.
    EXPECT_EQ(xs[0], 0);
    EXPECT_EQ(xs[1], 24);
    EXPECT_EQ(xs[5], 500);
    EXPECT_EQ(xs[9], 1000);
    EXPECT_EQ(camera_ease(0, 1000, 10, 1), 24);
    EXPECT_EQ(camera_ease(-200, 200, 0, 0), 200) << "no steps: at the target";
}

TEST_F(Camera, MoveOfNoFramesLandsAtOnce) {
    // The length is the divisor of a straight move's step, so 0 needs its own path: the point
    // jumps to the target and no task stays behind.
    load_eye("straight; move 300 -40 7 0; hold");
    step_camera_scripts(0, 0);
    EXPECT_EQ(eye_rows[0].x, 300);
    EXPECT_EQ(eye_rows[0].y, -40);
    EXPECT_EQ(eye_rows[0].z, 7);
    EXPECT_EQ(camera_tasks.live, 0);
}

TEST_F(Camera, WaitsHoldsAndRestarts) {
    // The count of 2 keeps the script at the wait for two frames, so the second set shows on the
    // third.
    load_eye("set 1 2 3; wait_n 2; wait; set 9 9 9; hold");
    step_camera_scripts(0, 0);
    EXPECT_EQ(eye_rows[0].x, 1);
    step_camera_scripts(0, 0);
    EXPECT_EQ(eye_rows[0].x, 1);
    step_camera_scripts(0, 0);
    EXPECT_EQ(eye_rows[0].x, 9);
    // A restart request starts the script over.
    set_up_action_camera(0, 0);
    step_camera_scripts(0, 0);
    EXPECT_EQ(eye_rows[0].x, 1);
}

TEST_F(Camera, AScriptThatRestartsItselfAtOnceEndsTheFrame) {
    load_eye("set 4 5 6; loop; byte 192");
    // The script has no wait, so the restart itself must end the frame; otherwise this call would
    // not return.
    step_camera_scripts(0, 0);
    EXPECT_EQ(eye_rows[0].x, 4);
}

TEST_F(Camera, AimFollowAndPlaceAtAnActorsJoint) {
    clear_battle_actors();
    battle_actor &a = battle_actors[4];
    a.scale = 4096;
    // Scripts name a joint by its slot in this table: their joint 1 is entry 2 of joint_pos here.
    a.joints[1] = 2;
    a.joint_pos[2][0] = 100.0f;
    a.joint_pos[2][1] = -200.0f;
    a.joint_pos[2][2] = 300.0f;
    for (int k = 0; k < 3; k++)
        actor_draw_states[4].camera_scale[k] = 512; // offsets doubled
    actor_draw_states[4].focus_height = -50;
    acting_actor = 4;
    camdat_file f;
    f.cameras.resize(1);
    f.cameras[0].eye[0] = script("place 4 1 10 20 30", 0);
    f.cameras[0].focus[0] = script("aim_acting 1 0 5 0 1; hold", 1);
    f.cameras[0].eye[1] = script("follow_acting 1 0 0 -7 3; hold", 0);
    load(f);
    set_up_action_camera(0, 0);
    step_camera_scripts(0, 0);
    // Placed at the joint plus twice the script's offset: 100 + 2 * 10, -200 + 2 * 20 and 300 + 2
    // * 30.
    EXPECT_EQ(eye_rows[0].x, 120);
    EXPECT_EQ(eye_rows[0].y, -160);
    EXPECT_EQ(eye_rows[0].z, 360);
    EXPECT_EQ(focus_rows[0].y, -245) << "the focus height joins the offset";
    EXPECT_EQ(eye_rows[1].z, 286);
    // The script is holding by now, so the row can change just through the running follow task:
    // 1000 - 2 * 7 = 986.
    a.joint_pos[2][2] = 1000.0f;
    step_camera_scripts(0, 0);
    EXPECT_EQ(eye_rows[1].z, 986) << "the follow task tracks the joint";
    clear_battle_actors();
}

TEST_F(Camera, HoldCameraLeavesEveryPointWhereItIs) {
    // No camera file is loaded, so the hold camera has to work without one. Each row gets its own
    // x, so a write to a row or a mix-up between rows would show.
    for (int r = 0; r < 4; r++) {
        eye_rows[r] = {int16_t(100 + r), -5, 7, 0, 0, 0, 0, 0};
        focus_rows[r] = {int16_t(-100 - r), 5, -7, 0, 0, 0, 0, 0};
    }
    set_up_action_camera(CAMERA_HOLD, 0);
    for (int frame = 0; frame < 5; frame++)
        step_camera_scripts(CAMERA_HOLD, 0);
    for (int r = 0; r < 3; r++) {
        EXPECT_EQ(eye_rows[r].x, 100 + r);
        EXPECT_EQ(focus_rows[r].x, -100 - r);
    }
}

TEST_F(Camera, GlideStartsAtTheBuiltInPairAndReachesTheSceneCamera) {
    scene_cameras[0] = {{-2000, -1500, 6000}, {0, -500, 0}};
    glide_camera_index = 1;
    set_up_action_camera(CAMERA_GLIDE, 0);
    step_camera_scripts(CAMERA_GLIDE, 0);
    // Stepping moves the rows; this call is what carries the row on into battle_camera.
    select_action_camera(CAMERA_GLIDE, 1);
    // The first frame has already taken one eased step from (5000, -100, 8000).
    EXPECT_EQ(eye_rows[0].x, 5000);
    EXPECT_EQ(battle_camera.eye.z, 8000);
    // Sixty steps in all, counting the one above. The glide lands exactly on the scene camera,
    // unlike the halving return, which stops a unit short.
    for (int frame = 1; frame < 60; frame++)
        step_camera_scripts(CAMERA_GLIDE, 0);
    select_action_camera(CAMERA_GLIDE, 1);
    EXPECT_EQ(battle_camera.eye.x, -2000);
    EXPECT_EQ(battle_camera.eye.z, 6000);
    EXPECT_EQ(battle_camera.focus.y, -500);
}

TEST_F(Camera, ChannelFollowsTheFrameCounterUnlessItIsThree) {
    // The channel is the counter modulo 4: 6 leaves 2, while 7 leaves 3, which is not a channel a
    // script can fill.
    set_up_action_camera(0, 6);
    EXPECT_EQ(camera_variant, 2);
    set_up_action_camera(0, 7);
    EXPECT_EQ(camera_variant, 2) << "a counter of 3 keeps the channel before";
    // Puts the channel back to 0; without this the next check would still see the 2 kept from
    // above.
    reset_battle_camera();
    set_up_action_camera(0, 3);
    EXPECT_EQ(camera_variant, 0) << "the first action of a battle keeps channel 0";
}

TEST_F(Camera, ReturnHalvesTheWayToTheSceneCamera) {
    scene_cameras[0] = {{1000, 0, 0}, {0, 0, 0}};
    battle_camera.eye = {0, 0, 0, 0};
    camera_returning = 1;
    scene_ready = 1;
    select_action_camera(5, 1);
    EXPECT_EQ(battle_camera.eye.x, 500);
    select_action_camera(5, 1);
    EXPECT_EQ(battle_camera.eye.x, 750);
    // Each call adds half of what is left, fraction dropped: 875, 937, 968, 984, 992, 996, 998,
    // 999. Half of the last 1 is 0, so the eye rests at 999, and that step of 0 ends the return.
    for (int i = 0; i < 20; i++)
        select_action_camera(5, 1);
    EXPECT_EQ(battle_camera.eye.x, 999);
    EXPECT_EQ(camera_returning, 0);
}

// A large effect that drives the camera itself keeps the action camera's choice out until
// it is done; the view then takes the shake it writes as its y offset.
TEST_F(Camera, ABusyEffectHoldsTheChoiceAndItsShakeMovesTheView) {
    scene_cameras[0] = {{1000, 0, 0}, {0, 0, 0}};
    battle_camera.eye = {0, 0, 0, 0};
    battle_camera.focus = {0, 0, 4000, 0};
    camera_returning = 1;
    scene_ready = 1;
    effect_busy = 1;
    select_action_camera(5, 1);
    EXPECT_EQ(battle_camera.eye.x, 0);
    // The return was held, not cancelled: the first call after the effect takes the ordinary half
    // step from 0 to 500.
    effect_busy = 0;
    select_action_camera(5, 1);
    EXPECT_EQ(battle_camera.eye.x, 500);

    camera_shake = 0;
    // The view is built from the globals each time, so building with a shake and again without it
    // must give the first matrix back; a shake that added up would fail the last comparison.
    build_battle_view();
    const psx_matrix still = battle_view_frame.local;
    camera_shake = 40;
    build_battle_view();
    const psx_matrix shaken = battle_view_frame.local;
    camera_shake = 0;
    build_battle_view();
    EXPECT_NE(memcmp(still.t, shaken.t, sizeof still.t), 0);
    EXPECT_EQ(memcmp(still.m, shaken.m, sizeof still.m), 0) << "a shake only moves";
    EXPECT_EQ(memcmp(still.t, battle_view_frame.local.t, sizeof still.t), 0);
    // The depth shake moves the view along its offset's z the same way.
    camera_shake_z = 40;
    build_battle_view();
    const psx_matrix deep = battle_view_frame.local;
    camera_shake_z = 0;
    build_battle_view();
    EXPECT_NE(memcmp(still.t, deep.t, sizeof still.t), 0);
    // The two shakes have equal size, so this tells them apart: one wired to the other's axis
    // would give the same translation.
    EXPECT_NE(memcmp(shaken.t, deep.t, sizeof still.t), 0);
    EXPECT_EQ(memcmp(still.t, battle_view_frame.local.t, sizeof still.t), 0);

    // A camera script's projection distance holds from the next battle frame on.
    app_record *app = back_ends::sw_app();
    ASSERT_NE(app, nullptr);
    const int32_t layers = psx_layers_enabled();
    battle_projection_distance = 300;
    begin_battle_scene_frame(layers, app);
    EXPECT_EQ(psx_get_geom_screen(), 300);
    // A second distance shows that each frame start passes the current value on, not just the
    // first one.
    battle_projection_distance = 512;
    begin_battle_scene_frame(layers, app);
    EXPECT_EQ(psx_get_geom_screen(), 512);
    app_set(nullptr);
}

// Once the victory check has run, the victory camera's channel row stays live even with
// the scene at rest, where any other camera glides back to the scene camera; the camera
// option 1 keeps the scene camera.
TEST_F(Camera, AfterTheVictoryCheckTheChannelRowStaysLive) {
    scene_cameras[0] = {{1000, 0, 0}, {0, 0, 0}};
    // The selection reads the row of the current channel, so the test's point goes into row 1 to
    // match.
    camera_variant = 1;
    eye_rows[1] = {};
    eye_rows[1].x = 300;
    scene_ready = 1;
    camera_option = 0;
    // With the marker done, option 0 takes the row's 300 at once and option 1 the scene camera's
    // 1000 at once. Without the marker the view glides, and the first half step from 0 gives 500.
    struct marker_case {
        uint8_t marker, option;
        int16_t eye_x;
    } cases[] = {{END_MARKER_DONE, 0, 300}, {END_MARKER_DONE, 1, 1000}, {0, 0, 500}};
    for (const marker_case &c : cases) {
        SCOPED_TRACE(int(c.marker) * 10 + c.option);
        end_markers[0] = c.marker;
        camera_option = c.option;
        // A selection moves the eye and may end the return, so both are set afresh for each case.
        battle_camera.eye = {0, 0, 0, 0};
        camera_returning = 1;
        select_action_camera(CAMERA_SECOND, 1);
        EXPECT_EQ(battle_camera.eye.x, c.eye_x);
    }
    end_markers[0] = 0;
    camera_option = 0;
}

// While the player picks a target with the pointer shown, an action's channel gives way
// to the scene camera; with the pointer hidden the channel stays.
TEST_F(Camera, TheTargetChoiceTakesTheViewBackToTheSceneCamera) {
    scene_cameras[0] = {{1000, 0, 0}, {0, 0, 0}};
    camera_variant = 0;
    eye_rows[0] = {};
    eye_rows[0].x = 300;
    // With the scene not ready the action's channel leads, which gives the 300s below. The one 500
    // is a half step towards the scene camera.
    scene_ready = 0;
    // The view goes back just for window 0 with the pointer shown; a hidden pointer, no window
    // (-1) or window 3 each leave the channel in charge.
    struct choice_case {
        int32_t window;
        uint8_t hidden;
        int16_t eye_x;
    } cases[] = {{0, 0, 500}, {0, 1, 300}, {-1, 0, 300}, {3, 0, 300}};
    for (const choice_case &c : cases) {
        SCOPED_TRACE(c.window * 10 + c.hidden);
        gauge_active_window = c.window;
        cursor_hidden = c.hidden;
        battle_camera.eye = {0, 0, 0, 0};
        camera_returning = 1;
        select_action_camera(5, 1);
        EXPECT_EQ(battle_camera.eye.x, c.eye_x);
    }
    gauge_active_window = -1;
    cursor_hidden = 0;
}

// The summon's placement of actor 3 raises the glide through the scene's hook: a camera
// that had come to rest moves half-way to the (changed) scene camera each frame.
TEST_F(Camera, TheExtraModelsGlideHalvesTheWayAndEndsOnArrival) {
    install_scene_fx_hooks();
    ASSERT_NE(extra_hooks.glide_camera, nullptr);
    scene_cameras[1] = {{1000, 0, -400}, {0, 200, 0}};
    scene_camera_index = 1;
    scene_ready = 1;
    // With no return running, the selection must leave the eye at 0 although the scene camera is
    // elsewhere; the hook is what starts the movement.
    camera_returning = 0;
    select_action_camera(5, 1);
    EXPECT_EQ(battle_camera.eye.x, 0) << "at rest without the glide";

    extra_hooks.glide_camera();
    std::vector<std::vector<int>> trace;
    for (int frame = 0; frame < 3; frame++) {
        select_action_camera(5, 1);
        trace.push_back({battle_camera.eye.x, battle_camera.eye.z, battle_camera.focus.y});
    }
    EXPECT_EQ(trace, (std::vector<std::vector<int>>{
                         {500, -200, 100}, {750, -300, 150}, {875, -350, 175}}));
    // The limit of 20 makes a glide that does not end fail the check below instead of hanging the
    // test.
    for (int frame = 0; frame < 20 && camera_returning; frame++)
        select_action_camera(5, 1);
    EXPECT_EQ(camera_returning, 0);
    EXPECT_EQ(battle_camera.eye.x, 999); // the last halves round to 0
    // Halves drop towards zero on the negative side too, so -1 left gives 0. A right shift would
    // give -1 and carry the eye on to -400.
    EXPECT_EQ(battle_camera.eye.z, -399);
    EXPECT_EQ(battle_camera.focus.y, 199);
}

// The battle view stands upright whichever way the camera turns about y, and looking straight
// along z (either way) still gives a whole rotation: the world's up is the view's up (no roll),
// the focus lies ahead of the eye at the middle of the view, and a step across the view
// stays level.
TEST_F(Camera, TheBattleViewStaysLevelAndWholeWhereverTheCameraLooks) {
    camera_shake = camera_shake_z = 0;
    // The frame's own turn and shift are cleared so that the matrix comes from the camera alone.
    battle_view_frame.rot_x = battle_view_frame.rot_y = battle_view_frame.rot_z = 0;
    battle_view_frame.tx = 0;
    // Applies the rotation without the translation. Matrix entries hold 4096 for 1.0, so the sums
    // are shifted down by 12; callers that need a position add t themselves.
    const auto turn = [](const psx_matrix &m, int32_t x, int32_t y, int32_t z) {
        psx_vector out;
        out.x = (m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z) >> 12;
        out.y = (m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z) >> 12;
        out.z = (m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z) >> 12;
        return out;
    };
    struct {
        const char *what;
        int32_t angle; // of the eye about the focus, in 4096ths of a turn
        int16_t height;
    } cases[] = {
        {"from -z, above", 0, -1500}, {"an eighth round", 512, -1500},
        {"from +x", 1024, -1500},     {"from +z, above", 2048, -1500},
        {"from -x, low", 3072, -300}, {"along +z, level", 0, 0},
        {"along -z, level", 2048, 0}, {"three eighths round, level", 1536, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        battle_camera.focus = {100, -500, 200, 0};
        // Puts the eye on a circle of radius 5000 about the focus: angle 0 gives z = 200 - 5000 =
        // -4800, and 1024, a quarter turn, gives x = 100 + 5000 = 5100. The results stay within 16
        // bits.
        battle_camera.eye = {int16_t(100 + psx_rsin(c.angle) * 5000 / 4096),
                             int16_t(-500 + c.height),
                             int16_t(200 - psx_rcos(c.angle) * 5000 / 4096), 0};
        build_battle_view();
        const psx_matrix &m = battle_view_frame.local;
        for (int r = 0; r < 3; r++) {
            const double len = double(m.m[r][0]) * m.m[r][0] + double(m.m[r][1]) * m.m[r][1] +
                               double(m.m[r][2]) * m.m[r][2];
            // Compares squared lengths, so the margin of 4096 * 80 allows a row to be about 40 off
            // 4096, roughly one percent. A collapsed row would come out near 0.
            EXPECT_NEAR(len, 4096.0 * 4096.0, 4096.0 * 80) << "row " << r;
        }
        // Up is negative y. A level view may tip this vector towards or away from the viewer,
        // which shortens its y, but must not give it any x.
        const psx_vector up = turn(m, 0, -4096, 0);
        EXPECT_NEAR(up.x, 0, 8) << "rolled";
        EXPECT_LT(up.y, -1000) << "upside down or flat";
        // The focus ahead, in the middle.
        const psx_vector f =
            turn(m, battle_camera.focus.x, battle_camera.focus.y, battle_camera.focus.z);
        EXPECT_NEAR(f.x + m.t[0], 0, 8);
        EXPECT_NEAR(f.y + m.t[1], 0, 8);
        EXPECT_GT(f.z + m.t[2], 4000);
        // A step across the line of sight, on the ground plane, keeps its height on screen.
        const psx_vector across = turn(m, psx_rcos(c.angle), 0, psx_rsin(c.angle));
        EXPECT_GT(std::abs(across.x), 4000);
        EXPECT_NEAR(across.y, 0, 8);
    }
}

TEST_F(Camera, LookAtStraightDownTheUpVectorIsNudgedIntoARotation) {
    // The eye is straight above the target, so the line of sight runs along the up vector. Their
    // cross product is zero, and without a nudge the rows would have no length.
    const psx_svector eye = {0, -1000, 0, 0}, target = {0, 0, 0, 0};
    const psx_vector up = {0, -4096, 0};
    psx_matrix m;
    build_look_at_matrix(&m, &eye, &target, &up);
    for (int r = 0; r < 3; r++) {
        const int64_t len = int64_t(m.m[r][0]) * m.m[r][0] + int64_t(m.m[r][1]) * m.m[r][1] +
                            int64_t(m.m[r][2]) * m.m[r][2];
        EXPECT_NEAR(double(len), 4096.0 * 4096.0, 4096.0 * 40) << "row " << r;
    }
    // The eye sits at the origin of the view.
    EXPECT_NEAR(m.t[0], 0, 2);
    EXPECT_NEAR(m.t[1], 0, 2);
    // The target is the world's origin, so the translation is its place in the view: 1000 ahead.
    EXPECT_NEAR(m.t[2], 1000, 2);
    psx_matrix plain;
    build_look_at_matrix_plain(&plain, &eye, &target, &up);
    // The plain form gives the same depth with the opposite sign, so the two matrices cannot stand
    // in for each other.
    EXPECT_EQ(int32_t(plain.t[2]), -int32_t(m.t[2]));
}

TEST_F(Camera, FilesWhoseTablesOrIdsDoNotFitAreRefusedWithALine) {
    camdat_file f;
    f.cameras.resize(2);
    // Camera 1, channel 2 is the last entry of the eye table, index 1 * 3 + 2 = 5, which the
    // script address case below overwrites.
    f.cameras[1].eye[2] = script("set 7 8 9; hold", 0);
    std::vector<uint8_t> good = write_camdat(f);
    ASSERT_EQ(camera_file_set(good.data(), good.size()), 1);
    size_t size;
    EXPECT_NE(camera_script(1, 2, 0, &size), nullptr);
    EXPECT_EQ(camera_script(-4, 0, 0, &size), nullptr);

    std::string text = capture_debug([&] { EXPECT_EQ(camera_script(2, 0, 0, &size), nullptr); });
    EXPECT_NE(text.find("ERROR: CAMERA 2 IS NOT IN THE CAMERA FILE"), std::string::npos) << text;
    // An id outside the table leaves the rows alone.
    eye_rows[0].x = 55;
    set_up_action_camera(200, 0);
    capture_debug([] { step_camera_scripts(200, 0); });
    EXPECT_EQ(eye_rows[0].x, 55);

    // Each case replaces the 32-bit word at byte `at`. The first four words are table addresses,
    // counted from CAMERA_FILE_BASE, and the eye table follows at byte 16. A bad table refuses the
    // whole file; a bad script address lets it load.
    struct bad_case {
        const char *what;
        size_t at;
        uint32_t value;
        const char *line;
        bool file_refused;
    } cases[] = {
        {"eye table past the end", 0, uint32_t(CAMERA_FILE_BASE + good.size() + 4), "TABLE 0 AT",
         true},
        {"focus table below the file", 4, 0x100u, "TABLE 1 AT", true},
        {"second tables too short", 12, uint32_t(CAMERA_FILE_BASE + good.size() - 4),
         "FEWER THAN 3", true},
        {"script address outside", 16 + 4 * 5, uint32_t(CAMERA_FILE_BASE + 0x7FFF0),
         "LIES OUTSIDE THE CAMERA FILE", false},
    };
    for (const bad_case &c : cases) {
        // Starts from the good bytes each time, so a case carries one fault and its message cannot
        // come from an earlier one.
        std::vector<uint8_t> bad = good;
        put_le32(bad.data() + c.at, c.value);
        int32_t result = -1;
        text = capture_debug([&] {
            result = camera_file_set(bad.data(), bad.size());
            // A wrong script address comes to light when that script is asked for, so the request
            // is made inside the capture to catch its message.
            if (result) {
                EXPECT_EQ(camera_script(1, 2, 0, &size), nullptr);
            }
        });
        EXPECT_EQ(result, c.file_refused ? 0 : 1) << c.what;
        EXPECT_NE(text.find(c.line), std::string::npos) << c.what << ": " << text;
    }
    // Ten bytes cannot hold even the four table addresses, which take 16.
    text = capture_debug([&] { EXPECT_EQ(camera_file_set(good.data(), 10), 0); });
    EXPECT_NE(text.find("NO CAMERA FILE"), std::string::npos);
}

TEST(CameraFile, PackDumpRoundTripAndAssemblerErrors) {
    const char *source = "camera 0\n"
                         "eye 0: set 1000 -2000 3000; to_scene 60; wait_n 60; wait; hold\n"
                         "focus 1: straight; move -5 6 -7 8; byte 3\n"
                         "second\n"
                         "eye 2: aim 4 0 10 -20 30 15; orbit 16 100 0 2 -3 30; loop; byte 192\n";
    camdat_file file;
    std::string error;
    ASSERT_TRUE(camdat_assemble(source, &file, &error)) << error;
    const std::vector<uint8_t> bytes = write_camdat(file);
    camdat_file back;
    ASSERT_TRUE(read_camdat(bytes.data(), bytes.size(), &back, &error)) << error;
    // Compares the bytes after write, read and write again, so anything the reader lost or changed
    // would show, even where the text dump looks the same.
    EXPECT_EQ(write_camdat(back), bytes);
    const std::string dump = camdat_disassemble(back);
    EXPECT_NE(dump.find("eye 0: set 1000 -2000 3000; to_scene 60; wait_n 60; wait; hold"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("focus 1: straight; move -5 6 -7 8; byte 3"), std::string::npos);
    EXPECT_NE(dump.find("eye 2: aim 4 0 10 -20 30 15; orbit 16 100 0 2 -3 30; loop; byte 192"),
              std::string::npos);

    // In turn: an unknown word, a coordinate missing, two numbers above 255, and a letter where a
    // number belongs.
    const char *bad[] = {"nosuch 1", "set 1 2", "wait_n 300", "byte 256", "move a 0 0 1"};
    for (const char *b : bad) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(camscript_assemble(b, 0, &out, &error)) << b;
    }
    // Cameras are numbered from 0 without a gap, and each has channels 0 to 2, so both texts are
    // refused.
    EXPECT_FALSE(camdat_assemble("camera 1\n", &file, &error));
    EXPECT_FALSE(camdat_assemble("camera 0\neye 3: hold\n", &file, &error));
}

} // namespace

// The field camera: limits and the limit line, the scripted scrolls of every mode, the
// follow with its height tween, the shakes and the offsets handed to the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "field/field_file.h"
#include "field/field_module.h"
#include "field/field_parts.h"
#include "map_info_writer.h"

namespace {

// Actor positions are fixed point with 12 fraction bits, so one whole unit is 4096. The same
// number is 1.0 in the rotation part of a psx_matrix.
constexpr int32_t UNIT = 4096;

// A camera that looks straight down its z axis one unit away, so that a world point
// (x, y, 0) lands on the screen at (x, y) (the field's projection distance is 1 while no
// display is set up).
class Camera : public ::testing::Test {
  protected:
    // field_kept.camera points into this buffer, so it must not be resized during a test. TearDown
    // clears the pointer before the buffer goes away.
    std::vector<uint8_t> section;

    void SetUp() override {
        camera_spec spec;
        spec.translation[2] = 1;
        // The picture centre is deliberately not zero, so that a test can tell whether it went
        // into a result: the scripted camera uses it and the follow does not.
        spec.offset_x = 6;
        spec.offset_y = -4;
        section = camera_build(spec);
        field_kept.camera = section.data();
        psx_matrix m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
        m.t[2] = 1;
        field_camera_matrix = m;
        field_display = field_display_values{};
        field_request = field_request_record{};
        for (field_actor_state &a : field_actors)
            a = field_actor_state{};
        map_info_clear(&field_map_info);
        // These limits are wide enough to leave the positions of most tests alone; a test about
        // clamping sets its own.
        limits(-2000, -2000, 2000, 2000);
        field_camera = field_camera_state{};
        // This comes after the records it may depend on are cleared and the limits are set, so no
        // test starts from the camera of the one before.
        field_camera_fresh_start();
        current_map_id = 0;
    }
    void TearDown() override { field_kept.camera = nullptr; }

    void limits(int16_t left, int16_t top, int16_t right, int16_t bottom) {
        field_map_info.limit_left = left;
        field_map_info.limit_top = top;
        field_map_info.limit_right = right;
        field_map_info.limit_bottom = bottom;
    }
    // Takes whole units and stores them scaled, so that a test can compare them directly with
    // screen positions.
    void place(int actor, int32_t x, int32_t y) {
        field_actors[actor].x = x * UNIT;
        field_actors[actor].y = y * UNIT;
    }
    void command(uint8_t mode, uint16_t frames = 0, int16_t x = 0, int16_t y = 0) {
        field_request.scroll_mode = mode;
        field_request.scroll_frames = frames;
        field_request.scroll_target_x = x;
        field_request.scroll_target_y = y;
        // State 0 marks a request that has not been taken yet. Without it start_scroll_request
        // would leave the new command alone.
        field_request.scroll_state = 0;
    }
    // Runs one frame in order: a new scroll is taken before it is advanced, and the shakes are
    // advanced before update_camera adds their values to the offsets.
    void camera_frame() {
        start_scroll_request();
        run_scroll();
        update_shake(&field_request.shake[0]);
        update_shake(&field_request.shake[1]);
        update_camera();
    }
};

// The point keeps 160 from the left and right limits, 128 from the top and 112 from the bottom, so
// a limit of 1000 allows at most 840 and 888. In a 100 by 100 area the upper bound for x is -60,
// below the lower bound of 160, and the lower bound wins.
TEST(CameraLimits, ClampKeepsThePointInsideAndLowerBoundsWin) {
    map_info info;
    map_info_clear(&info);
    struct row {
        int16_t left, top, right, bottom;
        int32_t x, y, want_x, want_y;
    } rows[] = {
        {0, 0, 1000, 1000, 500, 500, 500, 500},   // inside
        {0, 0, 1000, 1000, -50, -50, 160, 128},   // past the top-left
        {0, 0, 1000, 1000, 2000, 2000, 840, 888}, // past the bottom-right
        {0, 0, 320, 224, 999, -999, 160, 128},    // area too small: lower bounds
        {0, 0, 100, 100, 50, 50, 160, 128},
    };
    for (const row &r : rows) {
        info.limit_left = r.left, info.limit_top = r.top;
        info.limit_right = r.right, info.limit_bottom = r.bottom;
        int32_t x = r.x, y = r.y;
        clamp_to_limits(&info, &x, &y);
        EXPECT_EQ(x, r.want_x) << r.x << "," << r.y;
        EXPECT_EQ(y, r.want_y) << r.x << "," << r.y;
    }
}

TEST(CameraLimits, LimitLineProjectsOntoTheDiagonalOfItsMode) {
    map_info info;
    map_info_clear(&info);
    info.limit_right = 960;
    info.limit_bottom = 480;
    int32_t x = 480, y = 0;
    clamp_to_limit_line(&info, &x, &y); // mode 0: untouched
    EXPECT_EQ(x, 480);
    EXPECT_EQ(y, 0);

    info.limit_line_mode = 1; // (160, 120) to (800, 360)
    clamp_to_limit_line(&info, &x, &y);
    // The line runs by (640, 240), and (480, 0) lies (320, -120) from its start. The projection is
    // 176000 / 467200, about 0.377 of the way, which gives (401, 210) in whole numbers.
    EXPECT_EQ(x, 401);
    EXPECT_EQ(y, 210);

    info.limit_line_mode = 2; // (160, 360) to (800, 120)
    x = 160, y = 360;
    clamp_to_limit_line(&info, &x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 360);
    x = 800, y = 120;
    clamp_to_limit_line(&info, &x, &y);
    // The start of the line comes back exactly; at the far end a difference of up to 3 is
    // accepted.
    EXPECT_NEAR(x, 800, 3);
    EXPECT_NEAR(y, 120, 3);

    // An allowed area too small for a line leaves its one point.
    info.limit_right = 320;
    // With 320 by 240 both ends fall on (160, 120). The line has no length, and the projection
    // must not divide by it.
    info.limit_bottom = 240;
    x = 999, y = -999;
    clamp_to_limit_line(&info, &x, &y);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 120);
}

TEST_F(Camera, FollowStaysAtTheCentreOfANarrowMap) {
    // A width of 320 leaves x = 160 as the only allowed value, while y = 300 is free to follow.
    // The camera holds the negated point, hence -160 and -300.
    limits(0, 0, 320, 2000);
    for (int32_t x : {-500, 0, 160, 900}) {
        place(0, x, 300);
        camera_frame();
        EXPECT_EQ(field_camera.camera_x, -160) << x;
        EXPECT_EQ(field_camera.camera_y, -300);
    }
}

TEST_F(Camera, FollowOffsetsComeFromTheProjectedPlayerAndTheShake) {
    place(0, 50, 70);
    // update_camera is called alone here, since camera_frame would first advance the shakes and
    // replace these values.
    field_request.shake[0].value = 3;
    field_request.shake[1].value = -2;
    update_camera();
    const field_camera_state &c = field_camera;
    EXPECT_EQ(c.camera_x, -50);
    EXPECT_EQ(c.camera_y, -70);
    // The screen offsets come to -47 and -64, the background offsets to 207 and 184. Player and
    // shake enter the two with opposite signs, so each pair adds up to the same 160 or 120
    // wherever the camera stands, and actors and background stay together.
    EXPECT_EQ(c.screen_offset_x, 160 + 3 - 50 - 160);
    EXPECT_EQ(c.screen_offset_y, 120 - 2 - 70 - 112);
    EXPECT_EQ(c.bg_offset_x, 50 - 160 + 320 - 3);
    EXPECT_EQ(c.bg_offset_y, 70 - 120 + 2 + 232);
}

TEST_F(Camera, ProjectionIsOffsetByTheViewportOriginNotTheViewportRectangle) {
    // The origins of the three layouts (0, 0), (160, 120) and (0, 0); their rectangles
    // start 16, 128 and 8 rows down, which must not move the projected point.
    const struct { int32_t resolution, x, y; } layouts[] = {{2, 0, 0}, {1, 160, 120}, {0, 0, 0}};
    const int16_t point[3] = {25, -30, 0};
    for (const auto &l : layouts) {
        set_field_display_mode(0, l.resolution);
        int32_t sx = 0, sy = 0;
        project_point(point, &sx, &sy);
        // In the middle layout the point (25, -30) lands on (185, 90); in the others it stays
        // where it is.
        EXPECT_EQ(sx, 25 + l.x) << l.resolution;
        EXPECT_EQ(sy, -30 + l.y) << l.resolution;
        // The follow takes the origin off again: the camera is the same in every layout.
        place(0, 50, 70);
        update_camera();
        EXPECT_EQ(field_camera.camera_x, -50) << l.resolution;
        EXPECT_EQ(field_camera.camera_y, -70) << l.resolution;
    }
}

TEST_F(Camera, ScriptedCameraUsesTheSectionsPictureCentre) {
    command(4, 0, 30, -40);
    camera_frame();
    const field_camera_state &c = field_camera;
    ASSERT_EQ(c.scripted, 1);
    // The picture centre shifts only the screen offsets, which come to 24 and -36: its x is
    // subtracted and its y added. The background offsets, 130 and 152, leave it out.
    EXPECT_EQ(c.screen_offset_x, 160 + 30 - 6 - 160);
    EXPECT_EQ(c.screen_offset_y, -4 + 120 - 40 - 112);
    EXPECT_EQ(c.bg_offset_x, 320 - 160 - 30);
    EXPECT_EQ(c.bg_offset_y, 232 - 120 + 40);
}

TEST_F(Camera, PlainsWrapAndScrollWithTheirSpeeds) {
    map_info &info = field_map_info;
    // Plain positions count sixteenths, so a size of 100 wraps at 1600: 1590 + 20 = 1610 becomes
    // 10.
    info.plain_size[0] = 100; // lower plain 100 wide: positions wrap at 1600
    info.plain_pos[0] = 1590;
    info.plain_factor[0] = 128; // half the camera's motion
    field_request.plain_scroll_speed[0] = 20;
    field_request.plain_scroll_speed[3] = 5; // the upper plain has no size: no wrap
    place(0, 64, 0);
    update_camera();
    EXPECT_EQ(info.plain_pos[0], 10);
    EXPECT_EQ(info.plain_pos[3], 5);
    // This is 32 + 0: half of the 64 that the camera moved, plus the plain's own position in whole
    // units, where 10 sixteenths round down to 0.
    EXPECT_EQ(field_camera.layer_offset_x[0], (64 * 128 >> 8) + (10 >> 4));
    EXPECT_EQ(field_camera.layer_draw_x[0], field_camera.layer_offset_x[0] - 160 + 320);
}

TEST_F(Camera, HeightTweenOfNoFramesFinishesAtOnce) {
    field_request.camera_tween_kind = 1;
    // A tween of no frames has to go straight to its target without dividing by the frame count.
    // Kind 3 marks it as finished.
    field_request.camera_tween_frames = 0;
    field_request.camera_tween_start = 10;
    field_request.camera_tween_target = -30;
    update_camera();
    EXPECT_EQ(field_request.camera_height_offset, -30);
    EXPECT_EQ(field_request.camera_tween_kind, 3);

    // The start and target of the first tween still apply. Kind 2 must also end exactly on the
    // target and mark itself finished.
    field_request.camera_tween_kind = 2;
    field_request.camera_tween_frames = 4;
    field_request.camera_tween_step = 0;
    for (int i = 0; i < 5; i++)
        update_camera();
    EXPECT_EQ(field_request.camera_height_offset, -30);
    EXPECT_EQ(field_request.camera_tween_kind, 3);
}

TEST_F(Camera, ScrollModesZeroAndFourArriveAtOnce) {
    command(4, 0, 100, 200);
    start_scroll_request();
    EXPECT_EQ(field_request.scroll_state, 2);
    // Mode 4 takes the target as the camera position without negating it, unlike a followed actor.
    EXPECT_EQ(field_camera.camera_x, 100);
    EXPECT_EQ(field_camera.camera_y, 200);
    EXPECT_EQ(field_camera.scripted, 1);

    command(0);
    // Mode 0 hands the camera back to the follow: scripted drops to 0 and the camera returns to
    // the player, who stands at 0.
    start_scroll_request();
    EXPECT_EQ(field_request.scroll_state, 2);
    EXPECT_EQ(field_camera.camera_x, 0);
    EXPECT_EQ(field_camera.scripted, 0);

    // An unknown mode is left alone; a running scroll is not taken again.
    command(9);
    start_scroll_request();
    EXPECT_EQ(field_request.scroll_state, 0);
    field_request.scroll_state = 1;
    field_request.scroll_mode = 4;
    start_scroll_request();
    EXPECT_EQ(field_camera.camera_x, 0);
}

TEST_F(Camera, ModeOneKeepsFollowingTheNamedActor) {
    place(2, 300, -100);
    field_request.followed_actor = 2;
    command(1);
    start_scroll_request();
    for (int i = 0; i < 3; i++)
        run_scroll();
    // Mode 1 has no end of its own. It stays in state 1 and reads the actor's position on every
    // run, so the move to 310 shows up at once.
    EXPECT_EQ(field_request.scroll_state, 1);
    EXPECT_EQ(field_camera.camera_x, -300);
    EXPECT_EQ(field_camera.camera_y, 100);
    place(2, 310, -100);
    run_scroll();
    EXPECT_EQ(field_camera.camera_x, -310);
}

TEST_F(Camera, TimedScrollsEndOnTheirTargetAtTheLastStep) {
    struct row {
        uint8_t mode;
        int32_t end_x, end_y;
    } rows[] = {
        {2, -400, -80}, // toward the followed actor
        {3, -400, -80},
        {5, 250, -60}, // toward the target point
        {6, 250, -60},
    };
    for (const row &r : rows) {
        // Each row starts from 0, or it would begin at the end of the one before.
        field_camera.camera_x = 0;
        field_camera.camera_y = 0;
        place(1, 400, 80);
        field_request.followed_actor = 1;
        command(r.mode, 10, 250, -60);
        start_scroll_request();
        std::vector<int32_t> xs;
        for (int i = 0; i < 10; i++) {
            run_scroll();
            xs.push_back(field_camera.camera_x);
        }
        EXPECT_EQ(field_request.scroll_state, 1) << int(r.mode);
        // The first run draws step 0 and does not move yet, so a scroll of 10 frames needs 11
        // runs: ten for steps 0 to 9 and one more to arrive.
        EXPECT_EQ(xs.front(), 0);
        // Modes 2 and 3 head for -400 and modes 5 and 6 for 250, so the positions may fall or
        // rise, but they must not turn back.
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()) || std::is_sorted(xs.rbegin(), xs.rend()));
        EXPECT_NEAR(xs[5], r.end_x / 2, 1) << int(r.mode); // both halfway at step 5
        run_scroll();
        EXPECT_EQ(field_request.scroll_state, 2) << int(r.mode);
        EXPECT_EQ(field_camera.camera_x, r.end_x) << int(r.mode);
        EXPECT_EQ(field_camera.camera_y, r.end_y) << int(r.mode);
    }
}

TEST_F(Camera, ScrollOfNoFramesArrivesWithoutMoving) {
    field_camera.camera_x = 12;
    command(5, 0, 500, 500);
    start_scroll_request();
    run_scroll();
    EXPECT_EQ(field_request.scroll_state, 2);
    // The camera keeps its 12 and does not jump to 500, yet the scroll still counts as arrived.
    EXPECT_EQ(field_camera.camera_x, 12);
}

// The value of a shake over a number of frames.
std::vector<int> shake_values(field_shake_axis &s, int frames) {
    std::vector<int> values;
    for (int i = 0; i < frames; i++) {
        // The value is read after the update, so the first entry is the shake after one frame.
        update_shake(&s);
        values.push_back(s.value);
    }
    return values;
}

TEST(Shake, SwingsBothWaysAndSettlesAtZeroWhenTurnedOff) {
    field_shake_axis s{};
    s.on = 1;
    s.amplitude = 100;
    s.speed = 4;
    std::vector<int> on = shake_values(s, 60);
    EXPECT_GT(*std::max_element(on.begin(), on.end()), 0);
    EXPECT_LT(*std::min_element(on.begin(), on.end()), 0);
    // The first swing starts at 0 and reaches its end at the fourth frame of easing.
    EXPECT_EQ(on[0], 0);
    // Starting over gives a fresh first swing, whose end can be read before a later swing replaces
    // it.
    s = field_shake_axis{};
    s.on = 1;
    s.amplitude = 100;
    s.speed = 4;
    update_shake(&s);
    int16_t end = s.swing_end;
    // The first update sets up the swing and still shows 0; speed 4 then takes four more frames to
    // reach its end.
    for (int i = 0; i < 4; i++)
        update_shake(&s);
    EXPECT_EQ(s.value, int8_t(end));

    s.on = 0;
    std::vector<int> off = shake_values(s, 20);
    EXPECT_EQ(off.back(), 0);
    EXPECT_EQ(s.state, 0);
    // Turning the shake off brings it back to 0 within these 20 frames, and it has to stay there.
    EXPECT_TRUE(std::all_of(off.end() - 5, off.end(), [](int v) { return v == 0; }));
}

TEST(Shake, SpeedZeroNeverStopsTheFrame) {
    field_shake_axis s{};
    s.on = 1;
    s.amplitude = 200;
    // With speed 0 a swing has no frames to spread over, so the easing must not divide by the
    // speed.
    shake_values(s, 10);
    s.on = 0;
    std::vector<int> off = shake_values(s, 4);
    EXPECT_EQ(off.back(), 0);
    // A swing shortened while it runs still comes to rest.
    s = field_shake_axis{};
    // The counter is already past the speed, so a test for equality alone would never see the end
    // of this swing. One update has to bring the 5 to 0.
    s.counter = 9;
    s.speed = 3;
    s.value = 5;
    update_shake(&s);
    EXPECT_EQ(s.value, 0);
}

TEST(CameraMatrices, AxisMatrixSwapsHeightAndDepth) {
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    m.t[0] = 5;
    field_camera_matrix = m;
    build_camera_matrices();
    const float_matrix &axis = field_camera.axis_matrix;
    // With an unrotated camera these entries form a quarter turn about the x axis. The opposite
    // signs make it a turn and not a mirror image.
    EXPECT_EQ(axis.m[1][2], 1.0f);
    EXPECT_EQ(axis.m[2][1], -1.0f);
    EXPECT_EQ(axis.m[1][1], 0.0f);
    EXPECT_EQ(axis.m[0][0], 1.0f);
    EXPECT_EQ(field_camera.view_matrix.m[0][0], 1.0f);
}

} // namespace

// The stage's moving frames by kind, the stage-drawing switch, screen points behind the
// eye and the pans taken from them.
#include <gtest/gtest.h>

#include <vector>

#include "battle/rules/battle_start.h"
#include "battle/rules/logic.h"
#include "battle/scene/battle_sound.h"
#include "battle/scene/stage_draw.h"
#include "graphics/dx_mat.h"
#include "graphics/psxgraph.h"

namespace {

// Part numbers in the order draw_stage hands them out. SetUp empties the list, and a test that
// draws in two phases clears it again in between.
std::vector<int32_t> g_parts;
void record_part(int32_t part, uint32_t) {
    g_parts.push_back(part);
}

// The part routine, the switches and the hide flags are globals that outlive a test, so SetUp puts
// each back to a drawing state and TearDown unhooks the recorder.
class Stage : public testing::Test {
  protected:
    void SetUp() override {
        g_parts.clear();
        set_stage_part_routine(record_part);
        psx_set_layers_enabled(1);
        stage_draw_switch = 1;
        stage_hide_flags = 0;
    }
    void TearDown() override { set_stage_part_routine(nullptr); }
};

TEST_F(Stage, ScrollingSegmentsWrapAtTheirDepthInSixteenBits) {
    set_up_battle_view_frames(0);
    EXPECT_EQ(scene_frames[2].tz, 30000);
    EXPECT_EQ(scene_frames[9].tz, 25536) << "-40000 held in 16 bits";
    // Ten frames of 1000 take frame 2 from 30000 to 40000, which a signed 16-bit word holds as
    // -25536; hence the unsigned read below.
    const stage_shape stage = {0, 11, 0};
    for (int frame = 0; frame < 10; frame++)
        draw_stage(&stage, 0);
    EXPECT_EQ(uint16_t(scene_frames[2].tz), 40000);
    draw_stage(&stage, 0);
    // Drawn at 40000, set back to 30000 and advanced in the same frame.
    EXPECT_EQ(scene_frames[2].tz, 31000);
    EXPECT_EQ(scene_frames[5].tz, 1000);
    // Frame 0 rocks: -40 every fourth frame, a further -80 every 32nd.
    EXPECT_EQ(g_parts.size(), 11u * (5 + 3 + 8 * 3));
    // Eleven draws of 32 parts each were made; these eleven entries are the start of the first
    // draw and pin its order.
    const std::vector<int32_t> first(g_parts.begin(), g_parts.begin() + 11);
    EXPECT_EQ(first, (std::vector<int32_t>{1, 5, 6, 7, 11, 4, 3, 2, 8, 9, 10}));
}

TEST_F(Stage, RockingAndBobCounters) {
    set_up_battle_view_frames(0);
    const stage_shape rocking = {0, 11, 0};
    std::vector<int> ty;
    for (int frame = 0; frame < 5; frame++) {
        draw_stage(&rocking, 0);
        ty.push_back(scene_frames[0].ty);
    }
    // Counter 0 starts at 0 and counts 3, 2, 1, 0; counter 1 starts at 16.
    EXPECT_EQ(ty, (std::vector<int>{-40, 0, 0, 0, -40}));

    set_up_battle_view_frames(2);
    const stage_shape vertical = {2, 10, 0};
    draw_stage(&vertical, 0);
    EXPECT_EQ(scene_frames[0].ty, -25) << "bob counter 0 starts low";
    EXPECT_EQ(scene_frames[1].ty, 25) << "bob counter 1 starts above 15";
    // One frame moves both by -100: frame 2 from 0, frame 4 from 12500.
    EXPECT_EQ(scene_frames[2].ty, -100);
    EXPECT_EQ(scene_frames[4].ty, 12400);
}

TEST_F(Stage, PausedFramesStayButAreDrawnAndTheSwitchStopsOnlyTheParts) {
    set_up_battle_view_frames(2);
    const stage_shape vertical = {2, 10, 0};
    // The second argument 1 pauses the movement: frames 2 and 4 keep their set-up values while the
    // 15 parts are still drawn.
    draw_stage(&vertical, 1);
    EXPECT_EQ(scene_frames[2].ty, 0);
    EXPECT_EQ(scene_frames[4].ty, 12500);
    EXPECT_EQ(g_parts.size(), 15u);

    g_parts.clear();
    set_up_battle_view_frames(3);
    stage_draw_switch = 0;
    const stage_shape spinning = {3, 7, 0};
    // With the switch off no part is drawn, yet two draws still turn the frames, by 1 and 4 units
    // of rot_y a draw.
    draw_stage(&spinning, 0);
    draw_stage(&spinning, 0);
    EXPECT_TRUE(g_parts.empty());
    EXPECT_EQ(scene_frames[1].rot_y, 2);
    EXPECT_EQ(scene_frames[3].rot_y, 8);

    stage_draw_switch = 1;
    stage_hide_flags = 4;
    const stage_shape plain = {1, 9, 7};
    draw_stage(&plain, 0);
    EXPECT_EQ(g_parts, (std::vector<int32_t>{1, 5, 6, 7, 8, 9}));
}

TEST(ScreenPoint, BehindTheEyeIsMinusOne) {
    // A screen matrix whose w is the point's z: points with z <= 0 lie behind the eye.
    float_matrix screen;
    mat_identity(&screen);
    // Points are row vectors here, so w becomes z and the divide gives 200 / 2 = 100 and 100 / 2 =
    // 50.
    screen.m[2][3] = 1.0f;
    screen.m[3][3] = 0.0f;
    int16_t p[2];
    const float_vector3 ahead = {200.0f, 100.0f, 2.0f}, behind = {200.0f, 100.0f, -2.0f},
                        at_eye = {1.0f, 1.0f, 0.0f};
    EXPECT_EQ(screen_point_of(&screen, &ahead, p), 1);
    EXPECT_EQ(p[0], 100);
    EXPECT_EQ(p[1], 50);
    EXPECT_EQ(screen_point_of(&screen, &behind, p), 0);
    EXPECT_EQ(p[0], -1);
    EXPECT_EQ(p[1], -1);
    EXPECT_EQ(screen_point_of(&screen, &at_eye, p), 0);
    EXPECT_EQ(p[0], -1);
    // Just in front of the eye a point lands far past what a screen word holds.
    const float_vector3 close = {3.0e6f, -2.0e6f, 0.5f};
    // The divide gives 6000000 and -4000000, which are held at the ends of int16_t instead of
    // wrapping.
    EXPECT_EQ(screen_point_of(&screen, &close, p), 1);
    EXPECT_EQ(p[0], 32767);
    EXPECT_EQ(p[1], -32768);
}

TEST(BattleSound, PanSpreadsOverTheViewWidthAndIsClamped) {
    // The expected pan is x * 128 / width, cut to a whole number and held in 0 to 127: 400 * 128 /
    // 640 = 80, and 639 gives 127.8, so 127.
    struct pan_case {
        int width, x, pan;
    } cases[] = {
        {640, 0, 0},  {640, 320, 64},   {640, 400, 80}, {640, 639, 127},
        {640, -1, 0}, {640, 5000, 127}, {320, 160, 64}, {320, 318, 127},
    };
    for (const pan_case &c : cases) {
        scene_view_width = c.width;
        EXPECT_EQ(screen_pan(c.x), c.pan) << c.width << " " << c.x;
    }
    scene_view_width = 640;
}

} // namespace

// Status colour and speed choices, the spin, the pulse, the size ramps and the overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/own/status.h"
#include "battle/fx/task_pool.h"
#include "graphics/directx.h"
#include "graphics/dx_mat.h"
#include "host/host_matrix.h"

namespace {

// Checks how an actor's status bits turn into colour, animation speed, spin, size and the marks
// drawn over it. Tests set the bits in fx_actors and call update_actor_status, which changes the
// actor's fields and may start a size ramp that harness frames then carry out. The overlay tests
// call draw_actor_status instead and read back the lines it left in the harness, through
// drawn_quads for packets or directly for the turn marker. Those lines gather until cleared, so a
// test that expects nothing clears them first.
class Status : public testing::Test {
  protected:
    void SetUp() override { fx_harness::begin(); }
    void TearDown() override { fx_harness::end(); }
};

TEST_F(Status, ColourRowsInTheirTestOrder) {
    struct colour_case {
        uint32_t bits;
        int row;
    };
    // The rows with two bits fix which one wins: 0x2000 beats 0x8, giving row 10 instead of 1, and
    // 0x8000 beats 0x400000, giving 9 instead of 7.
    const colour_case cases[] = {{0, 0},
                                 {0x8, 1},
                                 {0x8 | 0x2000, 10},
                                 {0x4000 | 0x8, 5},
                                 {0x400000, 7},
                                 {0x8000 | 0x400000, 9},
                                 {0x4000000, 8},
                                 {0x1000000 | 0x800000, 3}};
    for (const colour_case &c : cases)
        EXPECT_EQ(status_colour_row_of(c.bits), c.row) << std::hex << c.bits;

    fx_actor &a = fx_actors[5];
    a.status_bits = 0x8 | 0x2000;
    // The update takes up the new status on this flag and clears it, as checked below.
    a.script_flags = ACTOR_STATUS_CHANGED;
    update_actor_status(5);
    EXPECT_EQ(a.colour[0], 143);
    EXPECT_EQ(a.state_flags & ACTOR_STATUS_COLOUR, ACTOR_STATUS_COLOUR);
    EXPECT_EQ(a.script_flags & ACTOR_STATUS_CHANGED, 0u);
    // The phase runs down from 0, wrapping to 31: one rising step, then 16 falling ones,
    // then rising again.
    for (int i = 0; i < 16; i++)
        update_actor_status(5);
    // The first update gave 2176, and sixteen falls of 128 bring it to 128; the next update rises
    // to 256.
    EXPECT_EQ(a.pulse, 2048 + 128 - 16 * 128);
    update_actor_status(5);
    EXPECT_EQ(a.pulse, 2048 + 128 - 15 * 128);
}

TEST_F(Status, SpeedSpinAndBack) {
    struct speed_case {
        uint32_t bits;
        int speed;
    };
    const speed_case cases[] = {{0, 0},         {0x100, 1},        {0x200, 2}, {0x100 | 0x400, 3},
                                {0x2000000, 3}, {0x4000 | 0x40, 3}};
    for (const speed_case &c : cases) {
        fx_actor &a = fx_actors[4];
        // A fresh actor for each case keeps speed and facing from carrying over.
        a = fx_actor{};
        a.status_bits = c.bits;
        update_actor_status(4);
        EXPECT_EQ(a.anim_speed, c.speed) << std::hex << c.bits;
        // Stopped (0x4000): no spin either.
        EXPECT_EQ(a.facing, (c.bits & 0x40) && !(c.bits & 0x4000) ? 256 : 0);
    }
    fx_actor &b = fx_actors[6];
    b.status_bits = 0x40;
    b.script_id = 2; // not its idle script: no spin
    update_actor_status(6);
    EXPECT_EQ(b.facing, 0);
    b.status_bits = 0x400000;
    // Back on its idle script, the actor turns from 0 to 2048 in a single update.
    b.script_id = b.idle_script;
    update_actor_status(6);
    EXPECT_EQ(b.facing, 2048);
}

TEST_F(Status, SizeRampsAndFormChange) {
    fx_actor &a = fx_actors[1];
    a.status_bits = 0x1000 | 0x800;
    a.script_flags = ACTOR_STATUS_CHANGED;
    // The copy is what reaches status_display_words; the actor's own status_bits drive the model
    // and the size.
    status_copies[1] = 0x1800;
    update_actor_status(1);
    EXPECT_EQ(status_display_words[1], 0x1800u);
    EXPECT_EQ(a.model_slot, 6);
    EXPECT_EQ(a.script_id, 5);
    fx_harness::frames(16);
    // Sixteen frames take the scale from 4096 to 2048, 128 a frame, and the ramp's task has left
    // its slot by then. Clearing the bits runs the same distance back.
    EXPECT_EQ(a.scale, 2048);
    EXPECT_EQ(sequence_tasks.live, 0);
    a.status_bits = 0;
    a.script_flags = ACTOR_STATUS_CHANGED;
    update_actor_status(1);
    EXPECT_EQ(a.model_slot, 1);
    fx_harness::frames(16);
    EXPECT_EQ(a.scale, 4096);

    start_size_ramp(7, 256, 4);
    fx_harness::frames(4);
    // Four steps of 256 make 1024. The ramp reports action_done one frame after its last step, so
    // a script waiting on it resumes on the fifth frame.
    EXPECT_EQ(fx_actors[7].scale, 4096 + 1024);
    EXPECT_EQ(fx_actors[7].action_done, 0);
    fx_harness::frame();
    EXPECT_EQ(fx_actors[7].action_done, 1);
}

// The quads of the packets drawn since the last frame: corners and texture coordinates.
struct drawn_quad {
    // Corners 0 and 1 are the top edge, 2 and 3 the bottom; 0 and 2 are on the left.
    int x[4], y[4], u[4], v[4];
};
std::vector<drawn_quad> drawn_quads(void) {
    std::vector<drawn_quad> out;
    for (const std::string &l : fx_harness::pending()) {
        drawn_quad q{};
        unsigned code = 0;
        // Seventeen values are the code plus four for each corner; the corner colours are skipped.
        // Packets of the same shape with another code are left out.
        if (sscanf(l.c_str(),
                   "packet %x (%d,%d %*x uv %d,%d) (%d,%d %*x uv %d,%d) (%d,%d %*x uv %d,%d) "
                   "(%d,%d %*x uv %d,%d)",
                   &code, &q.x[0], &q.y[0], &q.u[0], &q.v[0], &q.x[1], &q.y[1], &q.u[1], &q.v[1],
                   &q.x[2], &q.y[2], &q.u[2], &q.v[2], &q.x[3], &q.y[3], &q.u[3], &q.v[3]) == 17 &&
            code == 0x2C)
            out.push_back(q);
    }
    return out;
}

class StatusOverlay : public Status {
  protected:
    void SetUp() override {
        Status::SetUp();
        // Joint 0 is put in front of the camera, since the overlay draws nothing behind it.
        fx_harness::actor(2).joint_positions[0] = {0, 0, 400, 0};
        fx_actors[2].overlay_height = -200;
        // 255 means no countdown, so a test sees digits only when it sets a timer itself.
        fx_actors[2].timer_a = fx_actors[2].timer_b = 255;
        fx_harness::clear();
    }
};

TEST_F(StatusOverlay, CountdownShowsItsLastTwoDigits) {
    fx_actor &a = fx_actors[2];
    a.status_seen = 0x200000;
    a.timer_a = 123;
    draw_actor_status(2);
    const std::vector<drawn_quad> q = drawn_quads();
    ASSERT_EQ(q.size(), 2u);
    // Of 123 the digits 2 and 3 are drawn. Digit d starts at u 136 + 8d, so 2 covers 152 to 159
    // and 3 starts at 160.
    EXPECT_EQ(q[0].u[0], 136 + 8 * 2);
    EXPECT_EQ(q[0].u[1], 136 + 8 * 2 + 7);
    EXPECT_EQ(q[1].u[0], 136 + 8 * 3);
    // The tens sit left of the ones.
    EXPECT_LE(q[0].x[1], q[1].x[0]);

    // No countdown (255), and the extra model's overlay, draw nothing.
    fx_harness::clear();
    a.timer_a = 255;
    draw_actor_status(2);
    fx_actors[3] = a;
    fx_actors[3].timer_a = 45;
    draw_actor_status(3);
    EXPECT_TRUE(drawn_quads().empty());
}

TEST_F(StatusOverlay, IconKeepsItsMinimumSizeAndAnimates) {
    // A perspective screen: x and y scaled by 100 and divided by the view depth.
    app_record app{};
    float_matrix &screen = app.screen_matrix;
    mat_identity(&screen);
    screen.m[0][0] = screen.m[1][1] = 100.0f;
    // These two entries make the divisor the view depth instead of a constant 1.
    screen.m[2][3] = 1.0f;
    screen.m[3][3] = 0.0f;
    app_set(&app);
    // The record is a local, so the pointer must be dropped on every way out, including the early
    // return of a failed ASSERT.
    struct unset {
        ~unset() { app_set(nullptr); }
    } unset_app;

    fx_actor &a = fx_actors[2];
    a.status_bits = 0x4;
    // At depth 1280 the icon is 10 pixels wide: widened to 16 to the left, heightened
    // upwards, and given the bigger texture cell.
    fx_harness::actor(2).joint_positions[0] = {0, 0, 1280, 0};
    draw_actor_status(2);
    std::vector<drawn_quad> q = drawn_quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].x[1], 5);
    // The right edge stays at 5 while the left moves out to -11, which is how 10 pixels become 16.
    EXPECT_EQ(q[0].x[0], 5 - 16);
    EXPECT_EQ(q[0].x[2], q[0].x[3] - 16);
    EXPECT_EQ(q[0].y[2] - q[0].y[0], 16);
    EXPECT_EQ(q[0].v[0], 224);
    EXPECT_EQ(q[0].v[2], 224 + 16);
    EXPECT_EQ(q[0].u[0], 64);

    // Up close the size is its own; after eight icons the next animation cell.
    fx_harness::actor(2).joint_positions[0] = {0, 0, 400, 0};
    // With the draw above, these seven make eight icons at u 64; the ninth, drawn after the clear,
    // shows the cell at 80.
    for (int i = 0; i < 7; i++)
        draw_actor_status(2);
    fx_harness::clear();
    draw_actor_status(2);
    q = drawn_quads();
    ASSERT_EQ(q.size(), 1u);
    // Size goes with the inverse of depth: 10 * 1280 / 400 = 32, above the minimum of 16, so
    // nothing is widened.
    EXPECT_EQ(q[0].x[1] - q[0].x[0], 32);
    EXPECT_EQ(q[0].v[2], 224 + 15);
    EXPECT_EQ(q[0].u[0], 80);

    // Behind the camera, hidden or paused: nothing.
    fx_harness::clear();
    fx_harness::actor(2).joint_positions[0] = {0, 0, -400, 0};
    draw_actor_status(2);
    fx_harness::actor(2).joint_positions[0] = {0, 0, 400, 0};
    a.state_flags = ACTOR_HIDDEN;
    draw_actor_status(2);
    // The hidden flag is taken off so that the pause alone holds back the last draw.
    a.state_flags = 0;
    fx_harness::set_paused(1);
    draw_actor_status(2);
    EXPECT_TRUE(drawn_quads().empty());
}

TEST_F(StatusOverlay, WideLayoutIconsComeFromTheThirdWindowTexture) {
    fx_harness::end();
    // The fixture started the harness in its default layout, so it is restarted in layout 2 and
    // the joint placed again.
    fx_harness::begin(2);
    fx_harness::actor(2).joint_positions[0] = {0, 0, 400, 0};
    fx_actors[2].status_bits = 0x80;
    draw_actor_status(2);
    const std::vector<drawn_quad> q = drawn_quads();
    ASSERT_EQ(q.size(), 1u);
    // Texture coordinates double here: 239 becomes 478, and less 256 that is 222 within its
    // texture. The 30 across is likewise twice 15.
    EXPECT_EQ(q[0].v[0], 2 * 239 - 256);
    EXPECT_EQ(q[0].v[2] - q[0].v[0], 30);
    EXPECT_EQ(q[0].u[1] - q[0].u[0], 30);
}

// Holds its own address: a non-null handle with no resource behind it, so it may be passed along
// but not read through.
rsd_resource *g_mark = reinterpret_cast<rsd_resource *>(&g_mark);
float_matrix g_root;

TEST_F(StatusOverlay, TurnMarkerSpinsOverTheCommandedMember) {
    fx_world.command_actor = [] { return 2; };
    fx_world.mark_model = [] { return g_mark; };
    mat_identity(&g_root);
    // The hook returns a pointer and captures nothing, so the matrix it points to has static
    // storage.
    fx_world.actor_root_matrix = [](int32_t i) -> const float_matrix * {
        return i == 2 ? &g_root : nullptr;
    };
    fx_actor &a = fx_actors[2];
    a.x = 100;
    a.z = -50;
    a.marker_height = -900;
    auto turns = [] {
        std::vector<std::string> out;
        for (const std::string &l : fx_harness::pending())
            if (l.rfind("rsd", 0) == 0) out.push_back(l);
        return out;
    };
    draw_actor_status(2);
    const std::vector<std::string> first = turns();
    ASSERT_EQ(first.size(), 1u);
    // x and z come from the actor and the height from marker_height.
    EXPECT_NE(first[0].find("at (100,-900,-50)"), std::string::npos) << first[0];
    float c = 0;
    ASSERT_EQ(sscanf(first[0].c_str(), "rsd row0 (%f", &c), 1);
    draw_actor_status(2); // the marker turns 128 a frame
    // Nothing was cleared between the two draws, so the newer marker is the last line.
    const std::string second = turns().back();
    float c2 = 0;
    ASSERT_EQ(sscanf(second.c_str(), "rsd row0 (%f", &c2), 1);
    // The first entry of row 0 is the cosine of the turn, so the two arc cosines differ by
    // 128/4096 of a circle, about 0.196 radians.
    EXPECT_NEAR(std::acos(c2) - std::acos(c), 128 * 2 * M_PI / 4096, 1e-3);

    // Only over the commanded member, and not while its marker is off.
    fx_harness::clear();
    draw_actor_status(1);
    a.state_flags = 0x01;
    draw_actor_status(2);
    EXPECT_TRUE(turns().empty());
}

} // namespace

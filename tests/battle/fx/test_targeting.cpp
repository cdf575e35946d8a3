// Targeting routines over fake actors, the timed per-target task, and the effect sound's
// codes and pan.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"
#include "graphics/psx.h"
#include "host/host_rand.h"

namespace {

// Feeds the targeting routines from a table of fake actors, which the hook functions below read by
// actor index. The fixture empties the pools, clears the table and installs the hooks, then each
// test fills in the actors it needs. Timed tasks advance through frames(), and their callback logs
// the frame it ran on. The EffectSound tests do without the fixture and set up the hooks or the
// output routine they need themselves.
struct fake_actor {
    psx_svector pos;
    float joint[3];
    int32_t size, scale;
};
// Bit n of a target mask selects entry n, so only bits 0 to 9 name an actor.
fake_actor g_actors[10];
uint8_t g_pause;

void place(int32_t actor, psx_svector *position, psx_svector *angles) {
    *position = g_actors[actor].pos;
    *angles = {0, 0, 0, 0};
}
int32_t joint_position(int32_t actor, int32_t, psx_svector *out) {
    // The casts drop the fraction toward zero: -0.9 becomes 0 and -10.99 becomes -10.
    const float *j = g_actors[actor].joint;
    *out = {int16_t(j[0]), int16_t(j[1]), int16_t(j[2]), 0};
    return 1;
}
int32_t size_of(int32_t actor) {
    return g_actors[actor].size;
}
int32_t scale_of(int32_t actor) {
    return g_actors[actor].scale;
}

std::vector<std::pair<int, int>> g_calls; // (frame, actor)
int g_frame;
void note(int16_t actor, int16_t arg) {
    // Actor and argument share one number: actor 4 with argument 7 is logged as 407.
    g_calls.push_back({g_frame, actor * 100 + arg});
}

class Targeting : public testing::Test {
  protected:
    void SetUp() override {
        reset_task_pools();
        // With 0 here the effect pool would hold back ordinary tasks, and the timed calls would
        // not come.
        battle_running = 1;
        fx_world_reset();
        // The table is global, so values from an earlier test would otherwise leak into this one.
        for (auto &a : g_actors)
            a = {};
        fx_world.actor_place = place;
        fx_world.actor_joint_position = joint_position;
        fx_world.actor_size = size_of;
        fx_world.actor_model_scale = scale_of;
        g_pause = 0;
        // The hook holds the byte's address, so a test pauses by writing g_pause without
        // installing anything again.
        fx_world.pause_shown = &g_pause;
        g_calls.clear();
    }
    void frames(int n) {
        // The loop counts in g_frame itself so that note() can read the current frame. Numbering
        // starts again from 0 on each call.
        for (g_frame = 0; g_frame < n; g_frame++)
            run_effect_tasks();
    }
};

TEST_F(Targeting, TheCentreIsTheGroundMiddleOfTheBoxTruncatedTowardZero) {
    psx_svector c;
    g_actors[4].pos = {100, -500, -300, 0};
    targets_centre(1 << 4, &c);
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.z}), (std::vector<int>{100, 0, -300}));
    g_actors[5].pos = {-3, 0, 10, 0};
    g_actors[6].pos = {0, 0, 13, 0};
    // Bits 5 and 6. X spans -3 to 0, and -3 / 2 gives -1; z spans 10 to 13, and 23 / 2 gives 11.
    targets_centre(0b1100000, &c);
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.z}), (std::vector<int>{-1, 0, 11}));
    targets_centre(0, &c);
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.z}), (std::vector<int>{0, 0, 0}));
}

TEST_F(Targeting, JointAverageTruncatesAndIsTheOriginForNoActors) {
    g_actors[0].joint[0] = -0.9f;
    g_actors[0].joint[1] = 10.99f;
    g_actors[0].joint[2] = -10.99f;
    psx_svector p;
    actor_joint_position(0, 0, &p);
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.z}), (std::vector<int>{0, 10, -10}));
    g_actors[1].joint[0] = 5;
    g_actors[1].joint[1] = -7;
    // Actor 0 gives (0, 10, -10) and actor 1 (5, -7, 0): the halves 5 / 2, 3 / 2 and -10 / 2 come
    // to 2, 1 and -5.
    targets_joint_average(0b11, &p);
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.z}), (std::vector<int>{2, 1, -5}));
    // Filled with nonzero values so that the zeros below prove the routine writes its output even
    // for an empty mask.
    p = {9, 9, 9, 0};
    targets_joint_average(0, &p);
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.z}), (std::vector<int>{0, 0, 0}));
}

TEST_F(Targeting, CountsAndScale) {
    EXPECT_EQ(count_targets(0xFFFFFFFF), 10);
    EXPECT_EQ(count_targets(0b1000000101), 3);
    g_actors[2].size = 100;
    g_actors[2].scale = 2048;
    // 100 * 2048 / 256 = 800.
    EXPECT_EQ(actor_scale(2), 800);
}

TEST_F(Targeting, ViewPositionUndoesTheCamera) {
    // A camera turned a quarter about y and moved; a point put through it comes back.
    static psx_matrix camera;
    psx_identity_matrix(&camera);
    psx_rot_matrix_y(1024, &camera);
    camera.t[0] = 100;
    camera.t[1] = -50;
    camera.t[2] = 4000;
    // The hook is a plain function pointer, so the lambda cannot capture. It can still name camera
    // because that is static.
    fx_world.camera = [] { return static_cast<const psx_matrix *>(&camera); };
    const psx_svector world = {300, -200, 50, 0};
    psx_svector rotated;
    psx_apply_matrix_sv(&camera, &world, &rotated);
    // The rotation stays all zero: the world point has to be recovered from the translation and
    // the camera alone.
    psx_matrix m = {};
    m.t[0] = rotated.x + camera.t[0];
    m.t[1] = rotated.y + camera.t[1];
    m.t[2] = rotated.z + camera.t[2];
    psx_svector out;
    view_position(&m, &out);
    EXPECT_NEAR(out.x, 300, 1);
    EXPECT_NEAR(out.y, -200, 1);
    EXPECT_NEAR(out.z, 50, 1);
}

TEST_F(Targeting, RandomPointsPointUpInACone) {
    // A fixed seed keeps the fifty draws the same from run to run.
    host_srand(7);
    for (int i = 0; i < 50; i++) {
        psx_svector v;
        random_point_near(-300, 100, &v);
        EXPECT_LT(v.y, -150);
        EXPECT_LE(std::abs(v.x), 250);
        EXPECT_LE(std::abs(v.z), 250);
    }
    psx_svector v;
    random_point_near(-300, 0, &v); // no spread: no division by it
    EXPECT_LT(v.y, 0);
}

TEST_F(Targeting, TimedTargetsCallEachActorOnItsFrame) {
    // With an interval of 0, actors 4 and 5 are both called on frame 0.
    const int16_t slot = for_each_target_timed(0b0000110000, 7, 0, note);
    frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{0, 407}, {0, 507}}));
    EXPECT_EQ(effect_tasks.routine[slot], nullptr);
    g_calls.clear();
    // With an interval of 3, actor 4 is called on frame 0 and actor 5 on frame 3, after which the
    // task frees its slot.
    for_each_target_timed(0b0000110000, 1, 3, note);
    frames(6);
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{0, 401}, {3, 501}}));
    EXPECT_EQ(effect_tasks.live, 0);
}

TEST_F(Targeting, TimedTargetsWaitWhilePausedAndAnEmptyMaskStartsNothing) {
    EXPECT_EQ(for_each_target_timed(0, 0, 1, note), -1);
    EXPECT_EQ(effect_tasks.live, 0);
    g_pause = 1;
    // battle_running is still 1, so the pause byte alone holds the call back. It then comes on the
    // first unpaused frame.
    for_each_target_timed(0b1, 0, 1, note);
    frames(4);
    EXPECT_TRUE(g_calls.empty());
    g_pause = 0;
    frames(1);
    EXPECT_EQ(g_calls.size(), 1u);
}

std::vector<std::vector<int>> g_sounds;
void record_sound(int32_t pan, int32_t a, int32_t b, int32_t c, int32_t d) {
    g_sounds.push_back({pan, a, b, c, d});
}

TEST(EffectSound, CodesChooseHowManyEffectsPlayTogether) {
    // The output routine is global, so it is put back before the check for the sake of later
    // tests.
    auto saved = effect_sound_out;
    effect_sound_out = record_sound;
    g_sounds.clear();
    play_effect_sound(34, 64, 10, 11, 12);
    play_effect_sound(40, 64, 10, 11, 12);
    // Code 33 passes on two effects and zeroes the rest; the pan 0x1FF arrives as 0xFF.
    play_effect_sound(33, 0x1FF, 1, 2, 3, 4);
    play_effect_sound(35, 3, 1, 2, 3, 4);
    effect_sound_out = saved;
    EXPECT_EQ(g_sounds,
              (std::vector<std::vector<int>>{
                  {64, 10, 11, 12, 0}, {64, 10, 0, 0, 0}, {0xFF, 1, 2, 0, 0}, {3, 1, 2, 3, 4}}));
}

TEST(EffectSound, PanIsLinearInTheClampedScreenX) {
    // The pan is x * 128 / 320 with x held to 0..319: 200 gives 80, and 400 counts as 319, where
    // 127.6 truncates to 127.
    const std::pair<int, int> cases[] = {{200, 80}, {-50, 0}, {400, 127},
                                         {160, 64}, {0, 0},   {319, 127}};
    for (auto [x, pan] : cases)
        EXPECT_EQ(pan_of_screen_x(x), pan) << x;
}

TEST(EffectSound, APointPansByWhereItProjectsAndTheCameraStaysCurrent) {
    fx_world_reset();
    static psx_matrix camera;
    psx_identity_matrix(&camera);
    camera.t[2] = 10;
    fx_world.camera = [] { return static_cast<const psx_matrix *>(&camera); };
    psx_set_geom_offset(160, 120);
    psx_set_geom_screen(0); // a focal length of 1
    // At depth 10 an x of 2000 lands 200 pixels from the centre at 160, so the sides fall at 360
    // and -40, past both screen edges.
    const psx_svector centre = {0, 0, 0, 0}, right = {2000, 0, 0, 0}, left = {-2000, 0, 0, 0};
    EXPECT_EQ(pan_of_point(&centre), 64);
    EXPECT_EQ(pan_of_point(&right), 127);
    EXPECT_EQ(pan_of_point(&left), 0);
    const int32_t current_z = psx_get_matrix()->t[2];
    EXPECT_EQ(current_z, 10);
    fx_world_reset();
}

} // namespace

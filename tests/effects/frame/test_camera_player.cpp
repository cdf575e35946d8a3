// The camera-script player: tiny scripts frame by frame, the ease curves and where eased
// moves end, pause, release and projection by each numbering, the sweep around the other
// channel, the attach forms, and scripts that would divide by zero or run off their end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/fx/harness/fx_harness.h"
#include "battle/fx/task_pool.h"
#include "effects/frame/camera_player.h"
#include "graphics/psx.h"
#include "support/capture.h"

namespace {

// A script as the modules store it: an opcode word (bit 6 for the eye; focus words carry
// bit 7 as the stored scripts do) and its operands.
struct script {
    std::vector<int16_t> words;
    script &eye(int op, std::initializer_list<int> operands = {}) {
        return put(op | 0x40, operands);
    }
    script &focus(int op, std::initializer_list<int> operands = {}) {
        return put(op | 0x80, operands);
    }
    script &end(void) { return put(-1, {}); }
    script &put(int word, std::initializer_list<int> operands) {
        words.push_back(int16_t(word));
        for (int w : operands)
            words.push_back(int16_t(w));
        return *this;
    }
};

// Opcodes of the ten-opcode numbering.
enum { WAIT, SET, LINEAR, ARC, ACCEL, EASE, ATTACH, DETACH, PROJECTION, RELEASE };

const psx_svector UNTOUCHED = {-7, -7, -7, -7};

psx_matrix placed(int32_t yaw, int32_t x, int32_t y, int32_t z) {
    psx_matrix m;
    const psx_svector angles = {0, int16_t(yaw), 0, 0};
    psx_rot_matrix_yxz(&angles, &m);
    m.t[0] = x, m.t[1] = y, m.t[2] = z;
    return m;
}

class CameraPlayer : public testing::Test {
  protected:
    void SetUp() override {
        fx_harness::begin();
        eye = focus = UNTOUCHED;
        projection = 512;
        camera_script_out = {&eye, &focus, &projection};
    }
    void TearDown() override {
        camera_script_out = {};
        fx_harness::end();
    }
    // A fresh player of the form started on s.
    int16_t start(const camera_script_form &form, const script &s,
                  const psx_matrix *matrix = nullptr, int16_t actor = 2) {
        reset_task_pools();
        player = camera_script_player{};
        player.form = &form;
        player.variables = variables;
        player.variable_count = 2;
        kept = s.words;
        return start_camera_script(&player, kept.data(), kept.size(), matrix, actor);
    }
    int32_t live(void) { return effect_tasks.live + sequence_tasks.live; }

    psx_svector eye, focus;
    int16_t projection;
    int16_t variables[2] = {2, 0};
    camera_script_player player{};
    std::vector<int16_t> kept;
};

TEST_F(CameraPlayer, TinyScriptsFrameByFrame) {
    struct row {
        const char *what;
        script s;
        std::vector<int> eye_x; // after each frame
        int ends_in;            // the frame whose run ends the task
    } rows[] = {
        {"an end word first leaves the camera untouched", script().end(), {-7, -7}, 0},
        {"a line of 3 from 0 to 10 ends at 9; the next step starts there",
         script()
             .eye(SET, {0, 0, 0})
             .focus(SET, {0, 0, 0})
             .eye(LINEAR, {3, 10, 0, 0})
             .focus(WAIT, {3})
             .eye(LINEAR, {1, 20, 0, 0})
             .focus(WAIT, {1})
             .end(),
         {3, 6, 9, 20, 20},
         4},
        {"waits of 0 cost no frame",
         script()
             .eye(SET, {5, 0, 0})
             .focus(SET, {0, 0, 0})
             .eye(WAIT, {0})
             .focus(WAIT, {0})
             .eye(SET, {7, 0, 0})
             .eye(WAIT, {1})
             .focus(WAIT, {1})
             .end(),
         {7, 7},
         1},
        {"a word for a counting channel replaces its move; the other keeps waiting",
         script()
             .eye(SET, {0, 0, 0})
             .focus(SET, {0, 0, 0})
             .eye(LINEAR, {4, 40, 0, 0})
             .focus(WAIT, {2})
             .eye(SET, {100, 0, 0})
             .focus(WAIT, {3})
             .eye(LINEAR, {1, 150, 0, 0})
             .end(),
         {10, 20, 100, 100, 150, 150},
         5},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        eye = UNTOUCHED;
        ASSERT_GE(start(CAMERA_FORM_SUMMON, r.s), 0);
        for (size_t f = 0; f < r.eye_x.size(); f++) {
            fx_harness::frame();
            EXPECT_EQ(eye.x, r.eye_x[f]) << "frame " << f;
            EXPECT_EQ(live(), int(f) < r.ends_in ? 1 : 0) << "frame " << f;
        }
    }
}

TEST_F(CameraPlayer, EaseCurvesOfEachForm) {
    struct row {
        camera_ease_form form;
        int32_t t, w, want;
    } rows[] = {
        {CAMERA_EASE_BLEND, 2048, 0x01FF, 2896},
        {CAMERA_EASE_BLEND, 2048, -0x01FF, 1200},
        {CAMERA_EASE_BLEND, 1000, 0x00FF, 1000},
        {CAMERA_EASE_BLEND, 1000, 0, 1000},
        // The low byte as stored weighs the curve: 0 is straight whatever the passes.
        {CAMERA_EASE_BLEND_AS_STORED, 2048, 0x0300, 2048},
        {CAMERA_EASE_BLEND_AS_STORED, 2048, 0x01FF, (2896 * 255 + 2048) >> 8},
        {CAMERA_EASE_PASSES, 2048, 1, 2896},
        {CAMERA_EASE_PASSES, 2048, -3, 2048},
    };
    for (const row &r : rows)
        EXPECT_EQ(ease_curve(r.t, r.w, r.form), r.want) << r.form << " " << r.t << " " << r.w;
    // The fixed curve is the blended one with 0x2FF.
    for (int32_t t : {0, 700, 2048, 3999, 4096})
        EXPECT_EQ(ease_curve(t, 12345, CAMERA_EASE_FIXED),
                  ease_curve(t, 0x02FF, CAMERA_EASE_BLEND));
}

TEST_F(CameraPlayer, EasedMovesEndShortWhenTheCountDoesNotDivide4096) {
    struct row {
        const camera_script_form *form;
        int n, t_end;
    } rows[] = {
        {&CAMERA_FORM_SUMMON, 50, 4050},
        {&CAMERA_FORM_SUMMON, 64, 4096},
        {&CAMERA_FORM_LIMIT, 43, 4085},
        {&CAMERA_FORM_ENEMY_JOINT, 3, 4095},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.n);
        // Ease word 0: straight, so the point's x is t itself.
        start(*r.form, script()
                           .eye(SET, {0, 0, 0})
                           .focus(SET, {0, 0, 0})
                           .eye(EASE, {r.n, 0, 4096, 0, 0})
                           .focus(WAIT, {r.n})
                           .end());
        fx_harness::frame();
        EXPECT_EQ(player.eye.rate, 4096 / r.n);
        fx_harness::frames(r.n - 1);
        EXPECT_EQ(player.eye.t, r.t_end);
        EXPECT_EQ(eye.x, r.t_end);
    }
}

TEST_F(CameraPlayer, PausedRunsMoveNothingAndWriteByForm) {
    struct row {
        const camera_script_form *form;
        bool rewritten;
    } rows[] = {
        {&CAMERA_FORM_SUMMON, true},
        {&CAMERA_FORM_LIMIT, true},
        {&CAMERA_FORM_SUMMON_PELO, false},
        {&CAMERA_FORM_SUMMON_KESP, false},
    };
    for (const row &r : rows) {
        start(*r.form, script()
                           .eye(SET, {10, 0, 0})
                           .focus(SET, {20, 0, 0})
                           .eye(LINEAR, {5, 60, 0, 0})
                           .focus(WAIT, {5})
                           .end());
        fx_harness::frame();
        EXPECT_EQ(eye.x, 20);
        eye = UNTOUCHED; // another writer of the camera
        // The pause byte with the pool still running: the player's own guard.
        fx_harness::set_paused(1);
        battle_running = 1;
        fx_harness::frames(2);
        EXPECT_EQ(eye.x, r.rewritten ? 20 : -7);
        EXPECT_EQ(player.eye.count, 4);
        fx_harness::set_paused(0);
        fx_harness::frames(4);
        EXPECT_EQ(eye.x, 60);
        fx_harness::frame();
        EXPECT_EQ(live(), 0);
    }
}

TEST_F(CameraPlayer, ReleaseProjectionAndTheLastOpcodeByNumbering) {
    struct row {
        const char *what;
        const camera_script_form *form;
        int release, projection; // -1: the numbering has none
    } rows[] = {
        {"ten opcodes", &CAMERA_FORM_LIMIT, 9, 8},
        {"nine opcodes", &CAMERA_FORM_LIMIT_EVA, 8, -1},
        {"eight opcodes", &CAMERA_FORM_SUMMON_FIXED7, -1, -1},
    };
    const psx_matrix m = placed(0, 1000, 0, 0);
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        eye = focus = UNTOUCHED;
        projection = 512;
        if (r.release >= 0) {
            script s;
            s.eye(SET, {1, 2, 3}).focus(SET, {4, 5, 6});
            if (r.projection >= 0) s.eye(r.projection, {300});
            start(*r.form, s.eye(r.release, {2}).focus(WAIT, {2}).end(), &m);
            fx_harness::frame();
            // The released eye is left alone; the focus still goes through the matrix.
            EXPECT_EQ(eye.x, -7);
            EXPECT_EQ(focus.x, 1004);
            EXPECT_EQ(focus.z, 6);
            EXPECT_EQ(projection, r.projection >= 0 ? 300 : 512);
            fx_harness::frames(2);
            EXPECT_EQ(live(), 0);
        }
        // The first opcode past the numbering ends the script.
        start(*r.form, script().eye(SET, {1, 2, 3}).eye(r.form->op_count, {0}).end(), &m);
        fx_harness::frame();
        EXPECT_EQ(live(), 0);
        EXPECT_EQ(eye.x, -7);
    }
}

TEST_F(CameraPlayer, ArcSweepsAroundTheOtherChannel) {
    start(CAMERA_FORM_SUMMON, script()
                                  .focus(SET, {0, 0, 0})
                                  .eye(SET, {1000, 0, 0})
                                  .eye(ARC, {4, 0, 0, 500})
                                  .focus(WAIT, {4})
                                  .end());
    for (int f = 0; f < 4; f++) {
        fx_harness::frame();
        // The distance runs 1000 -> 500 by the same step; the eye stays on the ray from
        // the focus through the guide.
        const double d = std::sqrt(double(eye.x) * eye.x + double(eye.z) * eye.z);
        EXPECT_NEAR(d, 1000 - 125 * (f + 1), 2.0) << f;
        const psx_svector g = player.eye.start;
        const double guide = std::sqrt(double(g.x) * g.x + double(g.z) * g.z);
        EXPECT_NEAR(double(eye.x) * g.z - double(eye.z) * g.x, 0.0, 2.0 * guide) << f;
    }
    EXPECT_NEAR(eye.x, 0, 1);
    EXPECT_NEAR(eye.z, 500, 1);

    // The other channel's end point: by its own remaining count, or by the sweep's.
    struct row {
        const camera_script_form *form;
        int32_t rate;
    } rows[] = {
        {&CAMERA_FORM_SUMMON, (2236 - 1000) / 2},
        {&CAMERA_FORM_SUMMON_HARDEATH, (2009 - 1000) / 2},
        {&CAMERA_FORM_ENEMY_OFFSET, (2009 - 1000) / 2},
    };
    for (const row &r : rows) {
        start(*r.form, script()
                           .focus(SET, {0, 0, 0})
                           .eye(SET, {0, 0, -1000})
                           .focus(LINEAR, {10, 1000, 0, 0})
                           .eye(ARC, {2, 0, 0, -2000})
                           .end());
        fx_harness::frame();
        EXPECT_EQ(player.eye.rate, r.rate);
    }
}

TEST_F(CameraPlayer, AttachFormsFollowTheJointWithoutJumping) {
    fx_harness::actor(2).position = {500, 0, 700, 0};
    fx_harness::actor(2).joint_positions[3] = {520, -300, 690, 0};
    const script s = script()
                         .eye(SET, {10, 20, 30})
                         .focus(SET, {0, 0, 0})
                         .eye(WAIT, {1})
                         .focus(WAIT, {10})
                         .eye(ATTACH, {0, 3})
                         .eye(WAIT, {1})
                         .eye(WAIT, {1})
                         .eye(DETACH)
                         .eye(WAIT, {1})
                         .end();
    const psx_matrix m = placed(1024, 100, 0, 200);
    for (const camera_script_form *form :
         {&CAMERA_FORM_ENEMY_JOINT, &CAMERA_FORM_SUMMON_GRELDON3}) {
        fx_harness::actor(2).joint_positions[3] = {520, -300, 690, 0};
        start(*form, s, &m);
        psx_svector seen[4];
        for (int f = 0; f < 4; f++) {
            fx_harness::frame();
            seen[f] = eye;
            // The joint moves while the eye is fastened to it.
            if (f == 1) fx_harness::actor(2).joint_positions[3].x = 570;
        }
        EXPECT_NEAR(seen[1].x, seen[0].x, 1);
        EXPECT_NEAR(seen[1].z, seen[0].z, 1);
        EXPECT_NEAR(seen[2].x, seen[1].x + 50, 1);
        EXPECT_NEAR(seen[2].z, seen[1].z, 1);
        if (form == &CAMERA_FORM_ENEMY_JOINT) {
            EXPECT_NEAR(seen[3].x, seen[2].x, 1);
            EXPECT_NEAR(seen[3].z, seen[2].z, 1);
        } else {
            // Detach keeps the offset: the eye goes to the matrix times the offset.
            EXPECT_GT(std::abs(seen[3].x - seen[2].x) + std::abs(seen[3].z - seen[2].z), 100);
        }
    }

    // The offset form: the point turned by the rotation and added to the joint (or the
    // actor's base for joint -1); the matrix's translation plays no part.
    const psx_matrix shifted = placed(0, 100, 0, 200);
    for (int joint : {-1, 3}) {
        start(CAMERA_FORM_SUMMON,
              script()
                  .eye(SET, {10, 20, 30})
                  .eye(ATTACH, {0, joint})
                  .eye(WAIT, {2})
                  .focus(SET, {1, 2, 3})
                  .focus(WAIT, {2})
                  .end(),
              &shifted);
        fx_harness::frame();
        const psx_svector base =
            joint == -1 ? fx_harness::actor(2).position : fx_harness::actor(2).joint_positions[3];
        EXPECT_EQ(eye.x, base.x + 10);
        EXPECT_EQ(eye.y, base.y + 20);
        EXPECT_EQ(eye.z, base.z + 30);
        EXPECT_EQ(focus.x, 101);
        EXPECT_EQ(focus.z, 203);
    }
    // Without a matrix attachment plays no part.
    start(
        CAMERA_FORM_ENEMY_JOINT,
        script().eye(SET, {10, 20, 30}).eye(ATTACH, {0, 3}).eye(WAIT, {2}).focus(WAIT, {2}).end());
    fx_harness::frame();
    EXPECT_EQ(eye.x, 10);
    EXPECT_EQ(eye.z, 30);
}

int16_t g_hook_actor;
void wardens_point(int16_t actor, int16_t, const psx_matrix *, psx_svector *out) {
    g_hook_actor = actor;
    *out = {100, 0, 0, 0};
}

TEST_F(CameraPlayer, TwelveOpcodeNumberingBendsAndAttachesThroughItsHook) {
    camera_script_form form = CAMERA_FORM_SUMMON;
    form.ops = CAMERA_OPS_WARDENS;
    form.op_count = 12;
    form.attach = CAMERA_ATTACH_JOINT_RELATIVE;
    form.zero_is_default = 0;
    form.attach_point = wardens_point;
    const psx_matrix m = placed(0, 0, 0, 0);
    start(form,
          script()
              .eye(SET, {0, 0, 0})
              .focus(SET, {0, 0, 0})
              .eye(6, {2, 0, 4096, 1000, 0, 0}) // bend: half a sine sideways
              .focus(WAIT, {3})
              .eye(8, {0, -1}) // attach to actor 0 itself
              .eye(WAIT, {1})
              .end(),
          &m, 5);
    fx_harness::frame();
    EXPECT_EQ(eye.x, 500);
    EXPECT_EQ(eye.z, 1000);
    fx_harness::frame();
    EXPECT_EQ(eye.x, 1000);
    EXPECT_EQ(eye.z, 0);
    g_hook_actor = -1;
    fx_harness::frame();
    EXPECT_EQ(g_hook_actor, 0);
    EXPECT_EQ(player.eye.position.x, 900);
    EXPECT_EQ(eye.x, 1000);
}

TEST_F(CameraPlayer, CountsFromVariablesAndScriptsCutShortAreGuarded) {
    // Variable 1 holds 2, variable 2 holds 0: the move of no frames lands on its target
    // and reading goes on; variable 5 lies outside the table.
    start(CAMERA_FORM_SUMMON_PASSES8, script()
                                          .eye(SET, {0, 0, 0})
                                          .focus(SET, {0, 0, 0})
                                          .focus(WAIT, {3})
                                          .eye(LINEAR, {-1, 10, 0, 0})
                                          .eye(LINEAR, {-2, 40, 0, 0})
                                          .eye(WAIT, {1})
                                          .focus(ACCEL, {-5, 0, 77, 0})
                                          .focus(WAIT, {1})
                                          .eye(WAIT, {1})
                                          .end());
    std::vector<int> xs;
    std::string said;
    for (int f = 0; f < 4; f++)
        said += capture_debug([&] {
            fx_harness::frame();
            xs.push_back(eye.x);
        });
    EXPECT_EQ(xs, (std::vector<int>{5, 10, 40, 40}));
    EXPECT_EQ(focus.y, 77);
    EXPECT_NE(said.find("VARIABLE 5"), std::string::npos) << said;

    // No end word, and a move cut inside its operands: the task ends at the script's end
    // with one line and without a write in that run.
    for (const script &s :
         {script().eye(SET, {3, 0, 0}).eye(WAIT, {1}).focus(WAIT, {1}),
          script().eye(SET, {3, 0, 0}).eye(WAIT, {1}).focus(WAIT, {1}).eye(LINEAR, {3, 10})}) {
        start(CAMERA_FORM_SUMMON, s);
        fx_harness::frame();
        EXPECT_EQ(eye.x, 3);
        eye = UNTOUCHED;
        said = capture_debug([] { fx_harness::frame(); });
        EXPECT_NE(said.find("RAN PAST ITS END"), std::string::npos) << said;
        EXPECT_EQ(eye.x, -7);
        EXPECT_EQ(live(), 0);
    }
}

TEST_F(CameraPlayer, AFullPoolStartsNoPlayer) {
    while (add_effect_task([](int32_t) {}) >= 0) {
    }
    player.form = &CAMERA_FORM_SUMMON;
    const std::vector<int16_t> words = script().eye(SET, {1, 2, 3}).eye(WAIT, {9}).words;
    int16_t slot = 0;
    const std::string said = capture_debug(
        [&] { slot = start_camera_script(&player, words.data(), words.size(), nullptr, 2); });
    EXPECT_EQ(slot, -1);
    EXPECT_NE(said.find("NO TASK SLOT"), std::string::npos) << said;
    fx_harness::frame();
    EXPECT_EQ(eye.x, -7);
}

bool g_done;
int32_t finished(void) {
    return g_done ? 1 : 0;
}

TEST_F(CameraPlayer, SequencePoolFormEndsOnItsModulesFlag) {
    g_done = false;
    start(CAMERA_FORM_LIMIT_GORATH,
          script().eye(SET, {1, 2, 3}).focus(SET, {4, 5, 6}).eye(WAIT, {50}).focus(WAIT, {50}));
    player.finished = finished;
    EXPECT_EQ(sequence_tasks.live, 1);
    EXPECT_EQ(effect_tasks.live, 0);
    fx_harness::frame();
    EXPECT_EQ(eye.x, 1);
    eye = UNTOUCHED;
    g_done = true;
    // Before the pause test too.
    fx_harness::set_paused(1);
    fx_harness::frame();
    EXPECT_EQ(sequence_tasks.live, 0);
    EXPECT_EQ(eye.x, -7);
}

} // namespace

/*
 * Drives a strike effect as three kinds of pooled task that count their own runs in word1. The
 * main task adds a ball and the sparks, then fades the flash, queues the hit and calls the burst
 * it was handed. The ball task raises the flash as it ends, so its length and the strike run have
 * to stay in step. The tasks reach the module through shell_design, whose model record, cursor and
 * spin angles are shared by the balls alive at one time.
 */
#include "effects/limit/shell_ball.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr int32_t ROW_INNER = 0, ROW_OUTER = 1;
constexpr int32_t BALL_SOUND = 40;
constexpr int32_t SPARK_FRAMES = 14, SPARK_RUNS = 8, BALL_RUNS = 22;
// BURST_END is exclusive, so the burst is called on runs 22, 23 and 24; the task then idles until
// run 44.
constexpr int16_t STRIKE = 22, BURST_END = 25, END = 44;

// 4608 / 4096 makes the outer shell 1.125 times the inner one.
const psx_vector outer_scale = {4608, 4608, 4608};

struct target_data {
    int16_t target, actor;
};

struct ball_data {
    int16_t target, actor;
};

// A spark thrown in toward the actor's local point (-180, -180, -180), there in 8 frames.
void add_spark(const shell_design &d, int16_t actor) {
    const psx_matrix *root = fx_world.actor_bone_matrix(actor, -1);
    psx_matrix world{};
    if (root) relative_matrix(fx_camera(), root, &world);
    // Each angle is -512 to 511, an eighth of a 4096-unit turn to either side.
    const psx_svector turn = {int16_t((host_rand() & 0x3ff) - 512),
                              int16_t((host_rand() & 0x3ff) - 512), 0, 0};
    psx_matrix r{};
    psx_rot_matrix_yxz(&turn, &r);
    r.t[0] = r.t[1] = r.t[2] = -180;
    psx_matrix placed;
    psx_comp_matrix(&world, &r, &placed);
    const psx_svector far = {0, 0, int16_t(-(host_rand() % 1000 + 1000)), 0};
    psx_set_rot_matrix(&placed);
    psx_set_trans_matrix(&placed);
    psx_vector p;
    int32_t flag;
    psx_rot_trans(&far, &p, &flag);
    // Drawn before a task is asked for, so a full pool does not change how many random numbers are
    // used.
    const int16_t form = int16_t(host_rand() % 3);
    if (shell_piece *s = fx_add<shell_piece>(d.spark))
        *s = {form,
              {int16_t(p.x), int16_t(p.y), int16_t(p.z), 0},
              {int16_t((placed.t[0] - p.x) / 8), int16_t((placed.t[1] - p.y) / 8),
               int16_t((placed.t[2] - p.z) / 8)},
              4096};
}

void draw_shell(const shell_design &d, int32_t row) {
    // Both rows go through one draw record, so the model is set again before each draw.
    d.shell->model = render_object_get_model(row, *d.handle);
    *d.cursor = draw_effect_model(d.shell, nullptr, 12, *d.cursor);
}

} // namespace

void shell_main(const shell_design &d, shell_burst burst) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data t = slot_data<target_data>(s);
    const int16_t f = s.word1;
    if (f == 0) {
        if (ball_data *b = fx_add<ball_data>(d.ball)) *b = {t.target, t.actor};
        limit_sound_at_actor(BALL_SOUND, t.actor);
    }
    if (f < SPARK_FRAMES) {
        add_spark(d, t.actor);
        add_spark(d, t.actor);
    }
    if (f == STRIKE) {
        screen_flash_out(2);
        queue_hit_event(t.target);
    }
    if (f >= STRIKE && f < BURST_END) burst(t.target, t.actor, f);
    if (f >= END) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void shell_ball(const shell_design &d) {
    task_slot &s = fx_running_slot();
    const ball_data &b = slot_data<ball_data>(s);
    const int32_t run = s.word1;
    // With k0 = 1000 and k1 = 4400, run 11 gives 11 * 4400 / 22 + 1000 = 3200. The last run is 21,
    // so k1 is never added in full.
    const int32_t size = run * d.k1 / BALL_RUNS + d.k0;
    const psx_vector scale = {size, size, size};
    // The angles belong to the design: two live balls advance them twice a frame.
    if (!fx_paused()) {
        d.spin_a->z = int16_t(d.spin_a->z + 640);
        d.spin_b->z = int16_t(d.spin_b->z - 448);
    }
    if (const psx_matrix *root = fx_world.actor_bone_matrix(b.actor, -1)) {
        psx_matrix ball = {{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, -180}};
        psx_matrix work;
        psx_rot_matrix_yxz(d.spin_a, &ball);
        psx_scale_matrix(&ball, &scale);
        psx_comp_matrix(root, &ball, &work);
        psx_set_rot_matrix(&work);
        psx_set_trans_matrix(&work);
        draw_shell(d, ROW_INNER);
        // The outer shell turns its own way about the inner one's centre.
        psx_rot_matrix_yxz(d.spin_b, &ball);
        // The rotation was just rebuilt, which dropped the first shell's scale, so it is applied
        // afresh.
        psx_scale_matrix(&ball, &scale);
        psx_comp_matrix(root, &ball, &work);
        psx_scale_matrix(&work, &outer_scale);
        // The translation set for the inner shell still holds, as both have the same centre.
        psx_set_rot_matrix(&work);
        draw_shell(d, ROW_OUTER);
    }
    if (fx_paused()) return;
    if (run >= BALL_RUNS - 1) {
        // One flash for the balls that end together: a second start would set it back
        // to dark after it has risen, and the strike's fade-out of a dark flash (a step
        // of 0) would never end it.
        if (flash_task_slot < 0) screen_flash_in(1);
        fx_end(s);
        return;
    }
    s.word1++;
}

void shell_spark(shell_spark_draw draw) {
    task_slot &s = fx_running_slot();
    shell_piece &p = slot_data<shell_piece>(s);
    const int32_t run = s.word1;
    // Drawn on runs 0 to 7, with grey 0, 32, 64, 96 and then 128.
    if (run >= SPARK_RUNS) {
        fx_end(s);
        return;
    }
    draw(p, run < 4 ? run * 128 / 4 : 128);
    if (fx_paused()) return;
    shell_move(p);
    s.word1++;
}

void shell_per_target(const shell_design &d, int16_t target, int16_t actor) {
    if (target_data *t = fx_add<target_data>(d.main)) {
        *t = {target, actor};
        return;
    }
    limit_strike_now(target);
}

void shell_throw(int32_t x_angle, int32_t y_angle, int32_t speed, int16_t *velocity) {
    const psx_svector turn = {int16_t(x_angle), int16_t(y_angle), 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&turn, &m);
    const psx_svector out = {0, 0, int16_t(-speed), 0};
    psx_svector v;
    psx_apply_matrix_sv(&m, &out, &v);
    velocity[0] = v.x, velocity[1] = v.y, velocity[2] = v.z;
}

// The piece is neither stopped nor removed below the floor; that is left to the caller, and
// shell_spark ignores the result.
int32_t shell_move(shell_piece &p) {
    p.point.x = int16_t(p.point.x + p.velocity[0]);
    p.point.y = int16_t(p.point.y + p.velocity[1]);
    p.point.z = int16_t(p.point.z + p.velocity[2]);
    return p.point.y > 0;
}

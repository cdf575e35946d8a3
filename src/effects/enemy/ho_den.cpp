/*
 * Charges a shot at the attacker for 20 frames, then sends a bolt and a ball to the target and
 * lets sparks fly around the hit. Each target has a main task that adds the glow, coils, arcs,
 * bolt, ball and sparks through the shot kit, passing them copies of its own shot data. The
 * drawing tasks find the kit through their slot's first pointer. One kit serves all targets, so
 * the counters that fade the bolts and balls are common to them and are refilled when a cast
 * starts.
 */
#include "effects/enemy/ho_den.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/limit/limit_kit.h"
#include "host/host_rand.h"

render_object *ho_den_set;

namespace {

constexpr int16_t GLOW_LIFE = 36, COIL_LIFE = 20, ARC_LIFE = 4, BOLT_LIFE = 16, BOLT_COUNTDOWN = 9;
constexpr int16_t LAUNCH_FRAME = 20, HIT_FRAME = 35, LAST_FRAME = 44;
constexpr int16_t OPENING_SOUND = 456, HIT_SOUND = 250;
constexpr int32_t ROW_COIL = 0, ROW_ARC = 1, ROW_BOLT = 7, BOLT_ROWS = 7, ROW_GLOW = 20;

shot_kit &kit_of(task_slot &s) {
    return *static_cast<shot_kit *>(s.pointer[0]);
}

void fx_ho_den_glow(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    effect_matrix_at(&d.start, 8192 + 200 * n, 0);
    // The size grows by 200 a frame while the last value holds at 128, then falls by 16 from frame
    // 29 to 16 at frame 35, the last of its 36 frames.
    shot_draw_sprite(k, ROW_GLOW, n & 1, 16 * (n <= 27 ? 8 : 36 - n));
    fx_draw_advance(s, GLOW_LIFE);
}

void draw_coil(shot_kit &k, const shot_data &d, const psx_svector &angles, int32_t scale,
               int32_t fade) {
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    const psx_vector v = {scale, scale, scale};
    psx_scale_matrix(&m, &v);
    m.t[0] = d.start.x, m.t[1] = d.start.y, m.t[2] = d.start.z;
    limit_draw_model(&k.model, *k.set, ROW_COIL, m, int16_t(fade), &k.cursor);
}

void fx_ho_den_coil(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    // Two coils turn opposite ways about y and shrink to almost nothing: at frame 19, the last,
    // the scales are 421 and 311. A longer life would take them below zero.
    draw_coil(k, d, {int16_t(64 * n), int16_t(128 * n), 0, 0}, 8192 - 409 * n, 6 * n);
    draw_coil(k, d, {int16_t(64 * n), int16_t(-128 * n), 0, 0}, 6144 - 307 * n, 6 * n);
    fx_draw_advance(s, COIL_LIFE);
}

// Words 10 and 11: the arc's turn about y and its model choice.
void fx_ho_den_arc(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const psx_svector turn = {-1024, d.angle, 0, 0};
    // Four frames at 128, 96, 64 and 32, on one of the four models in rows 1 to 4.
    shot_draw_aimed(k, d, ROW_ARC + d.choice, {12288, 12288, 12288}, d.start, 128 - 32 * s.word1,
                    &turn);
    fx_draw_advance(s, ARC_LIFE);
}

void fx_ho_den_bolt(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    // The length reaches the full measure at frame 10 and keeps growing to one and a half times it
    // at frame 15, while the rows cycle through seven models. The last value starts at 16 * 8 =
    // 128.
    shot_draw_aimed(k, d, ROW_BOLT + n % BOLT_ROWS, {8192, d.length * n / 10, 8192}, d.start,
                    16 * k.bolt_count);
    if (fx_paused()) return;
    // A lone bolt takes the count from 8 to 1 over its frames 9 to 15. With several targets every
    // bolt lowers the same count, so they dim together, and the test stops it at 0. The pause
    // check above keeps it from running down while the picture stands still.
    if (n >= BOLT_COUNTDOWN && k.bolt_count > 0) k.bolt_count--;
    fx_draw_advance(s, BOLT_LIFE);
}

void fx_ho_den_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    if (n == 0) shot_add(&k, fx_ho_den_glow, d);
    if (n == 0 || n == 4 || n == 8) shot_add(&k, fx_ho_den_coil, d);
    if (n >= LAUNCH_FRAME && n <= 27) {
        // One arc a frame for eight frames. The random turn and model go into a copy, so the main
        // task's own data stays as it was launched.
        shot_data arc = d;
        arc.angle = int16_t(host_rand() & 4095);
        arc.choice = int16_t(host_rand() & 3);
        shot_add(&k, fx_ho_den_arc, arc);
    }
    if (n == LAUNCH_FRAME) {
        // Bolt and ball read the same length field with different measures, so each gets its own
        // copy.
        shot_data bolt = d;
        bolt.length = shot_length(d);
        shot_add(&k, fx_ho_den_bolt, bolt);
        shot_data ball = d;
        ball.length = shot_distance(d);
        shot_add(&k, fx_shot_ball, ball);
    }
    if (n >= 28 && n <= 42) shot_sparks(&k, d);
    if (n == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_actor_sound(HIT_SOUND, d.target, 64);
    }
    s.word1++;
    // The test uses the frame just played, not the raised counter, so frame 44 is the last.
    if (n == LAST_FRAME) {
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void fx_ho_den_launch(int16_t target, int16_t actor) {
    // The dim must not begin without a main task, because only that task's last frame lifts it
    // again.
    if (!shot_add_main(&ho_den_kit, fx_ho_den_main, target, actor)) return;
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(4096, 20);
    fx_actor_sound(OPENING_SOUND, actor, 64);
}

void begin_fx_ho_den(uint16_t targets, int32_t actor) {
    load_fx_ho_den();
    shot_reset_records(&ho_den_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_ho_den_launch);
}

// The impact's rows are never reached: the bolt ends the shot.
constexpr shot_look HO_DEN = {
    .joint_slot = 9,
    .fading = 1,
    .ball_rows = {17, 18, 19},
    .ball_sprite_row = ROW_GLOW,
    .ball_steps = 10,
    .ball_life = 16,
    .ball_countdown = 9,
    .spark_row = 21,
    .ring_rows = {0, 0},
    .ring_shared = 0,
    .rim_row = 0,
    .rim_texture = 0,
    .burst_row = 0,
    .debris_row = 0,
    .impact_sound = 0,
};

} // namespace

// Holds the address of the set's handle, not its value, so the kit can be built before anything is
// loaded; the handle is read at drawing.
shot_kit ho_den_kit = {.look = &HO_DEN, .set = &ho_den_set};

void load_fx_ho_den(void) {
    fx_load_module(&ho_den_set, "SPECIAL/HO_DEN");
}

int32_t start_fx_ho_den(uint16_t targets, int32_t actor) {
    // Both counts have to be full again for each cast, as the last one ran them down and a bolt's
    // fade is taken straight from its count.
    ho_den_kit.bolt_count = 8;
    ho_den_kit.ball_count = 8;
    begin_fx_ho_den(targets, actor);
    return 0;
}

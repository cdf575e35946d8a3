/*
 * Fires one shot per target and supplies the shared pieces from which other shot effects can be
 * built. A launch creates a timeline task holding the start joint and the target's hit joint; the
 * timeline then copies that shot_data into every piece it spawns, changing the fields the piece
 * reads differently. Pieces find their kit through the slot's first pointer and take their rows
 * and timing from its look. The fade counters live in the kit, so overlapping shots share them,
 * and they must be refilled before each new use. If no timeline can be created, the target is
 * struck at once.
 */
#include "effects/enemy/hado.h"

#include <climits>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/tyokyu.h"
#include "effects/frame/camera_player.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

namespace {

constexpr int16_t CONE_LIFE = 10, MUZZLE_LIFE = 10, RING_LIFE = 30, RIM_FRAMES = 22, RIMS = 6,
                  BURST_LIFE = 15, DEBRIS_LIFE = 30, DEBRIS = 20;
constexpr int16_t RING_SHAKE = 8, RING_COUNTDOWN = 15;
constexpr int16_t LAUNCH_SOUND = 250, HIT_FRAME = 35, IMPACT_FRAME = 10, LAST_FRAME = 44;
// A quarter turn about x, 4096 being a full turn. It lays the model's y axis along the line of the
// shot.
const psx_svector FIXED_TURN = {-1024, 0, 0, 0};

// Relies on shot_add or shot_add_main having stored the kit in the slot before the task first
// runs.
shot_kit &kit_of(task_slot &s) {
    return *static_cast<shot_kit *>(s.pointer[0]);
}

psx_vector uniform(int32_t s) {
    return {s, s, s};
}

// A counter shared by the overlapping shots drops no lower than 0 (its fades would turn
// negative and wrap).
void count_down(int16_t &counter, int32_t by) {
    counter = int16_t(counter > by ? counter - by : 0);
}

// The rotation scaled at the point, drawn under the camera.
void draw_world(shot_kit &k, int32_t row, psx_matrix m, const psx_vector &scale,
                const psx_svector &at, int32_t fade) {
    // Works on a by-value copy, so fx_shot_ring can pass the same rotation twice with no scale
    // building up.
    psx_scale_matrix(&m, &scale);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    limit_draw_model(&k.model, *k.set, row, m, int16_t(fade), &k.cursor);
}

void fx_shot_muzzle(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    effect_matrix_at(&d.start, 12288 - 600 * n, 0);
    // Alternates two sprite frames. The grey holds at 128 through n = 6, then drops by 32 a frame
    // to 32 at n = 9.
    shot_draw_sprite(k, k.look->ball_sprite_row, n & 1, 32 * (n <= 5 ? 4 : 10 - n));
    fx_draw_advance(s, MUZZLE_LIFE);
}

void fx_shot_cone(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    // Only y follows the shot's length: the cone reaches full length at n = 6 and half as much
    // again at n = 9, while its width shrinks from 8192 to 3584.
    const psx_vector scale = {8192 - 512 * n, d.length * n / 6, 8192 - 512 * n};
    // The constant 2048 equals the fading case at its full count of 8, so both kinds of cone start
    // alike.
    const int32_t fade = k.look->fading ? 4096 - 256 * k.cone_count : 2048;
    shot_draw_aimed(k, d, 1, scale, d.start, fade);
    shot_draw_aimed(k, d, 2, scale, d.start, fade);
    if (fx_paused()) return;
    // One cone takes the counter from 8 to 2 over n = 7 to 9. Because it is shared, a cone
    // launched later fades along with the earlier ones and starts from whatever is left.
    if (k.look->fading && n >= 7) count_down(k.cone_count, 2);
    fx_draw_advance(s, CONE_LIFE);
}

void fx_shot_spark(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    effect_matrix_at(&d.start, 8192, 0);
    // No fixed life is set here; the sprite table that was drawn is handed on to step the task.
    fx_sprite_advance(s, shot_draw_sprite(k, k.look->spark_row, s.word1, 128));
}

void fx_shot_rim(int32_t) {
    // Must name the same pool that fx_shot_ring passes to shot_add for this task.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    effect_matrix_at(&d.start, 10240, 0);
    spt_record *table = static_cast<spt_record *>(
        *k.set ? render_object_get_sprite(k.look->rim_row, *k.set) : nullptr);
    k.sprite.table = table;
    // The page comes from the common textures, not the module, so the sprite record is filled in
    // by hand instead of through shot_draw_sprite.
    k.sprite.page_batch = fx_world.common_texture(k.look->rim_texture);
    k.sprite.frame = uint16_t(s.word1);
    k.sprite.r = k.sprite.g = k.sprite.b = 64;
    // Writes at the global effect cursor, not the kit's own, and stores the returned position so
    // that the next draw continues from there.
    effect_cursor_cell =
        static_cast<uint8_t *>(draw_effect_sprite(&k.sprite, nullptr, 12, effect_cursor_cell));
    fx_sprite_advance(s, table);
}

void shake(int32_t dy) {
    // The camera script may have no focus, in which case there is nothing to shake.
    if (camera_script_out.focus)
        camera_script_out.focus->y = int16_t(camera_script_out.focus->y + dy);
}

void fx_shot_ring(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    // Without a shared counter the ring keeps the full 16 for its whole life.
    const int32_t count = k.look->ring_shared ? k.ring_count : 16;
    psx_matrix first{}, second{};
    const psx_svector a1 = {0, int16_t(64 * n), 0, 0}, a2 = {0, int16_t(-64 * n), 0, 0};
    psx_rot_matrix(&a1, &first);
    psx_rot_matrix(&a2, &second);
    draw_world(k, k.look->ring_rows[0], first, uniform(4096 + 300 * n), d.start, 8 * count);
    draw_world(k, k.look->ring_rows[1], first, uniform(4096 + 300 * n), d.start,
               4096 - 512 * count);
    // Draws the first row again, smaller and turning the other way, so the two layers slide
    // against each other.
    draw_world(k, k.look->ring_rows[0], second, uniform(2048 + 280 * n), d.start, 8 * count);
    if (fx_paused()) return;
    // A lone ring lowers the counter from 16 to 1 over n = 15 to 29; overlapping rings use it up
    // faster.
    if (k.look->ring_shared && n >= RING_COUNTDOWN) count_down(k.ring_count, 1);
    if (n < RIM_FRAMES)
        for (int32_t i = 0; i < RIMS; i++) {
            // A random angle over the full turn of 4096. Sine and cosine are scaled by 4096, hence
            // the shift by 12: at n = 10 and t = 0 the offset is 800 in x and 0 in z.
            const int32_t t = host_rand() & 4095;
            shot_data rim = d;
            rim.start = {int16_t(d.start.x + (80 * n * psx_rcos(t) >> 12)), -150,
                         int16_t(d.start.z + (80 * n * psx_rsin(t) >> 12)), 0};
            shot_add(&k, fx_shot_rim, rim, FX_SEQUENCE_POOL);
        }
    // Even frames move the focus by -8 and odd ones by +8, so the 30 steps from n = 0 to 29 cancel
    // out. An odd RING_LIFE would leave one step over.
    shake(n % 2 == 0 ? -RING_SHAKE : RING_SHAKE);
    fx_draw_advance(s, RING_LIFE);
}

void fx_shot_burst(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    psx_matrix m{};
    psx_identity_matrix(&m);
    // Grows from nothing to 21000 at n = 14, while the fade climbs to 3584, close to the full
    // 4096.
    draw_world(k, k.look->burst_row, m, uniform(1500 * n), d.start, 256 * n);
    fx_draw_advance(s, BURST_LIFE);
}

void fx_shot_debris(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    blast_facing_matrix(d.start, 8192, d.angle);
    // Holds grey 128 through n = 22, then falls by 16 a frame to 16 at n = 29.
    shot_draw_sprite(k, k.look->debris_row, d.choice, 16 * (n <= 21 ? 8 : 30 - n));
    if (fx_paused()) return;
    // For debris, point holds the velocity, not the target's joint. Start, velocity and angle are
    // stepped in place, which is why a paused frame must return first.
    fx_bounce_step(d.start, d.point, d.angle);
    fx_draw_advance(s, DEBRIS_LIFE);
}

void fx_shot_ball_at(task_slot &s) {
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const shot_look &look = *k.look;
    const int32_t n = s.word1;
    // With HADO's 6 steps and life of 10, the ball is at the target at n = 6 and carries on past
    // it until n = 9.
    const psx_svector at = shot_along(d, n, look.ball_steps);
    const int32_t fade = look.fading ? 16 * k.ball_count : 128;
    for (int16_t row : look.ball_rows)
        shot_draw_aimed(k, d, row, uniform(8192), at, fade);
    effect_matrix_at(&at, 12288, 0);
    shot_draw_sprite(k, look.ball_sprite_row, n & 1, look.fading ? 20 * k.ball_count : 160);
    if (fx_paused()) return;
    // From HADO's countdown of 3, one ball takes the counter from 8 to 1. At 8 the fades are 128
    // and 160, the same as the constants of the shots that do not fade.
    if (look.fading && n >= look.ball_countdown) count_down(k.ball_count, 1);
    fx_draw_advance(s, look.ball_life);
}

} // namespace

void fx_shot_ball(int32_t) {
    fx_shot_ball_at(fx_running_slot());
}

// Leaves the fade counters alone; start_fx_hado fills those separately.
void shot_reset_records(shot_kit *kit) {
    kit->cursor = psx_get_prim_buffer();
    kit->model = {nullptr, 0, 0, 0, 0, 0};
    kit->sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
}

// Writes only the two points and the two actors. Length, angle and choice are for the caller to
// set on the copies it gives to pieces.
shot_data *shot_add_main(shot_kit *kit, task_routine main, int16_t target, int16_t actor) {
    task_slot *s = fx_add_task(main);
    if (!s) {
        // The shot carries the hit: without it the target is struck at once.
        limit_strike_now(target);
        return nullptr;
    }
    s->pointer[0] = kit;
    shot_data &d = slot_data<shot_data>(*s);
    d.start = blast_joint_slot(actor, kit->look->joint_slot);
    limit_hit_point(target, &d.point);
    d.target = target;
    d.actor = actor;
    return &d;
}

shot_data *shot_add(shot_kit *kit, task_routine routine, const shot_data &from, fx_pool pool) {
    task_slot *s = fx_add_task(routine, pool);
    if (!s) return nullptr;
    s->pointer[0] = kit;
    shot_data &d = slot_data<shot_data>(*s);
    // Copies the whole record, so a piece keeps its own aim even after the timeline it came from
    // has ended.
    d = from;
    return &d;
}

int16_t shot_distance(const shot_data &d) {
    // Widened to 64 bits because the square of a single 16-bit difference can already exceed a
    // signed 32-bit value. Differences of 3000, 0 and 4000 give 5000.
    const int64_t dx = d.point.x - d.start.x, dy = d.point.y - d.start.y,
                  dz = d.point.z - d.start.z;
    const int64_t q = dx * dx + dy * dy + dz * dz;
    // Within the arena's 16-bit units the square fits 32 bits; beyond, the far edge.
    return int16_t(q > INT32_MAX ? 32767 : psx_sqrt(int32_t(q)));
}

int16_t shot_length(const shot_data &d) {
    // Multiplies before dividing to keep precision: a distance of 3000 gives 4608. The result fits
    // 16 bits for distances up to 21333.
    return int16_t(shot_distance(d) * 4608 / 3000);
}

void shot_draw_aimed(shot_kit &k, const shot_data &d, int32_t row, const psx_vector &scale,
                     const psx_svector &at, int32_t fade, const psx_svector *turn) {
    const psx_svector dir = {int16_t(d.point.x - d.start.x), int16_t(d.point.y - d.start.y),
                             int16_t(d.point.z - d.start.z), 0};
    psx_matrix aim{}, fixed{}, m{};
    look_matrix(&dir, &aim);
    psx_rot_matrix(turn ? turn : &FIXED_TURN, &fixed);
    // The fixed turn is the right-hand factor, so it acts on the model first and the aim second.
    // Swapping them would tilt the aimed direction itself.
    psx_mul_matrix0(&aim, &fixed, &m);
    draw_world(k, row, m, scale, at, fade);
}

spt_record *shot_draw_sprite(shot_kit &k, int32_t row, int32_t frame, int32_t grey) {
    // The cast keeps only the low 8 bits, so the grey must lie within 0 to 255; the largest passed
    // in here is 160.
    k.sprite.r = k.sprite.g = k.sprite.b = uint8_t(grey);
    return limit_draw_sprite(&k.sprite, *k.set, row, frame, &k.cursor);
}

psx_svector shot_along(const shot_data &d, int32_t step, int32_t steps) {
    const psx_svector dir = {int16_t(d.point.x - d.start.x), int16_t(d.point.y - d.start.y),
                             int16_t(d.point.z - d.start.z), 0};
    psx_matrix aim{};
    look_matrix(&dir, &aim);
    // The aim's z axis points at the target. With length 3000, step 2 of 6 lies 1000 units ahead.
    // Length must be the plain distance, not the cone's stretched length, and steps must not be 0.
    const psx_svector ahead = {0, 0, int16_t(d.length * step / steps), 0};
    psx_svector o{};
    psx_apply_matrix_sv(&aim, &ahead, &o);
    return {int16_t(d.start.x + o.x), int16_t(d.start.y + o.y), int16_t(d.start.z + o.z), 0};
}

void shot_sparks(shot_kit *kit, const shot_data &d) {
    for (int32_t i = 0; i < 2; i++) {
        shot_data spark = d;
        // Pieces are drawn at their start, so the scattered point near the target replaces the
        // attacker's joint.
        spark.start = blast_scatter(d.point, 600);
        shot_add(kit, fx_shot_spark, spark);
    }
}

void shot_impact(shot_kit *kit, const shot_data &d) {
    shot_data at = d;
    // Uses the target's x and z at ground height 0, so the impact stays on the floor however high
    // the hit joint is.
    at.start = {d.point.x, 0, d.point.z, 0};
    shot_add(kit, fx_shot_ring, at);
    shot_data burst = at;
    burst.start.y = -300;
    shot_add(kit, fx_shot_burst, burst);
    for (int32_t i = 0; i < DEBRIS; i++) {
        shot_data debris = at;
        // Overwrites the copied target joint with a random velocity, which fx_shot_debris then
        // steps.
        random_point_near(-250, 100, &debris.point);
        debris.choice = int16_t(host_rand() % 7);
        debris.angle = 0;
        shot_add(kit, fx_shot_debris, debris);
    }
}

// ---- HADO's and ENERGY's shot

void fx_shot_cone_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    if (n == 0) {
        shot_add(&k, fx_shot_muzzle, d);
        shot_data cone = d;
        // The length field differs by piece: the cone gets the stretched length used as a scale,
        // the ball the true distance used by shot_along.
        cone.length = shot_length(d);
        shot_add(&k, fx_shot_cone, cone);
        shot_data ball = d;
        ball.length = shot_distance(d);
        shot_add(&k, fx_shot_ball, ball);
    }
    // Seven frames of two sparks each, starting just after the ball arrives.
    if (n >= 7 && n <= 13) shot_sparks(&k, d);
    if (n == IMPACT_FRAME) {
        shot_impact(&k, d);
        fx_actor_sound(k.look->impact_sound, d.target, 64);
    }
    if (n == HIT_FRAME) queue_hit_event(d.target);
    s.word1++;
    // Compares the saved n, not the raised counter, so frame 44 runs in full before the task ends.
    if (n == LAST_FRAME) {
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

void shot_cone_launch(shot_kit *kit, int16_t target, int16_t actor) {
    // Returns before the dim because it is the timeline's last frame that lifts it; the target has
    // already been struck.
    if (!shot_add_main(kit, fx_shot_cone_main, target, actor)) return;
    stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
    start_stage_dim(3072, 10);
    fx_actor_sound(LAUNCH_SOUND, actor, 64);
}

render_object *hado_set;

namespace {
constexpr shot_look HADO = {
    .joint_slot = 6,
    .fading = 1,
    .ball_rows = {3, 4, 5},
    .ball_sprite_row = 9,
    .ball_steps = 6,
    .ball_life = 10,
    .ball_countdown = 3,
    .spark_row = 12,
    .ring_rows = {7, 8},
    .ring_shared = 1,
    .rim_row = 10,
    .rim_texture = 3,
    .burst_row = 6,
    .debris_row = 11,
    .impact_sound = 374,
};

// Binds HADO's kit, since the per-target callback receives only the two actors.
void fx_hado_launch(int16_t target, int16_t actor) {
    shot_cone_launch(&hado_kit, target, actor);
}

void begin_fx_hado(uint16_t targets, int32_t actor) {
    load_fx_hado();
    shot_reset_records(&hado_kit);
    // Staggers the launches by 4 frames, so several shots are in flight together and share the
    // kit's counters.
    limit_for_each_target(targets, int16_t(actor), 4, fx_hado_launch);
}
} // namespace

shot_kit hado_kit = {.look = &HADO, .set = &hado_set};

void load_fx_hado(void) {
    fx_load_module(&hado_set, "SPECIAL/HADO");
}

int32_t start_fx_hado(uint16_t targets, int32_t actor) {
    // Earlier shots leave the counters nearly empty, so without this refill the next use would
    // start already faded.
    hado_kit.ring_count = 16;
    hado_kit.cone_count = 8;
    hado_kit.ball_count = 8;
    load_fx_hado();
    begin_fx_hado(targets, actor);
    return 0;
}

// Lightning on the targets. The four spells share their pieces: a bolt sprite standing on
// the floor, a bolt model stood upright by a quarter turn about x and growing, spark
// sprites, and in the two strongest forms stones thrown up from the floor that bounce and
// fade, each with its shadow.
#include "effects/magic/thunder.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"
#include "host/host_rand.h"

// Plays four lightning spells as small tasks that spawn other tasks. Starting a spell loads its
// set and, if the target mask names someone, sets up a main task for each target, or a single one
// for the fourth spell. A main task counts frames in word1 and adds bolts, sparks, rings and
// stones on set frames; those pieces draw themselves and end on their own count. The piece tasks
// read the set pointers when they draw, so loading has to come first. The draw records, the work
// matrix and the cursor are shared, so a piece fills them just before its own draw.
render_object *thunder_set, *kestravo_set, *thunder3_set, *thunder4_set;

namespace {

// The character constant has the value 32 and is passed as a plain number.
constexpr int32_t ONE_SOUND = ' ';
// For sounds that belong to the whole spell; MAGIC/THUNDER pans by the target's point instead.
constexpr int32_t CENTRE_PAN = 64;

// What a per-target task keeps: the target, its hit-joint point and the push that draws
// in front of its body.
struct target_data {
    int16_t target;
    // Minus the actor's size. It is added to the depth, so a larger body brings the piece further
    // towards the camera.
    int16_t push;
    psx_svector position;
};

// A piece at a point: its push, a scale and a step, or mirror bits.
struct piece_data {
    psx_svector point;
    int16_t push;
    int16_t scale;
    // Added to scale once a frame by the pieces that grow; a kestravo ring also shrinks the step
    // itself.
    int16_t step;
    // Bit 0 mirrors the sprite in x and bit 1 in y. In the kestravo sparks bit 2 also picks the
    // sprite row.
    int16_t flags;
};

// Shared by every draw of the module: each draw fills what it uses.
effect_sprite_draw sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw model = {nullptr, 0, 0, 0, 0, 0};
effect_model_draw shadow = {nullptr, 0, 0, 0, 0, 0};
// Scratch result of the matrix calls, overwritten by the next model drawn, so nothing may be kept
// in it between pieces.
psx_matrix work;
// Each draw takes the cursor and hands back the one to use next, so the result must be stored
// again after every draw call.
void *thunder_cursor;

// Takes a snapshot of the joint's position. The per-target mains store it once and go on using
// that point, while the fourth spell calls this again whenever it adds sparks.
target_data target_of(int16_t target) {
    target_data t{target, int16_t(-fx_world.actor_size(target)), {}};
    actor_joint_position(target, fx_world.actor_joint(target, 0), &t.position);
    return t;
}

// The floor is the plane y = 0. Height is negative y, which is why stones start with a negative
// vertical speed.
psx_svector floor_of(const psx_svector &p) {
    return {p.x, 0, p.z, 0};
}

// Spreads a point over a cube centred on it. With a non-negative random number, a range of 1000
// gives offsets from -500 to 499 on each axis. The range is a divisor and must not be zero.
psx_svector jitter(const psx_svector &p, int32_t range) {
    const int16_t x = int16_t(p.x + host_rand() % range - range / 2);
    const int16_t y = int16_t(p.y + host_rand() % range - range / 2);
    const int16_t z = int16_t(p.z + host_rand() % range - range / 2);
    return {x, y, z, 0};
}

// Expects the caller to have loaded the rotation and translation already. The colour goes into a
// byte, so it has to stay within 0 to 255 up to the last frame drawn.
void draw_sprite(render_object *set, int32_t row, int32_t frame, int32_t colour) {
    sprite.table = static_cast<spt_record *>(render_object_get_sprite(row, set));
    sprite.page_batch = render_object_get_batch(row, set);
    sprite.page_batches = nullptr;
    sprite.frame = uint16_t(frame);
    sprite.r = sprite.g = sprite.b = uint8_t(colour);
    thunder_cursor = draw_effect_sprite(&sprite, nullptr, 12, thunder_cursor);
}

void draw_model(render_object *set, int32_t row, int32_t fade, uint16_t uv, int16_t variant) {
    model.model = render_object_get_model(row, set);
    model.fade = int16_t(fade);
    model.uv_scroll = uv;
    model.texture_variant = variant;
    thunder_cursor = draw_effect_model(&model, nullptr, 12, thunder_cursor);
}

// Returns null when no task could be added. The callers here ignore that, and the spell goes on
// without the piece. The numbers are narrowed to 16 bits.
piece_data *add_piece(task_routine routine, const psx_svector &point, int32_t push,
                      int32_t scale = 0, int32_t step = 0, int32_t flags = 0) {
    piece_data *p = fx_add<piece_data>(routine);
    if (p) *p = {point, int16_t(push), int16_t(scale), int16_t(step), int16_t(flags)};
    return p;
}

// A bolt model: upright, scaled by s at the floor point, fade from the caller.
void draw_bolt_model(render_object *set, int32_t row, int32_t s, const psx_svector &point,
                     int32_t fade) {
    psx_matrix local;
    // The inner call builds the upright matrix in local, and its result goes straight on to be
    // combined into work.
    fx_local_current(fx_upright_matrix(s, &point, &local), &work);
    draw_model(set, row, fade, 0, 0);
}

// ---- MAGIC/THUNDER

// A sprite at the piece's point, drawn `life` frames.
void sprite_piece(render_object *set, int32_t row, int32_t scale, int32_t frame, int32_t colour,
                  int32_t life) {
    // Draws before advancing, so count 0 is shown too. Scales are fixed point with 4096 as one:
    // 8192 draws at double size.
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    effect_matrix_at(&d.point, scale, d.push);
    draw_sprite(set, row, frame, colour);
    fx_draw_advance(s, life);
}

void fx_thunder_bolt(int32_t) {
    // Halving the count holds a picture for two frames: counts 0 to 8 show pictures 0, 0, 1, 1, 2,
    // 2, 3, 3, 4.
    sprite_piece(thunder_set, 0, 8192, fx_running_slot().word1 / 2, 128, 9);
}

void fx_thunder_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    psx_matrix *m = effect_matrix_at(&d.point, 8192, d.push);
    // Negating a diagonal entry flips that axis. The two bits together give four looks of the same
    // picture, so neighbouring sparks differ.
    if (d.flags & 1) m->m[0][0] = int16_t(-m->m[0][0]);
    if (d.flags & 2) m->m[1][1] = int16_t(-m->m[1][1]);
    // The flips were made in the returned matrix, so the rotation has to be loaded again before
    // the draw.
    psx_set_rot_matrix(m);
    draw_sprite(thunder_set, 1, s.word1, 128);
    fx_draw_advance(s, 8);
}

void fx_thunder_bolt_model(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    const int32_t c = s.word1;
    // The end is tested before drawing: counts 0 to 15 are drawn, and the run at 16 just removes
    // the task.
    if (c >= 16) {
        fx_end(s);
        return;
    }
    // Full at 128 through count 8, then 16 less a frame: 112 at count 9, down to 16 at count 15.
    draw_bolt_model(thunder_set, 2, d.scale, d.point, c < 8 ? 128 : 128 - 16 * (c - 8));
    // While paused the model is still drawn, but its count and size stand still.
    if (fx_paused()) return;
    s.word1++;
    d.scale = int16_t(d.scale + d.step);
}

// Runs frames 0 to 15. Bolt, growing model and hit all fall on frame 0; the sparks follow while
// the bolt fades.
void fx_thunder_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &t = slot_data<target_data>(s);
    const int32_t f = s.word1;
    if (f == 0) {
        add_piece(fx_thunder_bolt, floor_of(t.position), t.push);
        add_piece(fx_thunder_bolt_model, floor_of(t.position), 0, 4096, 512);
        queue_hit_event(t.target);
    }
    if (f >= 2 && f <= 15) {
        // The point is worked out before the call because host_rand is also called for the mirror
        // bits, and C++ does not fix the order in which arguments are evaluated.
        const psx_svector p = jitter(t.position, 1000);
        add_piece(fx_thunder_spark, p, t.push, 0, 0, host_rand() & 3);
    }
    s.word1++;
    if (s.word1 > 15) fx_end(s);
}

// The sound is played here, once for each target and panned to where it stands, whether or not a
// task could be added.
void fx_thunder_on_target(int16_t target, int16_t) {
    const target_data t = target_of(target);
    if (target_data *d = fx_add<target_data>(fx_thunder_main)) *d = t;
    play_effect_sound(ONE_SOUND, pan_of_point(&t.position), 11);
}

// ---- MAGIC/KESTRAVO

void fx_kestravo_ring(int32_t) {
    task_slot &s = fx_running_slot();
    piece_data &d = slot_data<piece_data>(s);
    psx_matrix local;
    fx_local_current(fx_upright_matrix(d.scale, &d.point, &local), &work);
    // Falls from 128 to 16 over counts 0 to 7.
    draw_model(kestravo_set, 4, 128 - 16 * s.word1, 0, 32);
    // The ring grows only when the advance reports true; otherwise scale and step stay as they
    // are.
    if (!fx_draw_advance(s, 8)) return;
    d.scale = int16_t(d.scale + d.step);
    // The step loses a quarter each time, so the ring bursts out and then slows. From 4096 with a
    // step of 2048 the scale goes 6144, 7680, 8832 as the step drops to 1536, 1152, 864.
    d.step = int16_t(d.step - (d.step >> 2));
}

void fx_kestravo_bolt(int32_t) {
    // Four frames at 255, 191, 127 and 63. A fifth would reach -1, which wraps to full brightness
    // in the colour byte, so the life must match the fall.
    sprite_piece(kestravo_set, 0, 8192, 0, 255 - 64 * fx_running_slot().word1, 4);
}

void fx_kestravo_flash(int32_t) {
    sprite_piece(kestravo_set, 3, 12288, fx_running_slot().word1 / 2, 128, 16);
}

// Moves the point through the camera by hand, then draws with a matrix that has no camera rotation
// in it. The sprite therefore faces the screen whatever the view angle.
void fx_kestravo_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const psx_matrix *camera = fx_camera();
    // The camera must be loaded before psx_rot_trans, which works with the matrices currently set.
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_vector t;
    int32_t flag;
    psx_rot_trans(&d.point, &t, &flag);
    psx_matrix m{};
    m.m[0][0] = int16_t(d.flags & 1 ? -8192 : 8192);
    m.m[1][1] = int16_t(d.flags & 2 ? -8192 : 8192);
    m.m[2][2] = 8192;
    m.t[0] = t.x;
    m.t[1] = t.y;
    // The push is added after the camera transform, so it acts purely along the view depth; a
    // negative push brings the spark nearer.
    m.t[2] = t.z + d.push;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    draw_sprite(kestravo_set, d.flags & 4 ? 1 : 2, s.word1, 128);
    fx_draw_advance(s, 8);
}

// Runs frames 0 to 20: the bolt and hit on frame 1, sparks through frame 15, a flash at 8.
void fx_kestravo_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &t = slot_data<target_data>(s);
    const int32_t f = s.word1;
    if (f == 1) {
        add_piece(fx_kestravo_bolt, floor_of(t.position), t.push);
        queue_hit_event(t.target);
    }
    // Even frames only, 0 to 20, which makes eleven rings. They lie on the floor, up to 1000 units
    // from the target on x and z.
    if (!(f & 1)) {
        const int16_t x = int16_t(t.position.x + host_rand() % 2000 - 1000);
        const int16_t z = int16_t(t.position.z + host_rand() % 2000 - 1000);
        add_piece(fx_kestravo_ring, {x, 0, z, 0}, 0, 4096, 2048);
    }
    if (f == 8) add_piece(fx_kestravo_flash, t.position, t.push);
    if (f <= 15) {
        const psx_svector p = jitter(t.position, 1000);
        add_piece(fx_kestravo_spark, p, t.push, 0, 0, host_rand() & 7);
    }
    s.word1++;
    if (s.word1 > 20) fx_end(s);
}

void fx_kestravo_on_target(int16_t target, int16_t) {
    const target_data t = target_of(target);
    if (target_data *d = fx_add<target_data>(fx_kestravo_main)) *d = t;
}

// ---- the stones, bolts, sparks and bolt models of MAGIC/THUNDER3 and MAGIC/THUNDER4

// What tells the two strong forms' pieces apart.
struct strong_form {
    // The address of the set pointer, not the set itself: these records are compile-time
    // constants, while the set is known only after loading.
    render_object **set;
    // Step times life is 4096 in both forms, 512 * 8 and 1024 * 4, so a change to one needs the
    // other changed with it.
    int16_t fade_step; // stone fade a frame after the bounce
    int16_t fade_life; // frames after the bounce
    int16_t spin_range[3];
    int16_t scale_range, scale_base;
    int16_t bolt_push; // 0: the target's own
    // Brightness lost a frame and the frames drawn; the two must be matched so that the colour
    // does not drop below zero.
    int16_t bolt_fall, bolt_life;
    int16_t spark_scale;
    int16_t bolt_model_row, bolt_model_step;
};
constexpr strong_form THUNDER3 = {&thunder3_set, 512, 8,   {40, 20, 10}, 7680, 512, 0, 16, 9,
                                  8192,          5,   1536};
constexpr strong_form THUNDER4 = {&thunder4_set, 1024, 4, {10, 20, 40}, 9216, 1024,
                                  -500,          32,   5, 12288,        6,    1152};

struct stone_data {
    psx_svector position;
    int16_t speed[3];
    int16_t spin[3];
    int16_t scale;
    // In 256ths of a turn, so byte overflow is simply a full turn. The spin is in the same units a
    // frame.
    uint8_t angle[3];
    uint8_t bounces;
    uint8_t since; // frames since the first bounce
};

// A quarter of full size, since 4096 is one. Each stone copies it and fills in its own place.
const psx_matrix SHADOW_SCALE = {{{1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}, {0, 0, 0}};

// Draws the stone and its shadow where they are now, and only then moves the stone. The first
// contact with the floor starts the fade, and the task ends a fixed number of frames later,
// wherever the stone is by then.
void stone_step(const strong_form &form) {
    task_slot &s = fx_running_slot();
    stone_data &d = slot_data<stone_data>(s);
    render_object *set = *form.set;
    psx_set_far_color(0, 0, 0);
    // 256 byte steps times 16 make the 4096 units of a full turn: 64 becomes 1024, a quarter turn.
    const psx_svector angles = {int16_t(d.angle[0] * 16), int16_t(d.angle[1] * 16),
                                int16_t(d.angle[2] * 16), 0};
    psx_matrix local;
    fx_turned_current(psx_rot_matrix_yxz(&angles, &local), d.scale, &d.position, &work);
    // Nothing until the first bounce. After it MAGIC/THUNDER3 draws 0, 512 and so on up to 3584,
    // and MAGIC/THUNDER4 draws 0, 1024, 2048, 3072.
    const int32_t fade = d.bounces ? d.since * form.fade_step : 0;
    draw_model(set, d.bounces ? 2 : 1, fade, 0, 0);
    psx_matrix under = SHADOW_SCALE;
    // Just x and z are copied; y stays 0, so the shadow keeps to the floor below the stone.
    under.t[0] = d.position.x;
    under.t[2] = d.position.z;
    fx_local_current(&under, &work);
    shadow.model = fx_world.shadow_model(1);
    shadow.fade = int16_t(fade);
    thunder_cursor = draw_effect_model(&shadow, nullptr, 12, thunder_cursor);
    if (fx_paused()) return;
    s.word1++;
    // The short-circuit keeps since at zero until a bounce has happened. Later bounces do not
    // restart it.
    if (d.bounces && ++d.since >= form.fade_life) {
        fx_end(s);
        return;
    }
    d.position.x = int16_t(d.position.x + d.speed[0]);
    d.position.y = int16_t(d.position.y + d.speed[1]);
    d.position.z = int16_t(d.position.z + d.speed[2]);
    // Gravity. It is added after the move, so a new speed first counts on the next frame.
    d.speed[1] = int16_t(d.speed[1] + 30);
    // Positive y is below the floor. The overshoot is mirrored and the fall is turned into a rise
    // of a quarter the speed: y 150 with speed 250 becomes y -150 with speed -62. Sideways speed
    // and spin are halved.
    if (d.position.y > 0) {
        d.position.y = int16_t(-d.position.y);
        d.speed[1] = int16_t(-d.speed[1] / 4);
        d.speed[0] = int16_t(d.speed[0] / 2);
        d.speed[2] = int16_t(d.speed[2] / 2);
        for (int16_t &spin : d.spin)
            spin = int16_t(spin / 2);
        d.bounces++;
    }
    for (int i = 0; i < 3; i++)
        d.angle[i] = uint8_t(d.angle[i] + d.spin[i]);
}

void fx_thunder3_rock(int32_t) {
    stone_step(THUNDER3);
}
void fx_thunder4_rock(int32_t) {
    stone_step(THUNDER4);
}

// All random numbers are drawn before the task is requested, so the same count is used up even
// when no task can be added.
void add_stone(task_routine routine, const strong_form &form, const psx_svector &floor) {
    const int16_t sx = int16_t(host_rand() % 200 - 100);
    // Upward, -200 to -399. With a gravity of 30, a stone launched at -200 first passes the floor
    // on its 15th move, and one at -399 on its 28th.
    const int16_t sy = int16_t(-(host_rand() % 200 + 200));
    const int16_t sz = int16_t(host_rand() % 200 - 100);
    int16_t spin[3];
    for (int i = 0; i < 3; i++)
        spin[i] = int16_t(host_rand() % form.spin_range[i] - form.spin_range[i] / 2);
    // From 512 to 8191 for MAGIC/THUNDER3, and from 1024 to 10239 for MAGIC/THUNDER4.
    const int16_t scale = int16_t(host_rand() % form.scale_range + form.scale_base);
    if (stone_data *d = fx_add<stone_data>(routine)) {
        *d = {floor, {sx, sy, sz}, {spin[0], spin[1], spin[2]}, scale, {0, 0, 0}, 0, 0};
    }
}

// Three sparkles of the common texture on the floor around the point.
void floor_sparkles(const psx_svector &p) {
    for (int i = 0; i < 3; i++) {
        const int16_t x = int16_t(p.x + host_rand() % 1600 - 800);
        const int16_t z = int16_t(p.z + host_rand() % 1600 - 800);
        const psx_svector at = {x, 0, z, 0};
        sparkle_at_point(&at, 12288, 12288);
    }
}

// Not const, since bolt_step has it written for its own point before each draw. All bolts of both
// forms share it; 9472 is 2.3125 times full size.
psx_matrix bolt_matrix = {{{9472, 0, 0}, {0, 9472, 0}, {0, 0, 9472}}, {0, 0, 0}};

void bolt_step(const strong_form &form, bool sparkles) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t c = s.word1;
    effect_matrix_into(&d.point, d.push, &bolt_matrix);
    psx_set_rot_matrix(&bolt_matrix);
    psx_set_trans_matrix(&bolt_matrix);
    // Counts 0 and 1 show 128. Then MAGIC/THUNDER3 falls by 16 to reach 16 at count 8, and
    // MAGIC/THUNDER4 by 32 to reach 32 at count 4.
    draw_sprite(*form.set, 0, 0, c < 2 ? 128 : 128 - form.bolt_fall * (c - 1));
    // The advance has to stay on the left of the test. With the flag first, bolts without sparkles
    // would not advance and would stay on screen.
    if (fx_draw_advance(s, form.bolt_life) && sparkles) floor_sparkles(d.point);
}

void fx_thunder3_bolt(int32_t) {
    bolt_step(THUNDER3, false);
}
void fx_thunder4_bolt(int32_t) {
    bolt_step(THUNDER4, true);
}

// The count is kept in 256ths of a picture, and the life comes from the number of pictures in the
// sprite table rather than from a constant.
void spark_step(const strong_form &form) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const spt_record *table = static_cast<spt_record *>(render_object_get_sprite(3, *form.set));
    effect_matrix_at(&d.point, form.spark_scale, 0);
    draw_sprite(*form.set, 3, s.word1 / 256, 128);
    // Without a table there is no picture count to end on, so the spark ends at once.
    if (!table) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    // 256 is one whole picture, so the animation moves on one picture a frame.
    s.word1 = int16_t(s.word1 + 256);
    if (s.word1 / 256 >= fx_sprite_frames(table)) fx_end(s);
}

void fx_thunder3_spark(int32_t) {
    spark_step(THUNDER3);
}
void fx_thunder4_spark(int32_t) {
    spark_step(THUNDER4);
}

void bolt_model_step(const strong_form &form) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t c = s.word1;
    // The size comes from the count alone, starting at nothing: by count 15 it is 23040 for
    // MAGIC/THUNDER3 and 17280 for MAGIC/THUNDER4. The fade holds 128 through count 8, then falls
    // to 16.
    draw_bolt_model(*form.set, form.bolt_model_row, c * form.bolt_model_step, d.point,
                    c <= 8 ? 128 : 256 - 16 * c);
    fx_draw_advance(s, 16);
}

void fx_thunder3_bolt_model(int32_t) {
    bolt_model_step(THUNDER3);
}
void fx_thunder4_bolt_model(int32_t) {
    bolt_model_step(THUNDER4);
}

// ---- MAGIC/THUNDER3

void fx_thunder3_ring(int32_t) {
    task_slot &s = fx_running_slot();
    const piece_data &d = slot_data<piece_data>(s);
    const int32_t c = s.word1;
    psx_matrix local;
    // Grows evenly from zero to 9794 at count 22, the last one drawn.
    fx_turned_current(psx_identity_matrix(&local), c * 10240 / 23, &d.point, &work);
    // Low byte is the u offset, 0 or 128, and high byte the v offset in steps of 64. This walks
    // eight cells in eight frames; count 5 gives 128 and 128, or 0x8080.
    const uint16_t uv = uint16_t(128 * (c & 1) | (64 * ((c / 2) & 3)) << 8);
    // The texture variant changes every eight counts, so the cells run through twice with
    // different textures before repeating. The fade holds 128 through count 15 and ends at 16.
    draw_model(thunder3_set, 4, c <= 14 ? 128 : 368 - 16 * c, uv, (c & 15) >= 8 ? 1 : 0);
    fx_draw_advance(s, 23);
}

void fx_thunder3_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &t = slot_data<target_data>(s);
    const int32_t f = s.word1;
    const psx_svector floor = floor_of(t.position);
    // The stage is darkened ahead of the bolt, which comes on frame 4. The dim back to 0 on frame
    // 34 must stay paired with this one.
    if (f == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(2048, 4);
    }
    if (f == 4) add_piece(fx_thunder3_bolt, floor, t.push);
    if (f >= 4 && f <= 19) floor_sparkles(t.position);
    if (f >= 5 && f <= 19) add_piece(fx_thunder3_spark, jitter(t.position, 2000), 0);
    // The stones, ring and growing model start two frames after the bolt, and the hit is queued
    // two frames later still.
    if (f == 6) {
        for (int i = 0; i < 10; i++)
            add_stone(fx_thunder3_rock, THUNDER3, floor);
        add_piece(fx_thunder3_ring, t.position, 0);
        add_piece(fx_thunder3_bolt_model, floor, 0);
    }
    if (f == 8) queue_hit_event(t.target);
    if (f == 34) {
        start_stage_dim(0, 4);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_thunder3_on_target(int16_t target, int16_t) {
    const target_data t = target_of(target);
    if (target_data *d = fx_add<target_data>(fx_thunder3_main)) *d = t;
}

// ---- MAGIC/THUNDER4

uint16_t thunder4_mask;
psx_svector thunder4_centre;

void fx_thunder4_overlay(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t c = s.word1;
    int32_t phase = c & 7;
    // Placed directly in view space with no camera, so the overlay stays fixed on the screen.
    psx_matrix m = {{{6144, 0, 0}, {0, 5120, 0}, {0, 0, 4096}}, {-296, 0, 0}};
    // Eight phases from four pictures: phases 4 to 7 repeat 0 to 3 mirrored in x. Count 6 becomes
    // phase 2, so row 5, picture 0, mirrored.
    if (phase >= 4) {
        m.m[0][0] = -6144;
        phase -= 4;
    }
    // Perspective multiplies by the screen distance and divides by depth, so a depth of eight
    // times that distance shrinks by eight whatever the projection is. The -296 offset lands 37
    // pixels left of centre.
    m.t[2] = 8 * psx_get_geom_screen();
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    // Rises 0, 32, 64, 96, holds 128 through count 19, then falls to 32 at count 22.
    const int32_t colour = c <= 3 ? 32 * c : c <= 18 ? 128 : 736 - 32 * c;
    draw_sprite(thunder4_set, phase > 1 ? 5 : 4, phase & 1, colour);
    fx_draw_advance(s, 23);
}

void fx_thunder4_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    const psx_svector &c = thunder4_centre;
    if (f == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(2048, 4);
    }
    // Frames 6, 10, 14, 18 and 22: five strikes with three stones each.
    if (f >= 6 && f <= 22 && (f - 6) % 4 == 0) {
        // The remainder is doubled before the shift, so x runs from -3000 to 2998 in steps of two
        // around the centre of the targets.
        const int16_t x = int16_t(c.x + host_rand() % 3000 * 2 - 3000);
        const int16_t z = int16_t(c.z + host_rand() % 1500 * 2 - 1500);
        const psx_svector at = {x, 0, z, 0};
        // This bolt stands at a random point and not on an actor, so it takes a fixed push instead
        // of one from a body's size.
        add_piece(fx_thunder4_bolt, at, THUNDER4.bolt_push);
        for (int i = 0; i < 3; i++)
            add_stone(fx_thunder4_rock, THUNDER4, at);
        add_piece(fx_thunder4_bolt_model, at, 0);
    }
    // Bit a of the mask stands for actor a, ten in all. Over four frames every named target gets
    // one spark a frame, at its position on that frame.
    for (int32_t a = 0; f >= 24 && f <= 27 && a < 10; a++)
        if (thunder4_mask >> a & 1)
            add_piece(fx_thunder4_spark, jitter(target_of(int16_t(a)).position, 2400), 0);
    if (f == 36) fx_add_task(fx_thunder4_overlay);
    // All hits are queued on the same frame, four frames after the overlay starts.
    for (int32_t a = 0; f == 40 && a < 10; a++)
        if (thunder4_mask >> a & 1) queue_hit_event(int16_t(a));
    if (f == 68) {
        start_stage_dim(0, 4);
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_thunder(void) {
    fx_load_module(&thunder_set, "MAGIC/THUNDER");
}

int32_t start_fx_thunder(uint16_t targets, int32_t actor) {
    load_fx_thunder();
    // With no targets the set is still loaded but nothing is started; the result is 0 either way.
    if (fx_has_targets(targets))
        for_each_target_timed(targets, int16_t(actor), 2, fx_thunder_on_target);
    return 0;
}

void load_fx_kestravo(void) {
    fx_load_module(&kestravo_set, "MAGIC/KESTRAVO");
}

// Neither loads the set nor looks at the mask. start_fx_kestravo does both first, and another
// caller has to do the same.
void begin_fx_kestravo(uint16_t targets, int32_t actor) {
    for_each_target_timed(targets, int16_t(actor), 2, fx_kestravo_on_target);
    fx_opening_sound(targets, 12);
}

int32_t start_fx_kestravo(uint16_t targets, int32_t actor) {
    load_fx_kestravo();
    if (fx_has_targets(targets)) begin_fx_kestravo(targets, actor);
    return 0;
}

void load_fx_thunder3(void) {
    fx_load_module(&thunder3_set, "MAGIC/THUNDER3");
}

void begin_fx_thunder3(uint16_t targets, int32_t actor) {
    // The sound below is played once for the whole spell, centred, however many targets there are.
    for_each_target_timed(targets, int16_t(actor), 0, fx_thunder3_on_target);
    play_effect_sound(ONE_SOUND, CENTRE_PAN, 70);
}

int32_t start_fx_thunder3(uint16_t targets, int32_t actor) {
    load_fx_thunder3();
    if (fx_has_targets(targets)) begin_fx_thunder3(targets, actor);
    return 0;
}

void load_fx_thunder4(void) {
    fx_load_module(&thunder4_set, "MAGIC/THUNDER4");
}

void begin_fx_thunder4(uint16_t targets, int32_t) {
    // Mask and centre are stored before the task is added, because the task reads both as it runs.
    thunder4_mask = targets;
    targets_centre(targets, &thunder4_centre);
    fx_add_task(fx_thunder4_main);
    play_effect_sound(ONE_SOUND, CENTRE_PAN, 86);
}

int32_t start_fx_thunder4_all(uint16_t targets, int32_t actor) {
    load_fx_thunder4();
    if (fx_has_targets(targets)) begin_fx_thunder4(targets, actor);
    return 0;
}

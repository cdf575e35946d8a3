/*
 * Runs camera scripts as tasks: start_camera_script takes a slot in one of two pools and ties a
 * player record to it, and the pool's routine hands both to run_player on each run. That reads
 * words until both channels have frames to spend, steps the eye and then the focus, and writes
 * both points through camera_script_out. The form named by the player decides opcode numbering,
 * easing, pausing and attachment. The cursor and words left belong to the task, while channel
 * positions stay in the player record, so the record has to outlive the task.
 */
#include "effects/frame/camera_player.h"

#include <climits>

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "dbg/dbg.h"

namespace {

// Operand words after the opcode word.
int32_t operands_of(camera_op op, camera_ease_form ease) {
    // These counts must equal what carry_out consumes for the same opcode and ease form:
    // run_player checks the remaining length with them before any operand is read. CAM_LINEAR, for
    // instance, is one count and three coordinates, so 4.
    switch (op) {
    case CAM_WAIT:
    case CAM_PROJECTION:
    case CAM_RELEASE:
        return 1;
    case CAM_SET:
        return 3;
    case CAM_LINEAR:
    case CAM_ARC:
    case CAM_ACCEL:
        return 4;
    case CAM_EASE:
        return ease == CAMERA_EASE_FIXED ? 4 : 5;
    case CAM_ATTACH:
        return 2;
    case CAM_DETACH:
        return 0;
    case CAM_BEND:
    case CAM_BEND_LATE:
        return 6;
    }
    return 0;
}

} // namespace

// The index in a table is the opcode number in the script, so the order of entries is part of the
// script format.
const camera_op CAMERA_OPS_TEN[10] = {CAM_WAIT,       CAM_SET,    CAM_LINEAR, CAM_ARC,
                                      CAM_ACCEL,      CAM_EASE,   CAM_ATTACH, CAM_DETACH,
                                      CAM_PROJECTION, CAM_RELEASE};
const camera_op CAMERA_OPS_NINE[9] = {CAM_WAIT, CAM_SET,    CAM_LINEAR, CAM_ARC,    CAM_ACCEL,
                                      CAM_EASE, CAM_ATTACH, CAM_DETACH, CAM_RELEASE};
const camera_op CAMERA_OPS_WARDENS[12] = {CAM_WAIT,   CAM_SET,    CAM_LINEAR,     CAM_ARC,
                                          CAM_ACCEL,  CAM_EASE,   CAM_BEND,       CAM_BEND_LATE,
                                          CAM_ATTACH, CAM_DETACH, CAM_PROJECTION, CAM_RELEASE};

const camera_script_form CAMERA_FORM_LIMIT = {.ease = CAMERA_EASE_BLEND_AS_STORED};
const camera_script_form CAMERA_FORM_LIMIT_EVA = {
    .ops = CAMERA_OPS_NINE, .op_count = 9, .ease = CAMERA_EASE_PASSES};
const camera_script_form CAMERA_FORM_LIMIT_GORATH = {.pool = CAMERA_IN_SEQUENCE_POOL};
const camera_script_form CAMERA_FORM_SUMMON = {};
const camera_script_form CAMERA_FORM_SUMMON_HARDEATH = {.arc = CAMERA_ARC_OWN_COUNT};
const camera_script_form CAMERA_FORM_SUMMON_PELO = {.paused = CAMERA_PAUSED_SILENT};
const camera_script_form CAMERA_FORM_SUMMON_MORV1 = {.ops = CAMERA_OPS_NINE,
                                                     .op_count = 9,
                                                     .ease = CAMERA_EASE_BLEND_AS_STORED,
                                                     .paused = CAMERA_PAUSED_SILENT};
const camera_script_form CAMERA_FORM_SUMMON_FIXED8 = {
    .ops = CAMERA_OPS_NINE, .op_count = 9, .ease = CAMERA_EASE_FIXED};
const camera_script_form CAMERA_FORM_SUMMON_PASSES8 = {
    .ops = CAMERA_OPS_NINE, .op_count = 9, .ease = CAMERA_EASE_PASSES};
// The table stays the ten-opcode one; a count of 8 cuts it off after CAM_DETACH, so opcode 8
// already ends such a script.
const camera_script_form CAMERA_FORM_SUMMON_FIXED7 = {.op_count = 8, .ease = CAMERA_EASE_FIXED};
const camera_script_form CAMERA_FORM_SUMMON_KESP = {
    .op_count = 8, .ease = CAMERA_EASE_FIXED, .paused = CAMERA_PAUSED_NOTHING};
const camera_script_form CAMERA_FORM_SUMMON_GRELDON3 = {.attach = CAMERA_ATTACH_CONVERT_ON_ATTACH};
const camera_script_form CAMERA_FORM_ENEMY_JOINT = {.arc = CAMERA_ARC_OWN_COUNT,
                                                    .attach = CAMERA_ATTACH_JOINT_RELATIVE};
const camera_script_form CAMERA_FORM_ENEMY_OFFSET = {.arc = CAMERA_ARC_OWN_COUNT};

camera_script_camera camera_script_out;

namespace {

// The task's own words: how much of the script is left to read, the default actor. The
// cursor and the effect matrix are the slot's pointer cells.
struct camera_task {
    // Counts opcode words as well as operands, and drops by a whole instruction at a time.
    int32_t words_left;
    int16_t default_actor;
};

// The player each running task serves, by pool and slot.
camera_script_player *g_effect_players[EFFECT_TASK_SLOTS];
camera_script_player *g_sequence_players[SEQUENCE_TASK_SLOTS];

// Keeps the low 16 bits, as 16-bit coordinate arithmetic does: 40000 becomes -25536.
int16_t wrap16(int32_t v) {
    return int16_t(uint16_t(uint32_t(v)));
}

// One coordinate difference can reach 65535, whose square is past 32 bits, so the sum is 64-bit.
// It is then cut to INT32_MAX for the square root, which makes lengths above about 46340 count as
// that.
int32_t length_of(int32_t x, int32_t y, int32_t z) {
    const int64_t sum = int64_t(x) * x + int64_t(y) * y + int64_t(z) * z;
    return psx_sqrt(sum > INT32_MAX ? INT32_MAX : int32_t(sum));
}

// A count operand: never below 0 (a variable may hold anything).
int16_t count_word(const int16_t **cursor, const camera_script_player *player) {
    const int16_t n = read_script_word(cursor, player);
    return n < 0 ? 0 : n;
}

// Coordinates are taken raw, so a negative one is a position and not a variable as it would be in
// a count. The script has no pad word; the caller's is kept.
psx_svector point_word(const int16_t **cursor, psx_svector keep_pad) {
    const int16_t *p = *cursor;
    *cursor += 3;
    return {p[0], p[1], p[2], keep_pad.pad};
}

// An actor outside the table gives the origin. Joint -1 takes the actor's own place, and the
// angles fetched with it are dropped.
psx_svector actor_point(int16_t actor, int16_t joint) {
    psx_svector p{0, 0, 0, 0};
    if (actor < 0 || actor >= FX_ACTORS) return p;
    if (joint != -1) return *actor_joint_position(actor, joint, &p);
    psx_svector angles;
    fx_world.actor_place(actor, &p, &angles);
    return p;
}

psx_svector attach_point_of(const camera_script_form *form, int16_t actor, int16_t joint,
                            const psx_matrix *m) {
    psx_svector j{0, 0, 0, 0};
    if (form->attach_point)
        form->attach_point(actor, joint, m, &j);
    else
        joint_in_effect_frame(actor, joint, m, &j);
    return j;
}

void add_to(psx_svector &p, const psx_svector &d, int32_t sign) {
    p.x = wrap16(p.x + sign * d.x);
    p.y = wrap16(p.y + sign * d.y);
    p.z = wrap16(p.z + sign * d.z);
}

// What a channel's stored opcode does (an opcode of another numbering holds still).
camera_op meaning_of(const camera_script_form *form, int16_t op) {
    return op >= 0 && op < form->op_count ? form->ops[op] : CAM_WAIT;
}

struct player_run {
    camera_script_player *player;
    const int16_t **cursor;
    const psx_matrix *matrix;
    camera_task *task;
};

// A move of no frames (a count variable at 0) puts the point on its target and reads on.
bool zero_frames(camera_channel &c, int16_t n, const psx_svector &target) {
    // Callers test this before dividing by n. Velocity is cleared because a following CAM_ACCEL
    // starts from it and an arc on the other channel may project it forward.
    if (n > 0) return false;
    c.position = target;
    c.velocity = {0, 0, 0, c.velocity.pad};
    c.t = 4096;
    c.rate = 0;
    return true;
}

// Carries out one opcode on channel c (o is the other channel).
void carry_out(player_run &run, camera_op op, camera_channel &c, camera_channel &o) {
    // Only waits, releases and moves set the count. The other opcodes take effect at once and
    // leave it alone, so a channel at 0 goes on to its next word in the same frame.
    const camera_script_player *player = run.player;
    const camera_script_form *form = player->form;
    const int16_t **cur = run.cursor;
    switch (op) {
    case CAM_WAIT:
    case CAM_RELEASE:
        c.count = count_word(cur, player);
        break;
    case CAM_SET:
        c.position = point_word(cur, c.position);
        break;
    case CAM_LINEAR: {
        const int16_t n = count_word(cur, player);
        const psx_svector target = point_word(cur, c.position);
        c.count = n;
        if (zero_frames(c, n, target)) break;
        // Division drops the remainder and nothing snaps the point at the end: 0 to 100 in 8
        // frames steps by 12 and stops at 96.
        c.velocity.x = wrap16((target.x - c.position.x) / n);
        c.velocity.y = wrap16((target.y - c.position.y) / n);
        c.velocity.z = wrap16((target.z - c.position.z) / n);
        break;
    }
    case CAM_ARC: {
        const int16_t n = count_word(cur, player);
        const psx_svector target = point_word(cur, c.position);
        const psx_svector p = c.position;
        // The arc keeps two things moving: a guide point going straight to the target, and the
        // distance to the other channel, changing evenly. With 1000 now, 1400 at the end and 10
        // frames, the rate is 40.
        const int32_t distance =
            length_of(o.position.x - p.x, o.position.y - p.y, o.position.z - p.z);
        c.count = n;
        if (zero_frames(c, n, target)) break;
        c.t = distance;
        c.start = p;
        c.velocity.x = wrap16((target.x - p.x) / n);
        c.velocity.y = wrap16((target.y - p.y) / n);
        c.velocity.z = wrap16((target.z - p.z) / n);
        psx_svector end = o.position;
        // If the other channel is in a linear move, the final distance is measured to where that
        // move will have taken it. Its state is read as it stands now, so its CAM_LINEAR word must
        // come earlier in the script to be counted.
        if (meaning_of(form, o.op) == CAM_LINEAR) {
            const int32_t k = form->arc == CAMERA_ARC_OWN_COUNT ? n : o.count;
            end.x = wrap16(end.x + o.velocity.x * k);
            end.y = wrap16(end.y + o.velocity.y * k);
            end.z = wrap16(end.z + o.velocity.z * k);
        }
        c.rate = (length_of(target.x - end.x, target.y - end.y, target.z - end.z) - distance) / n;
        break;
    }
    case CAM_ACCEL: {
        const int16_t n = count_word(cur, player);
        const psx_svector target = point_word(cur, c.position);
        c.count = n;
        if (zero_frames(c, n, target)) break;
        // Solves distance = v * n + a * n * n / 2 for a, with v left over from the channel's
        // previous move. From rest, 100 units in 10 frames gives 200 / 100 = 2. The sum is 64-bit
        // because twice v * n can pass 32 bits.
        const int64_t nn = int64_t(n) * n;
        auto acc = [&](int16_t to, int16_t from, int16_t v) {
            return wrap16(int32_t(2 * ((int64_t(to) - from) - int64_t(v) * n) / nn));
        };
        c.start.x = acc(target.x, c.position.x, c.velocity.x);
        c.start.y = acc(target.y, c.position.y, c.velocity.y);
        c.start.z = acc(target.z, c.position.z, c.velocity.z);
        break;
    }
    case CAM_EASE:
    case CAM_BEND:
    case CAM_BEND_LATE: {
        const int16_t n = count_word(cur, player);
        // The fixed form leaves out the ease word for CAM_EASE only; both bends carry it in every
        // form. Ease and bend are read raw, since their sign has a meaning of its own.
        const int16_t e = form->ease == CAMERA_EASE_FIXED && op == CAM_EASE ? 0 : *(*cur)++;
        const int16_t b = op == CAM_EASE ? 0 : *(*cur)++;
        const psx_svector target = point_word(cur, c.position);
        c.count = n;
        c.ease = e;
        c.bend = b;
        if (zero_frames(c, n, target)) break;
        c.t = 0;
        // The parameter runs towards 4096 in whole steps: 30 frames give a rate of 136 and a last
        // value of 4080.
        c.rate = 4096 / n;
        c.start = c.position;
        c.velocity.x = wrap16(target.x - c.position.x);
        c.velocity.y = wrap16(target.y - c.position.y);
        c.velocity.z = wrap16(target.z - c.position.z);
        break;
    }
    case CAM_ATTACH: {
        const int16_t a = *(*cur)++;
        const int16_t j = *(*cur)++;
        c.actor = a == 0 && form->zero_is_default ? run.task->default_actor : a;
        c.joint = j;
        // Turns the point into an offset that write_point adds back: at x 500 with the joint at
        // 300 it stores 200. Actor and joint must be set first because the attach point is found
        // from them.
        if (form->attach != CAMERA_ATTACH_OFFSET && run.matrix)
            add_to(c.position, attach_point_of(form, c.actor, c.joint, run.matrix), -1);
        break;
    }
    case CAM_DETACH:
        // The conversion back needs the actor, so it comes before the actor is cleared. The test
        // for -1 keeps a detach on a free channel from moving its point.
        if (form->attach == CAMERA_ATTACH_JOINT_RELATIVE && run.matrix && c.actor != -1)
            add_to(c.position, attach_point_of(form, c.actor, c.joint, run.matrix), 1);
        c.actor = -1;
        break;
    case CAM_PROJECTION: {
        const int16_t h = *(*cur)++;
        if (camera_script_out.projection_distance) *camera_script_out.projection_distance = h;
        break;
    }
    }
}

// Multiplies by a fraction in which 4096 is one; the product is 64-bit so that large factors do
// not overflow.
int32_t shifted(int32_t a, int32_t b) {
    return int32_t((int64_t(a) * b) >> 12);
}

void step(const camera_script_form *form, camera_channel &c, const camera_channel &o) {
    switch (meaning_of(form, c.op)) {
    case CAM_LINEAR:
        add_to(c.position, c.velocity, 1);
        break;
    case CAM_ACCEL:
        // Velocity grows before the point moves, so the first frame already includes one step of
        // acceleration, which is kept in start.
        add_to(c.velocity, c.start, 1);
        add_to(c.position, c.velocity, 1);
        break;
    case CAM_ARC: {
        add_to(c.start, c.velocity, 1);
        c.t += c.rate;
        // The direction runs from the moved guide point to the other channel and is normalised to
        // 4096; the point is then set c.t units back from the other channel along it.
        const psx_vector d = {o.position.x - c.start.x, o.position.y - c.start.y,
                              o.position.z - c.start.z};
        psx_svector u;
        psx_vector_normal_s(&d, &u);
        c.position.x = wrap16(o.position.x - shifted(u.x, c.t));
        c.position.y = wrap16(o.position.y - shifted(u.y, c.t));
        c.position.z = wrap16(o.position.z - shifted(u.z, c.t));
        break;
    }
    case CAM_EASE: {
        c.t += c.rate;
        const int32_t e = ease_curve(c.t, c.ease, form->ease);
        // Worked out afresh from the start point on every frame, so rounding does not pile up. An
        // offset of 1000 at e = 2048 puts the point 500 from the start.
        c.position.x = wrap16(c.start.x + shifted(c.velocity.x, e));
        c.position.y = wrap16(c.start.y + shifted(c.velocity.y, e));
        c.position.z = wrap16(c.start.z + shifted(c.velocity.z, e));
        break;
    }
    case CAM_BEND:
    case CAM_BEND_LATE: {
        c.t += c.rate;
        const int32_t e = ease_curve(c.t, c.ease, form->ease);
        const int32_t s =
            ease_curve(c.t, meaning_of(form, c.op) == CAM_BEND ? c.ease : -c.ease, form->ease);
        // With 4096 to a full turn, s / 2 covers half a sine wave: no bend at either end, the most
        // at s = 2048. The bend is applied at right angles to the travel in the x-z plane and
        // leaves height alone. For 1000 units along z and a bend word of 2048, the middle is
        // pushed by -500 in x.
        const int32_t b = shifted(psx_rsin(s / 2), c.bend);
        c.position.x = wrap16(c.start.x + shifted(c.velocity.x, e) - shifted(c.velocity.z, b));
        c.position.y = wrap16(c.start.y + shifted(c.velocity.y, e));
        c.position.z = wrap16(c.start.z + shifted(c.velocity.z, e) + shifted(c.velocity.x, b));
        break;
    }
    default:
        break;
    }
}

void write_point(const camera_script_player *player, const camera_channel &c, const psx_matrix *m,
                 psx_svector *out) {
    if (!out || meaning_of(player->form, c.op) == CAM_RELEASE) return;
    if (!m) {
        *out = c.position;
        return;
    }
    psx_set_rot_matrix(m);
    psx_set_trans_matrix(m);
    psx_vector r;
    int32_t flag = 0;
    if (c.actor == -1) {
        psx_rot_trans(&c.position, &r, &flag);
    } else if (player->form->attach == CAMERA_ATTACH_OFFSET) {
        // Only the rotation is applied here, because the translation comes from the joint, whose
        // position is already in battle coordinates.
        psx_apply_rot_matrix(&c.position, &r);
        const psx_svector j = actor_point(c.actor, c.joint);
        r = {r.x + j.x, r.y + j.y, r.z + j.z};
    } else {
        psx_svector q = attach_point_of(player->form, c.actor, c.joint, m);
        add_to(q, c.position, 1);
        // Finding the attach point runs matrix operations of its own, so the effect matrix is
        // loaded again before the transform.
        psx_set_rot_matrix(m);
        psx_set_trans_matrix(m);
        psx_rot_trans(&q, &r, &flag);
    }
    out->x = wrap16(r.x);
    out->y = wrap16(r.y);
    out->z = wrap16(r.z);
}

void end_run(task_slot &slot) {
    slot.word0 = -1;
}

void run_player(task_slot &slot, camera_script_player *player) {
    if (!player) {
        end_run(slot);
        return;
    }
    const camera_script_form *form = player->form;
    camera_task &task = slot_data<camera_task>(slot);
    const psx_matrix *matrix = static_cast<const psx_matrix *>(slot.pointer[1]);
    const bool paused = fx_paused() != 0;
    // The order of the three early returns matters: this form skips even the finish test, while
    // the silent form still lets a finished module end its task during a pause.
    if (paused && form->paused == CAMERA_PAUSED_NOTHING) return;
    if (player->finished && player->finished()) {
        end_run(slot);
        return;
    }
    if (paused && form->paused == CAMERA_PAUSED_SILENT) return;
    if (!paused) {
        camera_channel &eye = player->eye;
        camera_channel &focus = player->focus;
        // word1 at 0 marks the first run. Zero counts make both channels fetch a word, and
        // positions from an earlier run stay as they were. A new slot therefore has to start with
        // word1 at 0.
        if (slot.word1 == 0) {
            eye.count = focus.count = 0;
            eye.actor = focus.actor = -1;
            slot.word1 = 1;
        }
        const int16_t *cursor = static_cast<const int16_t *>(slot.pointer[0]);
        player_run run{player, &cursor, matrix, &task};
        // Both channels share one stream of words, so reading stops only when each has frames
        // left. If the eye gets 30 and the focus 10, the next words are read after 10 frames,
        // while the eye is still moving.
        while (eye.count == 0 || focus.count == 0) {
            if (task.words_left <= 0) {
                debug_print("ERROR: CAMERA SCRIPT RAN PAST ITS END \n");
                end_run(slot);
                return;
            }
            const int16_t word = *cursor;
            // 0x42 gives opcode 2 on the eye and 0x02 the same on the focus. The unsigned compare
            // makes negative words large, so -1 becomes 0xFF3F and ends the script.
            const uint16_t op = uint16_t(word) & 0xFF3F;
            if (op >= uint16_t(form->op_count)) {
                end_run(slot);
                return;
            }
            const camera_op meaning = form->ops[op];
            // The whole instruction must fit in what is left before any of it is consumed, so
            // carry_out can read its operands without checks.
            const int32_t need = 1 + operands_of(meaning, form->ease);
            if (task.words_left < need) {
                debug_print("ERROR: CAMERA SCRIPT RAN PAST ITS END \n");
                end_run(slot);
                return;
            }
            cursor++;
            task.words_left -= need;
            camera_channel &c = (word & 0x40) ? eye : focus;
            camera_channel &o = (word & 0x40) ? focus : eye;
            // Set for every opcode, even those without a count. A word such as CAM_SET sent to a
            // channel in mid-move therefore stops the motion, while its count runs on.
            c.op = int16_t(op);
            carry_out(run, meaning, c, o);
        }
        slot.pointer[0] = const_cast<int16_t *>(cursor);
        // The eye moves first, so an arc on the focus is measured from the eye's new position,
        // while an arc on the eye uses the focus from the frame before.
        step(form, eye, focus);
        eye.count--;
        step(form, focus, eye);
        focus.count--;
    }
    // Also reached in a pause under the writing form, so the output still follows changes in the
    // matrix or an attached joint.
    write_point(player, player->eye, matrix, camera_script_out.eye);
    write_point(player, player->focus, matrix, camera_script_out.focus);
}

} // namespace

// A module's begin starts its script here.
int16_t start_camera_script(camera_script_player *player, const int16_t *script, size_t words,
                            const psx_matrix *matrix, int16_t default_actor) {
    // The form is read at once, so player and its form must not be null. The script is not copied
    // and has to stay in place while the task runs.
    const bool sequence = player->form->pool == CAMERA_IN_SEQUENCE_POOL;
    const int16_t slot = sequence ? add_sequence_task(play_camera_script_in_sequence)
                                  : add_effect_task(play_camera_script);
    if (slot < 0) {
        debug_print("ERROR: NO TASK SLOT FOR THE CAMERA SCRIPT \n");
        return -1;
    }
    // Only reports: the task is still set up, and write_point skips a missing target.
    if (!camera_script_out.eye || !camera_script_out.focus)
        debug_print("ERROR: CAMERA SCRIPT WITHOUT A BATTLE CAMERA \n");
    task_slot &s = sequence ? sequence_tasks.slot[slot] : effect_tasks.slot[slot];
    (sequence ? g_sequence_players : g_effect_players)[slot] = player;
    s.pointer[0] = const_cast<int16_t *>(script);
    s.pointer[1] = const_cast<psx_matrix *>(matrix);
    camera_task &task = slot_data<camera_task>(s);
    // A null script counts as no words, so the task ends on its first unpaused run that needs a
    // word.
    task.words_left = script ? int32_t(words > size_t(INT32_MAX) ? INT32_MAX : words) : 0;
    task.default_actor = default_actor;
    return slot;
}

void play_camera_script(int32_t) {
    const int16_t slot = effect_tasks.running;
    run_player(effect_tasks.slot[slot], g_effect_players[slot]);
}

void play_camera_script_in_sequence(int32_t) {
    const int16_t slot = sequence_tasks.running;
    run_player(sequence_tasks.slot[slot], g_sequence_players[slot]);
}

// The cursor moves on even when the variable is missing, so the operands after it stay aligned. -1
// reads variables[0] and -3 reads variables[2]. The value is widened before negation because 32768
// does not fit 16 bits.
int16_t read_script_word(const int16_t **cursor, const camera_script_player *player) {
    const int16_t w = *(*cursor)++;
    if (w >= 0) return w;
    const int32_t k = -int32_t(w);
    if (!player || !player->variables || k > player->variable_count) {
        debug_printf("ERROR: CAMERA SCRIPT VARIABLE %d OUTSIDE ITS TABLE \n", int(k));
        return 0;
    }
    return player->variables[k - 1];
}

int32_t ease_curve(int32_t t, int32_t w, camera_ease_form form) {
    // A pass maps 0-4096 through a quarter sine and keeps both ends: 0 stays 0, 2048 becomes 2896
    // and 4096 stays 4096. More passes make the start faster and the finish slower. The callers
    // mirror t around 4096 for the opposite shape.
    auto passes = [](int32_t e, int32_t n) {
        for (int32_t i = 0; i < n; i++)
            e = psx_rsin(e / 4);
        return e;
    };
    switch (form) {
    case CAMERA_EASE_FIXED:
        return passes(t, 2);
    case CAMERA_EASE_PASSES:
        return passes(t, w);
    case CAMERA_EASE_BLEND_AS_STORED: {
        // Sign and weight come from the stored bits, so negative words differ from the other
        // blend: -384 gives -2 passes and weight 128 here, but one mirrored pass and weight 129
        // below.
        const int32_t n = int32_t(int16_t(w)) >> 8;
        const int32_t b = w & 0xFF;
        const int32_t e = n > 0 ? passes(t, n) : 4096 - passes(4096 - t, -n);
        return (e * b + t * (256 - b)) >> 8;
    }
    case CAMERA_EASE_BLEND:
        break;
    }
    // A word of 0 means no passes, so both sides of the blend equal t and the move is linear.
    const int32_t m = w > 0 ? w : -w;
    const int32_t e = w > 0 ? passes(t, m >> 8) : 4096 - passes(4096 - t, m >> 8);
    const int32_t c = (m & 0xFF) + 1;
    return (e * c + t * (256 - c)) >> 8;
}

psx_svector *joint_in_effect_frame(int16_t actor, int16_t joint, const psx_matrix *matrix,
                                   psx_svector *out) {
    psx_svector p = actor_point(actor, joint);
    // Undoes the effect matrix: translation off first, then the transposed rotation, which is the
    // inverse as long as the matrix holds no scaling. matrix must not be null; callers here test
    // for it first.
    p.x = wrap16(p.x - wrap16(matrix->t[0]));
    p.y = wrap16(p.y - wrap16(matrix->t[1]));
    p.z = wrap16(p.z - wrap16(matrix->t[2]));
    psx_matrix turned;
    psx_transpose_matrix(matrix, &turned);
    return psx_apply_matrix_sv(&turned, &p, out);
}

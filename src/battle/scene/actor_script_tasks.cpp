// The tasks the actor scripts start: moves, hops, leaps, jumps, turns and slides in the
// actor pool; delayed flashes, sounds, hit marks and effect starts and the texture
// timelines in the sequence pool; the hit display in the effect pool.
#include "battle/battle.h"
#include "battle/fx/dispatch.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/scratch_cells.h"
#include "battle/init/battle_records.h"
#include "battle/models/battle_model.h"
#include "battle/rules/action_queue.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/actor_script_ops.h"
#include "battle/scene/battle_sound.h"
#include "battle/scene/camera.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene.h"
#include "battle/scene/scene_start.h"
#include "bytes/bytes.h"
#include "graphics/psx.h"
#include "menu/btlmenu/btlmenu.h"

// Row is the curve, column the frame, and hop_task adds one entry per frame to ty. Each row sums
// to zero, so eight steps from column 0 bring the actor back to its starting height: row 0 goes
// -50, -150, -150, -50, 0 and stays there. A hop stopped earlier can leave the actor off its
// height.
const int16_t hop_curves[8][8] = {
    {-50, -100, 0, 100, 50, 0, 0, 0},           {-100, -200, 0, 200, 100, 0, 0, 0},
    {-200, -300, 0, 300, 200, 0, 0, 0},         {-300, -500, 0, 500, 300, 0, 0, 0},
    {-50, -50, -50, -25, 25, 50, 50, 50},       {-100, -100, -100, -50, 50, 100, 100, 100},
    {-150, -150, -150, -75, 75, 150, 150, 150}, {-200, -200, -200, -100, 100, 200, 200, 200},
};

namespace {

battle_actor none_actor = [] {
    battle_actor a{};
    a.scale = 4096;
    return a;
}();

constexpr uint16_t SHOW_FLASH = 0x0002;

move_task_data &move_of(int32_t slot) {
    return actor_slot<move_task_data>(slot);
}

// Move tasks end by storing -1 in word0 themselves; the sequence and effect tasks go through their
// pools' end functions.
void end_actor_task(int32_t slot) {
    actor_tasks.slot[slot].word0 = -1;
}

// A mover out of range gets the neutral record, so the task's writes land there and not outside
// battle_actors.
battle_actor &mover_of(const move_task_data &m) {
    return valid_actor(m.mover) ? battle_actors[m.mover] : none_actor;
}

// Counts a frame of the task; 1 when its frames have run out (the task then ends).
int32_t count_frame(int32_t slot, move_task_data &m) {
    // Catches a task that was started with zero or fewer frames: it ends without taking a step.
    if (m.frames <= 0) {
        end_actor_task(slot);
        return 1;
    }
    m.frames--;
    return 0;
}

// One counted frame of a move task: its step, and the task's end after its last frame.
template <class Step> void counted_step(int32_t slot, move_task_data &m, Step step) {
    // The count drops before the step runs, so the step sees the frames still left after it. With
    // frames = 3 there are exactly three steps, and the slot is freed in the same call as the
    // third.
    if (count_frame(slot, m)) return;
    step();
    if (m.frames == 0) end_actor_task(slot);
}

// The root holds 16-bit coordinates, so sums are cut back to 16 bits.
void add_to(battle_actor &a, int32_t dx, int32_t dy, int32_t dz) {
    a.root.tx = int16_t(a.root.tx + dx);
    a.root.ty = int16_t(a.root.ty + dy);
    a.root.tz = int16_t(a.root.tz + dz);
}

// A count of zero acts as 1, which avoids a division by zero. The result truncates toward zero:
// 100 over 8 frames gives 12 a frame, so the steps cover 96 and the last 4 are not made up.
int32_t divided(int32_t v, int32_t n) {
    return v / (n ? n : 1);
}

} // namespace

int32_t valid_actor(int32_t actor) {
    return actor >= 0 && actor < SCENE_ACTORS;
}

const battle_actor &actor_or_none(int32_t actor) {
    return valid_actor(actor) ? battle_actors[actor] : none_actor;
}

int32_t script_paused(void) {
    return pause_byte != 0;
}

uint32_t scene_frame_counter_of(void) {
    return scene_frame_counter;
}

// A single target gives its root position. Several targets, or a look-at index out of range, give
// joint 0 of the ACTOR_TARGETS pseudo-actor.
void move_target_point(int16_t out[3]) {
    if (multi_target_flag || !valid_actor(look_at_actor)) {
        psx_vector c;
        actor_joint_point(ACTOR_TARGETS, 0, &c);
        out[0] = int16_t(c.x), out[1] = int16_t(c.y), out[2] = int16_t(c.z);
        return;
    }
    const actor_coord &r = battle_actors[look_at_actor].root;
    out[0] = r.tx, out[1] = r.ty, out[2] = r.tz;
}

// Angles run 4096 to a full turn and sine and cosine are 4.12, hence the shift. Angle 0 gives (x,
// z + r), 1024 gives (x - r, z) and 2048 gives (x, z - r).
void point_in_front(int32_t x, int32_t z, int32_t angle, int32_t r, int32_t *out_x,
                    int32_t *out_z) {
    *out_x = x - (psx_rsin(angle) * r >> 12);
    *out_z = z + (psx_rcos(angle) * r >> 12);
}

void place_in_front(battle_actor &b, const battle_actor &a, int32_t d, int32_t angle) {
    int32_t x = 0, z = 0;
    // Each length uses its own actor's scale: d = 200 with b.scale = 2048 gives 100, a.size = 300
    // with a.scale = 4096 gives 300, so B stands 400 away. B's height is left alone.
    point_in_front(a.root.tx, a.root.tz, angle, scaled(d, b.scale) + scaled(a.size, a.scale), &x,
                   &z);
    b.root.tx = int16_t(x);
    b.root.tz = int16_t(z);
}

move_task_data *add_move_task(task_routine routine, int32_t actor, int32_t n) {
    const int16_t s = add_actor_task(routine);
    if (s < 0) return nullptr;
    move_task_data &m = move_of(s);
    // Clearing first means the fields a caller leaves unset, such as the steps and the delay,
    // count as zero.
    m = {};
    m.mover = int16_t(actor);
    m.frames = int16_t(n);
    return &m;
}

void start_move_to_target(int32_t actor, int32_t dist, int32_t n, task_routine routine) {
    int16_t p[3];
    move_target_point(p);
    start_move_to(actor, dist, n, routine, p);
}

void start_move_to(int32_t actor, int32_t dist, int32_t n, task_routine routine,
                   const int16_t p[3]) {
    // The actor is not checked here, so callers must pass a valid index.
    battle_actor &self = battle_actors[actor];
    int32_t angle = 2048, radius = scaled(dist, self.scale);
    // Same test as in move_target_point, so the angle and radius worked out here belong to the
    // kind of point that function returns.
    if (multi_target_flag || !valid_actor(look_at_actor)) {
        int32_t count = 0, facing = 0, size = 0, scale = 0;
        for (int32_t i = 0; i < SCENE_ACTORS; i++) {
            if (!(target_mask >> i & 1)) continue;
            facing += battle_actors[i].home_facing;
            size += battle_actors[i].size;
            scale += battle_actors[i].scale;
            count++;
        }
        // No targets: straight at the point.
        if (count) {
            // Facing, size and scale are averaged over the actors in target_mask. Two targets of
            // sizes 200 and 400, both at scale 4096, add 300 to the radius; an average facing of
            // 2048 gives angle 0, on the +z side of the point.
            angle = 2048 - facing / count;
            radius += scaled(size / count, scale / count);
        }
    } else {
        const battle_actor &look = battle_actors[look_at_actor];
        // A single target uses its current face_angle, where the group case uses home_facing.
        angle = 2048 - actor_draw_states[look_at_actor].face_angle;
        radius += scaled(look.size, look.scale);
    }
    int32_t dx = 0, dz = 0;
    point_in_front(p[0], p[2], angle, radius, &dx, &dz);
    move_task_data *t = add_move_task(routine, actor, n);
    if (!t) return;
    move_task_data &m = *t;
    m.other = look_at_actor;
    // An actor that looks at itself keeps zero steps, so the task passes its frames without moving
    // it across the floor. Otherwise 800 units over 16 frames give a step of 50.
    if (look_at_actor != actor) {
        m.xstep = int16_t(divided(dx - self.root.tx, n));
        m.zstep = int16_t(divided(dz - self.root.tz, n));
    }
    // The scratch values are copied now, so later script writes do not alter a running move. Their
    // meaning depends on the routine: hop_task takes value_a as its curve, while leap_task and
    // jump_task take heights and frame counts. The counts keep only their low 8 bits.
    m.value_a = *scene_scratch_slots[0];
    m.value_b = *scene_scratch_slots[1];
    m.count_a = uint8_t(*scene_scratch_slots[2]);
    m.count_b = uint8_t(*scene_scratch_slots[3]);
    m.delay = move_delay;
}

void move_to_task(int32_t slot) {
    move_task_data &m = move_of(slot);
    battle_actor &a = mover_of(m);
    // The vertical step is worked out on the first call, before any delay is waited out and while
    // frames still holds the full count. Only movers from 4 up with a single valid target change
    // height; the rest move level.
    if (actor_tasks.slot[slot].word1++ == 0) {
        m.vstep = 0;
        if (m.mover >= 4 && !multi_target_flag && valid_actor(m.other)) {
            const battle_actor &o = battle_actors[m.other];
            m.vstep =
                int16_t(divided(scaled(o.root.ty, o.scale) - scaled(a.root.ty, a.scale), m.frames));
        }
    }
    // A delay of 3 spends three calls waiting, and the first step comes on the fourth.
    if (m.delay) {
        m.delay--;
        return;
    }
    // Clears the shared move_delay once this task's own wait is over, so moves set up later do not
    // inherit it.
    move_delay = 0;
    counted_step(slot, m, [&] { add_to(a, m.xstep, m.vstep, m.zstep); });
}

void hop_task(int32_t slot) {
    move_task_data &m = move_of(slot);
    battle_actor &a = mover_of(m);
    counted_step(slot, m, [&] {
        // Here delay is the column in the curve and not a wait. It starts from the value the
        // set-up stored, and the mask makes a hop longer than eight frames run through the curve
        // again.
        add_to(a, m.xstep, hop_curves[m.value_a & 7][m.delay & 7], m.zstep);
        m.delay++;
    });
}

void leap_task(int32_t slot) {
    move_task_data &m = move_of(slot);
    battle_actor &a = mover_of(m);
    const battle_actor &o = actor_or_none(m.other);
    // word1 is the phase: 0 sets up, 1 moves vertically by value_b for count_a frames, 2 travels
    // and comes down over count_b frames. The frame count given at set-up is overwritten.
    int16_t &phase = actor_tasks.slot[slot].word1;
    if (phase == 0) {
        m.frames = m.count_a;
        phase = 1;
    }
    if (phase == 1) {
        if (m.frames > 0) {
            add_to(a, 0, m.value_b, 0);
            m.frames--;
            return;
        }
        // Reached in the call that finds the first phase used up, and it falls through to the
        // first travel step, so no frame is lost between phases.
        m.frames = m.count_b;
        // The step is subtracted below, which takes ty toward value_a: from -1000 to 0 in 10
        // frames at scale 4096, vstep is -100 and each frame adds 100. The x and z steps were
        // divided by the set-up's frame count, so count_b must equal it for the actor to arrive.
        m.vstep = int16_t(divided(scaled(a.root.ty - m.value_a, o.scale), m.count_b));
        phase = 2;
    }
    counted_step(slot, m, [&] { add_to(a, m.xstep, -m.vstep, m.zstep); });
}

void jump_task(int32_t slot) {
    move_task_data &m = move_of(slot);
    battle_actor &a = mover_of(m);
    const battle_actor &o = actor_or_none(m.other);
    int16_t &phase = actor_tasks.slot[slot].word1;
    if (phase == 0) {
        m.frames = m.count_b;
        // The reverse order of leap_task: the actor first travels while going to height value_b
        // over count_b frames, then moves straight down or up over count_a frames.
        m.vstep = int16_t(divided(m.value_b - a.root.ty, m.count_b));
        phase = 1;
    }
    if (phase == 1) {
        if (m.frames > 0) {
            add_to(a, m.xstep, m.vstep, m.zstep);
            m.frames--;
            return;
        }
        m.frames = m.count_a;
        // Measured from value_b and not from the actor's actual height. With value_b = -800,
        // value_a = 0, scale 4096 and count_a = 8, vstep is -100 and each frame adds 100.
        m.vstep = int16_t(divided(scaled(m.value_b - m.value_a, o.scale), m.count_a));
        phase = 2;
    }
    counted_step(slot, m, [&] { add_to(a, 0, -m.vstep, 0); });
}

void return_home_task(int32_t slot) {
    move_task_data &m = move_of(slot);
    battle_actor &a = mover_of(m);
    // The wait comes before the first-call set-up, so the way home is measured from where the
    // actor stands when the wait ends. move_to_task does these in the opposite order.
    if (m.delay) {
        m.delay--;
        return;
    }
    // When the mover was its own look-at actor, the steps from the set-up stay as they are and
    // home is not used.
    if (actor_tasks.slot[slot].word1++ == 0 && m.other != m.mover && valid_actor(m.mover)) {
        const actor_position &h = actor_home_position[m.mover];
        m.xstep = int16_t(divided(h.x - a.root.tx, m.frames));
        m.zstep = int16_t(divided(h.z - a.root.tz, m.frames));
        m.vstep = int16_t(divided(h.y - a.root.ty, m.frames));
    }
    counted_step(slot, m, [&] { add_to(a, m.xstep, m.vstep, m.zstep); });
}

void turn_task(int32_t slot) {
    move_task_data &m = move_of(slot);
    battle_actor &a = mover_of(m);
    // xstep is an angle per frame here: 64 over 16 frames makes a quarter turn of 1024. The sum is
    // not reduced to one turn.
    counted_step(slot, m, [&] { a.root.rot_y = int16_t(a.root.rot_y + m.xstep); });
}

void rise_task(int32_t slot) {
    move_task_data &m = move_of(slot);
    battle_actor &a = mover_of(m);
    // start_move_to does not fill vstep, so whoever starts this task must set it.
    counted_step(slot, m, [&] { add_to(a, 0, m.vstep, 0); });
}

void slide_task(int32_t slot) {
    move_task_data &m = move_of(slot);
    battle_actor &a = mover_of(m);
    counted_step(slot, m, [&] { add_to(a, m.xstep, 0, m.zstep); });
}

// ---- sequence tasks

int16_t add_timed_sequence(task_routine routine, int32_t countdown, int32_t a, int32_t b) {
    const int16_t s = add_sequence_task(routine);
    // The arguments are cut to 16 bits. With the pool full nothing is stored and the negative slot
    // goes back to the caller.
    if (s >= 0) sequence_slot<timed_task_data>(s) = {int16_t(countdown), int16_t(a), int16_t(b)};
    return s;
}

namespace {

// Counts the task's countdown; 1 once it has run out.
int32_t counted_out(timed_task_data &t) {
    // A countdown of 3 returns 0 three times, so the work is done on the fourth call; 0 does it on
    // the first.
    if (t.countdown > 0) {
        t.countdown--;
        return 0;
    }
    return 1;
}

} // namespace

void flash_task(int32_t slot) {
    if (!counted_out(sequence_slot<timed_task_data>(slot))) return;
    fill_screen_colour(250, 250, 250);
    end_sequence_task(slot);
}

void delayed_effect_task(int32_t slot) {
    timed_task_data &t = sequence_slot<timed_task_data>(slot);
    // The countdown is tested first and stays at zero, so while the effect thread is busy the task
    // tries again each frame and the start is put off, not dropped.
    if (!counted_out(t) || script_effects.thread_busy()) return;
    script_effects.start_action_effect(t.a);
    end_sequence_task(slot);
}

void delayed_hit_mark_task(int32_t slot) {
    timed_task_data &t = sequence_slot<timed_task_data>(slot);
    if (!counted_out(t)) return;
    show_hit_mark(t.a, uint16_t(t.b));
    end_sequence_task(slot);
}

void delayed_sound_task(int32_t slot) {
    timed_task_data &t = sequence_slot<timed_task_data>(slot);
    if (!counted_out(t)) return;
    // acting_actor is read when the sound plays, not when the task was added. The cast restores
    // ids above 32767 that were stored as negative.
    play_battle_sound(uint16_t(t.a), int16_t(acting_actor), 0);
    end_sequence_task(slot);
}

void sound_aura_task(int32_t slot) {
    timed_task_data &t = sequence_slot<timed_task_data>(slot);
    // Ignores the countdown: sound and aura start on the task's first run.
    play_battle_sound(uint16_t(t.a), int16_t(acting_actor), 0);
    start_actor_aura(acting_actor, t.b);
    end_sequence_task(slot);
}

void camera_lock_task(int32_t slot) {
    camera_lock = 1;
    end_sequence_task(slot);
}

void display_limits_task(int32_t slot) {
    timed_task_data &t = sequence_slot<timed_task_data>(slot);
    if (!counted_out(t)) return;
    copy_party_display_limits(t.a, t.b);
    end_sequence_task(slot);
}

void action_name_task(int32_t slot) {
    // This task lives in the effect pool, so it must not be added through add_timed_sequence,
    // which fills a sequence slot. Here a is the number of frames to show the name.
    timed_task_data &t = effect_slot<timed_task_data>(slot);
    if (t.countdown > 0) {
        if (battle_running) t.countdown--;
        return;
    }
    if (t.a <= 0) {
        end_effect_task(slot);
        return;
    }
    // The text is requested again on each frame shown. Time runs down only while battle_running is
    // set, so with a = 30 the name lasts 30 running frames, and longer if the battle is held.
    if (valid_actor(acting_actor))
        btlmenu_request_text(battle_actors[acting_actor].action_kind,
                             actor_draw_states[acting_actor].help_text);
    if (battle_running) t.a--;
}

const uint8_t *actor_timeline(int32_t actor, int32_t t, int32_t *size) {
    if (!valid_actor(actor) || t < 0 || t >= 8) return nullptr;
    const battle_model *m = battle_actors[actor].model;
    if (!m || !m->header) return nullptr;
    // The header keeps eight little-endian 32-bit offsets from byte 36 on; timeline 2 has its
    // offset at byte 44. An offset of zero means the model has no such timeline.
    const int32_t at = 36 + 4 * t;
    if (at + 4 > m->header_size) return nullptr;
    const uint32_t off = le32(m->header + at);
    if (off == 0 || off >= uint32_t(m->header_size)) return nullptr;
    *size = m->header_size - int32_t(off);
    // The size reported runs to the end of the header, not to the end of this timeline, so readers
    // must stop at its end code. It is written only on success.
    return m->header + off;
}

void texture_timeline_task(int32_t slot) {
    timeline_task_data &t = sequence_slot<timeline_task_data>(slot);
    // A change of uv_generation since the start retires this task, so an outdated timeline stops
    // writing to the actor's texture offset.
    if (!valid_actor(t.actor) || actor_draw_states[t.actor].uv_generation != t.generation) {
        end_sequence_task(slot);
        return;
    }
    if (t.countdown > 0) {
        t.countdown--;
        return;
    }
    int32_t size = 0;
    const uint8_t *b = actor_timeline(t.actor, t.timeline, &size);
    if (!b) {
        end_sequence_task(slot);
        return;
    }
    actor_draw_state &d = actor_draw_states[t.actor];
    // A timeline that only jumps back would read for ever: one pass at most per frame.
    for (int32_t guard = 0; guard <= size; guard++) {
        if (t.pos >= size) {
            end_sequence_task(slot);
            return;
        }
        const uint8_t op = b[t.pos];
        // 0xFD takes four bytes: code, offset low, offset high, wait. FD 34 12 05 sets the offset
        // to 0x1234, lets five calls pass and reads on in the sixth.
        if (op == 0xFD) {
            if (t.pos + 4 > size) {
                end_sequence_task(slot);
                return;
            }
            d.uv_offset = uint16_t(b[t.pos + 2] << 8 | b[t.pos + 1]);
            d.uv_changed = 1;
            t.countdown = b[t.pos + 3];
            t.pos = int16_t(t.pos + 4);
            return;
        }
        // Back to the first byte within the same frame, so a loop adds no extra frame.
        if (op == 0xFE) {
            t.pos = 0;
            continue;
        }
        if (op == 0xFF) {
            end_sequence_task(slot);
            return;
        }
        // Any other byte is skipped and costs one frame.
        t.pos++;
        return;
    }
}

// ---- hit display

namespace {

// One bit per actor in each mask; when both are set, mask 5 wins and only its barrier is shown.
// The target must be a valid index, since it is used as a shift.
void start_reaction_visual(int32_t target) {
    if (result_flag_masks[5] >> target & 1)
        start_barrier_mba(target);
    else if (result_flag_masks[4] >> target & 1)
        start_barrier_ba(target);
}

struct hit_mark_data {
    int16_t countdown;
    int16_t actor;
    uint16_t kind;
};

// The countdown field is not looked at: the mark appears on the task's first run.
void hit_mark_task(int32_t slot) {
    const hit_mark_data &h = sequence_slot<hit_mark_data>(slot);
    show_hit_mark(h.actor, h.kind);
    end_sequence_task(slot);
}

void show_hit(const hit_display_data &d) {
    start_reaction_visual(d.target);
    script_effects.spawn_damage_number(d.show_flags, d.shown_value, d.target);
    // The row and entry go to display_limits_task, which copies the limits on its fourth run.
    add_timed_sequence(display_limits_task, 3, d.row, d.entry);
}

// 1 once the delay has run out.
int32_t delay_over(hit_display_data &d) {
    if (d.delay > 0) {
        d.delay--;
        return 0;
    }
    return 1;
}

} // namespace

void add_hit_display(void (*routine)(int32_t slot), int32_t target, const damage_entry &e,
                     int32_t delay) {
    // With the pool full, this hit gets no display and the caller is not told.
    const int16_t s = add_effect_task(routine);
    if (s < 0) return;
    hit_display_data &h = effect_slot<hit_display_data>(s);
    h = {};
    h.delay = int16_t(delay);
    h.entry = e.value_index;
    h.target = int16_t(target);
    h.shown_value = e.shown_value;
    // The hitter and the hidden flag are copied from globals now, because those may have changed
    // by the time the delay runs out.
    h.hitter = acting_actor;
    h.show_flags = e.show_flags;
    h.sound = e.sound;
    // A mark of -1 becomes 0xFFFFFFFF, whose low byte of 0xFF hit_finish reads as no mark.
    h.hit_mark = uint32_t(int32_t(e.hit_mark));
    h.damage_hidden = hit_damage_hidden;
    h.row = uint8_t(e.result_index);
}

void hit_display_command_task(int32_t slot) {
    hit_display_data &d = effect_slot<hit_display_data>(slot);
    if (!delay_over(d)) return;
    // The command form only shows the result: no flash and no hit_finish, and damage_hidden is not
    // consulted. An entry of -1 shows nothing.
    if (d.entry != -1 && valid_actor(d.target)) show_hit(d);
    end_effect_task(slot);
}

void hit_display_task(int32_t slot) {
    hit_display_data &d = effect_slot<hit_display_data>(slot);
    if (!delay_over(d)) return;
    if (d.show_flags & SHOW_FLASH) fill_screen_colour(250, 250, 250);
    if (valid_actor(d.target)) {
        // Hiding the damage or having no entry skips only the number and its visuals; hit_finish
        // still runs, so the target's reaction does not depend on what is displayed.
        if (d.entry != -1 && d.damage_hidden != 1) show_hit(d);
        hit_finish(d);
    }
    end_effect_task(slot);
}

void hit_finish(const hit_display_data &d) {
    // Used as an index without a check, so callers must have tested the target first, as
    // hit_display_task does.
    const int32_t t = d.target;
    battle_actor &target = battle_actors[t];
    actor_draw_state &td = actor_draw_states[t];
    if (d.sound != -1) {
        // A shown value of -1 from a hitter of 4 or above plays sound 5 in place of the entry's
        // own.
        const int32_t id = d.shown_value == -1 && d.hitter >= 4 ? 5 : d.sound;
        play_battle_sound(uint16_t(id), int16_t(t), 0);
    }
    if ((d.hit_mark & 0xFF) != 0xFF) {
        const int16_t s = add_sequence_task(hit_mark_task);
        if (s >= 0) {
            // Bit 0x100 is added when the acting actor's first screen coordinate is smaller than
            // the target's: kind 0x0003 becomes 0x0103.
            uint16_t kind = uint16_t(d.hit_mark & 0xFFFF);
            if (valid_actor(acting_actor) &&
                actor_screen_pos[acting_actor][0] < actor_screen_pos[t][0])
                kind |= 0x100;
            sequence_slot<hit_mark_data>(s) = {0, int16_t(t), kind};
        }
    }
    const int32_t dying = result_flag_masks[2] >> t & 1;
    // An actor that hit itself gets no ordinary reaction. If it survives, only an action record of
    // type 3 marks it done; if it is dying, actors from 4 up start their hit script and 0 to 3 are
    // left alone.
    if (d.hitter == t) {
        if (!dying) {
            if (action_records[action_index & 63].type == 3) target.action_done = 1;
        } else if (t >= 4) {
            target.script_id = target.hit_script;
            target.script_flags |= SCRIPT_RESTART;
            td.flags |= DRAW_HIT_REACTION;
            hit_reaction_actor = uint8_t(t);
        }
        return;
    }
    // With no hit script to play, actors 0 to 3 count as done at once. From 4 up, the death
    // animation starts for a dying target, or for one already downed during indexed hits.
    if (target.hit_script == NO_HIT_SCRIPT) {
        if (t < 4)
            target.action_done = 1;
        else if (dying || (indexed_hits && (td.flags & DRAW_DOWNED)))
            start_own_death_animation(t, 1);
        return;
    }
    // The target now has a reaction to play, so it no longer counts as done.
    target.action_done = 0;
    target.script_id = target.hit_script;
    // Must follow the hit_script assignment, since on this stage script 1 replaces it in the cases
    // tested below.
    if (scene_stage_id == 78) {
        const battle_actor &acting = actor_or_none(acting_actor);
        if ((indexed_hit_count == 15 && acting.action_kind == LIMIT_TYPE &&
             acting.action_id == 6) ||
            action_target == 4) {
            target.script_id = 1;
            battle_ai_memory.actors[4].idle_pose = 5;
        }
    }
    td.flags |= DRAW_HIT_REACTION;
    target.script_flags |= SCRIPT_RESTART;
    hit_reaction_actor = uint8_t(t);
    const battle_actor &acting = actor_or_none(acting_actor);
    const int32_t blue21 = acting.action_kind == BLUE_TYPE && acting.action_id == 21;
    if (blue21 || !valid_actor(action_target)) return;
    const battle_actor &at = battle_actors[action_target];
    const uint32_t sb = actor_draw_states[action_target].status_bits;
    // Turns action_target, which need not be the actor hit, back to its face_angle. Several
    // targets, keep_target_facing, or one of the tested model or status bits leaves its rotation
    // as it is.
    if ((at.model_flags & 0x40) || multi_target_flag || (sb & (1u << 14)) || (sb & (1u << 10)) ||
        keep_target_facing)
        return;
    battle_actors[action_target].root.rot_y = actor_draw_states[action_target].face_angle;
}

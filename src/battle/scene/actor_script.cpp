// The actor-script interpreter: the script table, the built-in scripts, the frame's
// command loop and the animation stepper.
#include "battle/scene/actor_script.h"

#include <cstring>
#include <iterator>

#include "battle/fx/dispatch.h"
#include "battle/fx/effect_thread.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/own/deaths.h"
#include "battle/scene/damage_numbers.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/models/battle_model.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_script_ops.h"
#include "battle/scene/scene_models.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "polygon/anm.h"

// Runs each actor's byte script for a frame and steps its animation. run_actor_script finds the
// bytes for the actor's script_id, sets up the shared script_regs, and runs commands until one
// ends the frame, an animation is started or the script stops; idle_step then moves the animation
// on. Commands are read only while anim_ended is set, so a playing animation holds its script
// back. The read position lives in the battle actor, so the script resumes there on a later frame.
uint8_t cursor_suppress_used;
uint8_t keep_target_facing;
uint8_t hit_damage_hidden;
uint8_t move_delay;
uint8_t idle_offset_counter;
int32_t transform_form;
uint8_t slide_sound_played;
// Set by idle_step for an actor whose idle animation is held still. All actors share it, so
// run_actor_script clears it before each actor's turn.
int32_t script_hold_frame;
uint8_t hit_reaction_actor;
uint8_t scene_state_bytes[16];
uint8_t indexed_hits;
uint8_t indexed_hit_count;
uint16_t result_flag_masks[6];

// One set of registers serves all actors in turn. The read functions take the bytes from here but
// the position from the actor passed in, so that actor must be the one being run.
actor_script_regs script_regs;

namespace {

int32_t thread_busy(void) {
    return magic_thread_busy != 0;
}
void hit_events(uint16_t mask, int32_t delay, int32_t interval) {
    // The narrowing keeps the low 16 bits, so the script commands must pass values that fit an
    // int16_t.
    schedule_hit_events(mask, int16_t(delay), int16_t(interval));
}
void list_events(int32_t delay, int32_t index) {
    schedule_list_events(int16_t(delay), int16_t(index));
}
void limit_hit(int32_t k, uint16_t mask, int32_t actor) {
    if (k >= 0 && k < LIMIT_HIT_STARTS) start_effect_entry(start_fx_rova1_hit[k], mask, actor);
}
// The arguments arrive in the reverse of the order spawn_damage_number takes them.
void damage_number(int32_t show_flags, int32_t value, int32_t actor) {
    spawn_damage_number(actor, value, uint32_t(show_flags));
}
// The transformation forms' model files: the four creature forms, which have no weapons,
// then the three forms of the one member who changes form in battle (by its form nibble).
constexpr const char *TRANSFORM_MODEL_FILES[TRANSFORM_FORMS] = {
    "WULF.DAT",    "GRIMHULK.DAT", "DIREFACE.DAT", "UMBRA.DAT",
    "HALVRIN.DAT", "HALVRIN2.DAT", "HALVRIN3.DAT"};
constexpr int32_t FORMS_WITHOUT_WEAPONS = 4;

// Null for a form outside the table. Forms 0-3 are loaded as having no weapons: form 3 passes
// true, form 4 false.
battle_model *transform_model(int32_t form, int32_t) {
    if (form < 0 || form >= TRANSFORM_FORMS) return nullptr;
    return scene_load_form_model(TRANSFORM_MODEL_FILES[form], form < FORMS_WITHOUT_WEAPONS);
}

// Filled by position, so the order here must follow the members of actor_script_effects.
constexpr actor_script_effects default_effects = {
    thread_busy,    preload_action_effect, start_action_effect, start_item_effect,
    hit_events,     list_events,           limit_hit,           damage_number,
    transform_model};

struct builtin {
    int32_t id;
    const uint8_t *bytes;
    int32_t size;
};

const uint8_t s46[] = {0xCE, 0xC2, 0x00, 0xF4, 0x01, 0xF3, 0xEE, 0xCD,
                       0xC2, 0x00, 0xF6, 0xF4, 0x01, 0xF3, 0xEE};
const uint8_t s47[] = {0xB7, 0xF4, 0x01, 0xF3, 0xEE};
const uint8_t s48[] = {0xCE, 0xE5, 0xF2, 0xE5, 0xF4, 0x01, 0xF3, 0xEE,
                       0xCD, 0xE5, 0xF6, 0xE5, 0xF4, 0x01, 0xF3, 0xEE};
const uint8_t s49[] = {0xE5, 0xC8, 0x00, 0x00, 0x56, 0x00, 0x06, 0xF4, 0x06, 0xF3, 0xE3, 0xEE};
const uint8_t s50[] = {0xE5, 0xC8, 0x00, 0x00, 0xAA, 0xFF, 0x06, 0xF4, 0x06, 0xF3, 0xE3, 0xEE};
const uint8_t s52[] = {0xE8, 0xC9, 0xF4, 0x01, 0xF3, 0xCA, 0xEC, 0xEE};
const uint8_t s53[] = {0x00, 0xE0, 0xF4, 0x19, 0xF3, 0xFA, 0xE5, 0xEE};
const uint8_t s54[] = {0xFC, 0x03, 0xED, 0xA5, 0xEA, 0x0C, 0x0D, 0x0E, 0x04, 0xFA, 0xE5, 0xEE};
const uint8_t s55[] = {0xFC, 0x03, 0xED, 0xA4, 0xEA, 0x0C, 0x0D, 0x0E, 0x04, 0xFA, 0xE5, 0xEE};
const uint8_t s56[] = {0xFC, 0x03, 0xED, 0xE6, 0xEA, 0x0C, 0x0D, 0x0E, 0x04, 0xFA, 0xE5, 0xEE};
const uint8_t s57[] = {0xE7, 0x00, 0xE1, 0xC5, 0xF3, 0x00, 0xEE};
const uint8_t s58[] = {0xEE};
const uint8_t s59[] = {0x00, 0xEE};

// sizeof gives the script's length only because each s##n is an array; a pointer would give the
// pointer's size, and script_op would stop at the wrong byte.
#define BUILTIN(n)                                                                                 \
    { n, s##n, int32_t(sizeof s##n) }
// Keep the ids ascending: builtin_actor_script takes the first and last entries as the range it
// searches. 51 has no entry, so that id falls through to the model's own table.
const builtin builtins[] = {BUILTIN(46), BUILTIN(47), BUILTIN(48), BUILTIN(49), BUILTIN(50),
                            BUILTIN(52), BUILTIN(53), BUILTIN(54), BUILTIN(55), BUILTIN(56),
                            BUILTIN(57), BUILTIN(58), BUILTIN(59)};
#undef BUILTIN

constexpr int16_t SCRIPT_APPEAR = 57;
constexpr int32_t SCRIPT_READS_PER_FRAME = 4096;

// Where an actor's script spent a frame's reads without yielding. It stays stopped there,
// as a script run off its end does, until the actor is given a script again: reading the
// same loop every frame would cost the frame and never end the actor's part.
struct stall_mark {
    const uint8_t *script;
    int32_t pos;
};
// One mark per actor; a null script means not stalled.
stall_mark stalled[SCENE_ACTORS];

} // namespace

actor_script_effects script_effects = default_effects;

void reset_script_effects(void) {
    script_effects = default_effects;
}

const uint8_t *builtin_actor_script(int32_t id, int32_t *size) {
    // Every actor asks each frame, nearly always for a script of its model.
    if (id < builtins[0].id || id > builtins[std::size(builtins) - 1].id) return nullptr;
    for (const builtin &b : builtins)
        if (b.id == id) {
            if (size) *size = b.size;
            return b.bytes;
        }
    return nullptr;
}

// The table borrows the model's header and file name, so it is valid only as long as the model is.
// Without a header it is empty, and only the built-in scripts can be found.
actor_script_table actor_scripts_of(const battle_model *model) {
    if (!model || !model->header || model->header_size <= 0) return {nullptr, 0, nullptr};
    return {model->header, model->header_size,
            model->header_file[0] ? model->header_file : nullptr};
}

const uint8_t *actor_script_bytes(const actor_script_table &table, int32_t id, int32_t *size) {
    // Built-in scripts come first: they hide a model's entries with the same ids and work with no
    // model at all.
    if (const uint8_t *b = builtin_actor_script(id, size)) return b;
    if (!table.block || id < 0 || id >= ACTOR_SCRIPT_COUNT) return nullptr;
    // The header holds a table of 4-byte little-endian offsets from its own start; id 5 is read 20
    // bytes into that table.
    const int64_t at = ACTOR_SCRIPT_TABLE_AT + 4 * int64_t(id);
    if (at + 4 > table.size) return nullptr;
    const uint32_t offset = le32(table.block + at);
    if (offset >= uint32_t(table.size)) return nullptr;
    // The script's own length is not stored, so the limit is what remains of the header, capped at
    // ACTOR_SCRIPT_MAX: offset 900 in a 1000-byte header leaves at most 100 bytes.
    const int32_t left = table.size - int32_t(offset);
    if (size) *size = left < ACTOR_SCRIPT_MAX ? left : ACTOR_SCRIPT_MAX;
    return table.block + offset;
}

void restart_actor_script(int32_t actor) {
    battle_actor &a = battle_actors[actor];
    // Marking the animation as ended lets run_actor_script read commands at once instead of
    // waiting for the old animation.
    a.anim_ended = 1;
    a.script_pos = 0;
    a.script_wait = 0;
    stalled[actor] = {};
}

uint16_t read_script_u16(int32_t actor, const uint8_t *script) {
    (void)script;
    // Two statements fix the order of the reads, low byte first: 0x34, 0x12 gives 0x1234. Inside
    // one expression the compiler could make the calls in either order.
    const uint8_t lo = script_next(actor);
    const uint8_t hi = script_next(actor);
    return uint16_t(lo | hi << 8);
}

int32_t script_op(int32_t actor) {
    battle_actor &a = battle_actors[actor];
    if (!script_regs.script || a.script_pos >= script_regs.size) {
        // The error is printed once per run or script switch, however many operands are then read
        // past the end.
        if (!script_regs.overrun) {
            // A script the model's header lacks, or one that runs past it, is the header's
            // fault.
            const actor_script_table &t = script_regs.table;
            const bool in_header = t.block && t.file &&
                                   (!script_regs.script || (script_regs.script >= t.block &&
                                                            script_regs.script < t.block + t.size));
            data_file_reading reading(in_header ? t.file : debug_data_file_read());
            debug_printf("ERROR: ACTOR %d SCRIPT %d READ PAST ITS END\n", int(actor),
                         int(a.script_id));
        }
        script_regs.overrun = 1;
        return -1;
    }
    return script_regs.script[a.script_pos++];
}

// An operand past the end reads as 0, so the command still completes; the overrun flag it leaves
// is what stops the script.
uint8_t script_next(int32_t actor) {
    const int32_t b = script_op(actor);
    return b < 0 ? 0 : uint8_t(b);
}

// Two's complement: bytes 0xFE, 0xFF give -2.
int16_t script_s16(int32_t actor) {
    return int16_t(read_script_u16(actor, script_regs.script));
}

// For use inside the command loop, after script_id has been changed: the loop goes straight on
// with the new script's first byte, looked up in the same table.
void switch_actor_script(int32_t actor) {
    int32_t size = 0;
    script_regs.script =
        actor_script_bytes(script_regs.table, battle_actors[actor].script_id, &size);
    script_regs.size = script_regs.script ? size : 0;
    script_regs.overrun = 0;
    restart_actor_script(actor);
}

void play_actor_animation(int32_t actor, uint8_t n) {
    battle_actors[actor].anim = n;
    actor_aux_coords[actor].counter = 0;
    actor_draw_states[actor].anim_counter = 0;
    // Ends the command loop, so that idle_step takes the animation's first step in this same
    // frame. The frame number was already zeroed before the commands were read.
    script_regs.running = 0;
}

void advance_actor_animation(int32_t actor) {
    battle_actor &a = battle_actors[actor];
    const battle_model *m = a.model;
    if (!m) return;
    a.bone_count = int16_t(m->skel ? m->skel->bone_count : 0);
    // Stays -1 unless an animation is found below. The failure paths also set anim_ended, so a
    // script waiting on a missing animation goes on instead of hanging.
    a.anim_index = -1;
    if (a.anim < 0) return;
    // For party members 44-51 select the limit pack's animations 0-7; for other actors they are
    // ordinary animation numbers.
    if (actor < 3 && a.anim >= 44 && a.anim <= 51) {
        const int32_t k = a.anim - 44;
        if (!m->limit_anims) {
            a.anim_ended = 1;
            return;
        }
        a.extra_anim = 1;
        const anim *an = k < m->limit_anim_count ? m->limit_anims[k] : nullptr;
        if (!an) {
            a.anim_ended = 1;
            return;
        }
        a.anim_index = k;
        a.prev_frame = a.frame;
        a.frame++;
        if (a.frame >= an->frame_count) {
            a.frame = an->frame_count > 0 ? an->frame_count - 1 : 0;
            a.anim_ended = 1;
        } else {
            a.anim_ended = 0;
        }
        return;
    }
    a.extra_anim = 0;
    if (a.anim >= m->anim_count) {
        a.anim_ended = 1;
        debug_printf("ANM ERROR: TOTAL ANIMATIONS %d CURRENT ANIMATION %d \n", int(m->anim_count),
                     int(a.anim));
        return;
    }
    a.anim_index = a.anim;
    const anim *an = m->anims ? m->anims[a.anim] : nullptr;
    if (!an) {
        a.anim_ended = 1;
        debug_printf("ANM ERROR: ANIMATION == 0: TOTAL ANIMATIONS %d CURRENT ANIMATION %d \n",
                     int(m->anim_count), int(a.anim));
        return;
    }
    // pose_actor draws prev_frame, so frame 0 is shown before the count moves on. With 3 frames,
    // successive steps pose 0, 1 and 2; the third clamps frame to 2 and sets anim_ended.
    a.prev_frame = a.frame;
    if (!script_hold_frame) a.frame++;
    if (a.frame >= an->frame_count) {
        a.frame = an->frame_count > 0 ? an->frame_count - 1 : 0;
        a.anim_ended = 1;
    } else {
        a.anim_ended = 0;
    }
}

void end_actor_part(int32_t actor) {
    if (!valid_actor(actor)) return;
    // Only the action is marked done; script_id and the read position are kept.
    battle_actors[actor].action_done = 1;
    actor_draw_states[actor].flags &= uint16_t(~(DRAW_ORDERED | DRAW_HIT_REACTION));
}

void start_death_animation_kind(int32_t actor, int32_t kind, int32_t value) {
    if (!valid_actor(actor)) return;
    actor_draw_state &d = actor_draw_states[actor];
    // 4096 is a scale of 1.0. Once the axis-scale flag is set pose_actor uses these values, so
    // leftovers from an earlier effect would resize the actor at once.
    for (int16_t &s : d.draw_scale)
        s = 4096;
    d.flags |= DRAW_AXIS_SCALE;
    start_death_animation(actor, kind, value);
}

void start_own_death_animation(int32_t actor, int32_t value) {
    if (!valid_actor(actor)) return;
    start_death_animation_kind(actor, combatant_views[actor].death_kind, value);
}

namespace {

void idle_step(int32_t actor) {
    battle_actor &a = battle_actors[actor];
    actor_draw_state &d = actor_draw_states[actor];
    if (d.flags & DRAW_FROZEN) return;
    d.anim_counter++;
    // anim_speed affects only the idle script; any other script plays at normal speed.
    if (a.script_id != actor_idle_script[actor]) {
        advance_actor_animation(actor);
        return;
    }
    switch (d.anim_speed) {
    case 1:
        advance_actor_animation(actor);
        advance_actor_animation(actor);
        break;
    case 2:
        // Steps on odd scene frames only, which is half speed.
        if (scene_frame_counter_of() & 1) advance_actor_animation(actor);
        break;
    case 3:
        actor_aux_coords[actor].counter = 0;
        script_hold_frame = 1;
        advance_actor_animation(actor);
        break;
    default:
        advance_actor_animation(actor);
        break;
    }
}

} // namespace

void run_actor_script(int32_t actor, const actor_script_table &table) {
    if (!valid_actor(actor)) return;
    if (script_paused()) return;
    battle_actor &a = battle_actors[actor];
    script_hold_frame = 0;
    script_regs.running = 1;
    script_regs.overrun = 0;
    script_regs.table = table;
    int32_t size = 0;
    script_regs.script = actor_script_bytes(table, a.script_id, &size);
    script_regs.size = script_regs.script ? size : 0;
    // enemy_draw_pass draws an enemy only while this flag is set, so it is raised before the
    // script's first command.
    if (a.script_id == SCRIPT_APPEAR) a.state_flags |= ACTOR_PRESENT;
    // A one-time request: it is cleared here, or the script would start over every frame.
    if (a.script_flags & SCRIPT_RESTART) {
        restart_actor_script(actor);
        a.script_flags &= uint8_t(~SCRIPT_RESTART);
    }
    if (a.anim_ended) {
        a.frame = 0;
        // The null test keeps an empty mark from matching a missing script, which must reach
        // script_op to be reported.
        if (script_regs.script && stalled[actor].script == script_regs.script &&
            stalled[actor].pos == a.script_pos) {
            end_actor_part(actor);
            return;
        }
        // Scripts that only hand over to each other would read for ever.
        int32_t reads = 0;
        while (script_regs.running) {
            // Counts commands, not operand bytes: 4096 may run, and the next one marks the stall.
            if (++reads > SCRIPT_READS_PER_FRAME) {
                debug_printf("ERROR: ACTOR %d SCRIPT %d NEVER YIELDS\n", int(actor),
                             int(a.script_id));
                stalled[actor] = {script_regs.script, a.script_pos};
                end_actor_part(actor);
                return;
            }
            const int32_t op = script_op(actor);
            // Overrun is tested as well because a command whose operands ran past the end may have
            // moved the position back inside the script.
            if (op < 0 || script_regs.overrun) {
                // Past the end: a stop, so the actor is done until it is given a new script
                // and the action goes on.
                end_actor_part(actor);
                return;
            }
            script_regs.op = uint8_t(op);
            // This return skips idle_step, so the animation is not stepped here; leaving the loop
            // through running does reach it.
            if (run_script_command(actor, script_regs.op) == SCRIPT_END_FRAME) return;
        }
    }
    idle_step(actor);
}

void reset_actor_script_state(void) {
    cursor_suppressed = cursor_suppress_used = 0;
    keep_target_facing = hit_damage_hidden = 0;
    move_delay = idle_offset_counter = 0;
    transform_form = 0;
    script_hold_frame = 0;
    hit_reaction_actor = 0;
    memset(scene_state_bytes, 0, sizeof scene_state_bytes);
    indexed_hits = indexed_hit_count = 0;
    memset(result_flag_masks, 0, sizeof result_flag_masks);
    script_regs = {};
    // A script loaded later could lie at the same address, and an old mark would stop it before
    // its first command. script_effects is not touched here; reset_script_effects restores it.
    memset(stalled, 0, sizeof stalled);
}

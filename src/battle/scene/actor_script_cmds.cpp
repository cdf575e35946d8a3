// The actor-script commands, one case each. Indices a script gives (bones, joints, slots,
// tables) are checked: a command whose index names nothing is skipped after its operands.
#include <cstring>

#include "battle/battle.h"
#include "battle/fx/dispatch.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_trail.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/hitmark.h"
#include "battle/fx/own/messages.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/rules/action_queue.h"
#include "battle/fx/scratch_cells.h"
#include "menu/game_state.h"
#include "battle/rules/gauges.h"
#include "battle/rules/scene_load.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/actor_script_ops.h"
#include "battle/scene/battle_sound.h"
#include "battle/scene/camera.h"
#include "battle/scene/playback.h"
#include "battle/scene/scene.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/scene_start.h"
#include "battle/scene/stage_draw.h"
#include "dbg/dbg.h"
#include "battle/fx/fx_slots.h"
#include "graphics/psx.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/party.h"
#include "sound/sound.h"

namespace {

// Indexed by the low four bits of runtime byte 1041, so sixteen entries cover any value: a low
// nibble of 0 gives 200, the others 320. Only command 0x96 uses it; 0xAD and 0xDB read the length
// from the script.
constexpr int16_t gun_lengths[16] = {200, 320, 320, 320, 320, 320, 320, 320,
                                     320, 320, 320, 320, 320, 320, 320, 320};

int32_t is_party(int32_t actor) {
    // Slot 3 is outside this range, although the layout tests below that use `actor < 4` group it
    // with slots 0-2. Enemies are tested as `actor >= 4`.
    return actor >= 0 && actor < 3;
}

int32_t party_slot_filled(int32_t actor) {
    // The range test comes first so that combatant_views is read only for slots 0-2; a
    // character_id of 255 counts as an empty slot.
    return is_party(actor) && combatant_views[actor].character_id != 255;
}

// Reads the slot's runtime record as raw bytes at offset `at`. Neither argument is checked here,
// so callers test party_slot_filled first.
uint8_t runtime_byte(int32_t slot, int32_t at) {
    return reinterpret_cast<const uint8_t *>(&party_runtime[slot])[at];
}

// Restores position only; the actor's facing stays as it is. The index is not checked, so a caller
// using a shared actor word must pass it through valid_actor first, as 0xA6 does.
void go_home(int32_t actor) {
    battle_actor &a = battle_actors[actor];
    a.root.tx = actor_home_position[actor].x;
    a.root.ty = actor_home_position[actor].y;
    a.root.tz = actor_home_position[actor].z;
}

// Angles count 4096 to a full turn and the sine and cosine are scaled by 4096, which the shift by
// 12 removes. The step is subtracted: at angle 0 a dist of 258 lowers tz by 258, and at 2048 it
// raises tz by 258.
void step_along(battle_actor &a, int32_t angle, int32_t dist) {
    a.root.tx = int16_t(a.root.tx - (psx_rsin(angle) * dist >> 12));
    a.root.tz = int16_t(a.root.tz - (psx_rcos(angle) * dist >> 12));
}

// Skips past the next byte `label` (an operand byte of that value counts too, as the
// scripts were written for a plain scan).
void skip_past(int32_t actor, uint8_t label) {
    // On a match the position rests on the byte after the label. Without one it ends at the
    // script's size, or, in a 256-byte script, back where it began after a full round. script_regs
    // must already describe this actor's script.
    battle_actor &a = battle_actors[actor];
    // The position is a byte: in a script of the full 256 bytes it wraps, so the scan is
    // bounded by the script's length, not by its end.
    for (int32_t n = 0; n < script_regs.size && a.script_pos < script_regs.size; n++)
        if (script_regs.script[a.script_pos++] == label) return;
}

// Ends the actor's part before the switch, so its order and hit-reaction flags do not carry over
// into the idle script. The idle id is taken afresh from the combatant's pose, and script_id is
// set before switch_actor_script is called.
void back_to_idle(int32_t actor) {
    end_actor_part(actor);
    actor_idle_script[actor] = combatant_views[actor].pose;
    battle_actors[actor].script_id = actor_idle_script[actor];
    switch_actor_script(actor);
}

// Plays animation n and advances it as many frames as the last one had run (catch up).
void play_caught_up(int32_t actor, uint8_t n) {
    // Read before the new animation starts, so that the count is the old animation's whatever
    // play_actor_animation does to the counter.
    const int32_t catch_up = actor_draw_states[actor].anim_counter;
    play_actor_animation(actor, n);
    for (int32_t i = 0; i < catch_up; i++)
        advance_actor_animation(actor);
}

// Face by layout (0xE5).
void face_by_layout(int32_t actor) {
    battle_actor &a = battle_actors[actor];
    // Layout 1 turns enemies only, layout 2 turns slots 0-3 only. An actor its layout does not
    // name keeps its home_facing, but rot_y is still set from it at the end.
    const int32_t enemy = actor >= 4;
    switch (battle_layout) {
    case 1:
        if (enemy) a.home_facing = 2048;
        break;
    case 2:
        if (actor < 4) a.home_facing = 2048;
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        // Layout 4 turns slots 0-3, and only for a single-target action that the actor is not
        // aiming at itself; layouts 3, 5 and 6 turn enemies only.
        const int32_t applies = battle_layout == 4
                                    ? actor < 4 && !multi_target_flag &&
                                          !(actor == action_target && actor == acting_actor)
                                    : enemy;
        // Leaves the switch, not the function, so rot_y is still brought back to the unchanged
        // home_facing.
        if (!applies) break;
        // The actor takes the facing opposite its counterpart: the acting actor looks to the
        // target, everyone else to the acting actor. A counterpart at 0 gives 2048; any other
        // facing gives 0.
        if (actor == acting_actor)
            a.home_facing = actor_or_none(action_target).home_facing == 0 ? 2048 : 0;
        else
            a.home_facing = actor_or_none(acting_actor).home_facing == 0 ? 2048 : 0;
        break;
    }
    default:
        break;
    }
    a.root.rot_y = a.home_facing;
}

// Counts the side masks that still have an enemy present, so the result is 0, 1 or 2. With
// side_masks[0] at 0x30 and only slot 5 present (0x20), the first side counts. 0xB8 takes an actor
// out of this count by clearing ACTOR_PRESENT.
int32_t enemy_sides_holding(void) {
    uint16_t present = 0;
    for (int32_t i = 4; i < SCENE_ACTORS; i++)
        if (battle_actors[i].state_flags & ACTOR_PRESENT) present |= uint16_t(1u << i);
    return ((side_masks[0] & present) != 0) + ((side_masks[1] & present) != 0);
}

// Makes the enemy `rel` slots away run script s: from slot 4, a rel of 2 orders slot 6. Results
// outside 4-9 are ignored.
void order_actor(int32_t actor, int32_t rel, uint8_t s) {
    const int32_t o = actor + rel;
    if (o < 4 || o > 9) return;
    battle_actor &self = battle_actors[actor];
    battle_actor &other = battle_actors[o];
    const uint16_t flags = actor_draw_states[actor].flags;
    int32_t go = 0, turn = 0;
    // An actor not itself under orders may order any present neighbour and hands it its own
    // facing. One that is under orders passes them on only during a hit reaction, and with several
    // targets only if it is hit_reaction_actor; otherwise neighbours could go on ordering each
    // other.
    if (!(flags & DRAW_ORDERED)) {
        go = (other.state_flags & ACTOR_PRESENT) != 0;
        turn = 1;
    } else if (flags & DRAW_HIT_REACTION) {
        go = multi_target_flag ? actor == hit_reaction_actor : 1;
    }
    if (!go) return;
    if (turn) {
        other.home_facing = self.home_facing;
        other.root.rot_y = other.home_facing;
    }
    // The restart flag makes the new script begin from its start, and clearing action_done makes a
    // wait such as 0x9E hold until the ordered actor finishes. DRAW_ORDERED stays until
    // end_actor_part clears it.
    other.script_id = s;
    other.script_flags |= SCRIPT_RESTART;
    other.action_done = 0;
    actor_draw_states[o].flags |= DRAW_ORDERED;
}

// Aims at action_target whatever command calls it. A joint of -1, as 0x96 and 0xDB pass, stands in
// place of an entry from the actor's joints.
void gun_fire(int32_t actor, int32_t joint, int16_t len, uint8_t a, uint8_t b) {
    start_gun_fire(int16_t(action_target), actor, joint, len, a, b);
}

// The party member takes the model of transform_form: its slot's model is replaced, its
// animation starts over and its set-up is read again from the new header. Only a party
// slot has a model of its own to replace.
int32_t transform_command(int32_t actor, uint8_t s) {
    // The caller has already read the operand, so returning here leaves the script position on the
    // next command.
    if (!is_party(actor)) return SCRIPT_GO_ON;
    battle_actor &a = battle_actors[actor];
    if (battle_model *m = script_effects.load_transform_model(transform_form, actor)) {
        put_party_model(actor, m);
        set_up_party_actor(actor);
    } else {
        // The old form stays: the actor keeps a model to play its scripts with.
        debug_printf("ERROR: TRANSFORMATION %d COULD NOT BE LOADED\n", int(transform_form));
    }
    // Runs after a failed load too: the animation is cleared and the script changes to s even when
    // the old model stays.
    a.anim = 0;
    a.frame = a.prev_frame = 0;
    a.anim_index = 0;
    a.extra_anim = 0;
    a.script_id = s;
    // The idle script is changed along with the current one, so a later 0xFE goes back to s rather
    // than to the script of the old form.
    battle_ai_memory.actors[actor].idle_pose = s;
    actor_idle_script[actor] = s;
    a.script_flags |= SCRIPT_RESTART | SCRIPT_FADE_IN_REQUEST;
    a.state_flags &= uint8_t(~ACTOR_SUSPENDED);
    play_battle_sound(729, int16_t(actor), 0);
    // Ends the frame at once, so no further bytes of the old script are carried out after the
    // restart request.
    return SCRIPT_END_FRAME;
}

} // namespace

// Carries out one command whose byte has already been read, so script_pos stands on its first
// operand and `script_pos--` in a command without operands makes it run again. Operands are
// consumed before any check that skips the command; otherwise the next read would take an operand
// for a command. SCRIPT_END_FRAME stops the actor for this frame, SCRIPT_GO_ON lets the reader
// continue.
int32_t run_script_command(int32_t actor, uint8_t op) {
    battle_actor &a = battle_actors[actor];
    actor_draw_state &d = actor_draw_states[actor];
    // Animations: every byte below the first command and the unassigned ones.
    if (op < 0x8E || op == 0xBB || op == 0xC0 || op == 0xCD || op == 0xD2 || op == 0xD3 ||
        op == 0xD9 || op == 0xEF) {
        // The command byte itself is the animation number; there are no operands.
        play_actor_animation(actor, op);
        return SCRIPT_GO_ON;
    }
    switch (op) {
    case 0x8E:
        // Works once: 0x8F clears cursor_suppressed but leaves cursor_suppress_used set, so a
        // second 0x8E does nothing until that flag is cleared elsewhere.
        if (!cursor_suppress_used) cursor_suppressed = cursor_suppress_used = 1;
        break;
    case 0x8F:
        cursor_suppressed = 0;
        break;
    case 0x90:
        // Three operand bytes are read and dropped, to keep the position in step with the script.
        script_next(actor);
        script_s16(actor);
        break;
    case 0x91:
        add_timed_sequence(flash_task, script_next(actor), 0, 0);
        break;
    case 0x92:
        cursor_hidden = 1;
        break;
    case 0x93:
        start_fade_to_black();
        break;
    case 0x94: {
        // The two angles only give the step; rot_y is not set to `from` here. Turning from 0 to
        // 1000 in 8 frames gives 125 a frame, and the division drops any remainder: 0 to 100 in 8
        // gives 12. A count of 0 divides by 1.
        const int16_t from = script_s16(actor), to = script_s16(actor);
        const uint8_t n = script_next(actor);
        if (move_task_data *m = add_move_task(turn_task, actor, n))
            m->xstep = int16_t((to - from) / (n ? n : 1));
        break;
    }
    case 0x95:
        if (battle_layout == 2 && actor < 4) a.home_facing = 2048;
        a.root.rot_y = a.home_facing;
        break;
    case 0x96: {
        const uint8_t ga = script_next(actor), gb = script_next(actor);
        if (party_slot_filled(actor))
            gun_fire(actor, -1, gun_lengths[runtime_byte(actor, 1041) & 15], ga, gb);
        break;
    }
    case 0x97: {
        const uint8_t kind = script_next(actor);
        // The value is signed: an operand of 0xFF passes -1.
        const int8_t v = int8_t(script_next(actor));
        start_death_animation_kind(actor, kind, v);
        break;
    }
    case 0x98:
    case 0xEA: {
        // 0xEA is 0x98 without the operand, with a delay field of 0. The routine is recorded even
        // if the pool has no slot, but the fields are written only into a slot that was given.
        const uint8_t n = op == 0x98 ? script_next(actor) : 0;
        const int16_t s = add_effect_task(action_name_task);
        action_name_routine = action_name_task;
        if (s >= 0) {
            timed_task_data &t = effect_slot<timed_task_data>(s);
            // The option byte sets the duration field: 0 gives 4, 128 gives 36 and 255 gives 67.
            t = {int16_t(n), int16_t(gs_get_u8(GS_OPTION_B) / 4 + 4), 0};
        }
        break;
    }
    case 0x99: {
        // The same move as 0xD1, with move_delay set first. The operands are delay, distance, the
        // value for scratch cell 0, then the frame count, and the cell is filled before the move
        // starts.
        move_delay = script_next(actor);
        const int16_t dist = script_s16(actor);
        *scene_scratch_slots[0] = script_s16(actor);
        start_move_to_target(actor, dist, script_next(actor), move_to_task);
        break;
    }
    case 0x9A:
    case 0xFB: {
        // Stands the actor before look_at_actor, using the face_angle that 0xFC stored for it.
        const int16_t dist = script_s16(actor), y = script_s16(actor);
        if (!valid_actor(look_at_actor)) break;
        place_in_front(a, battle_actors[look_at_actor], dist,
                       2048 - actor_draw_states[look_at_actor].face_angle);
        // Written after place_in_front, so that the script's height is the one that stays.
        a.root.ty = y;
        break;
    }
    case 0x9B:
        keep_target_facing = 1;
        break;
    case 0x9C:
        battle_channel1_full();
        break;
    case 0x9D: {
        const uint8_t k = script_next(actor);
        // The limit effect has hits 0 to 6; a larger number is dropped after its operand.
        if (k <= 6) script_effects.start_limit_hit(k, target_mask, acting_actor);
        break;
    }
    case 0x9E: {
        // Several targets name no single actor: the effects alone are waited for.
        const int32_t self_target = actor == action_target || !valid_actor(action_target);
        const int32_t over = effect_tasks.live == 0 &&
                             (self_target || battle_actors[action_target].action_done == 1);
        if (over)
            a.action_done = 1;
        else
            a.script_pos--;
        // While waiting, the position was moved back, so the same command is tested again next
        // frame. It passes once no effect task is live and the target has finished.
        return SCRIPT_END_FRAME;
    }
    case 0x9F:
        keep_target_facing = 0;
        break;
    case 0xA0:
    case 0xAF: {
        const uint8_t b = script_next(actor);
        // 0xA0 and 0xAF differ only in the angle argument, 2048 against 0. The actor attached is
        // look_at_actor, and the bone belongs to the actor running the script.
        if (valid_actor(look_at_actor))
            attach_actor_to_bone(look_at_actor, actor, b, op == 0xA0 ? 2048 : 0, &scene_frames[0]);
        break;
    }
    case 0xA1: {
        const uint8_t dl = script_next(actor), i = script_next(actor);
        // Cleared before the events are scheduled, so damage shows again after an earlier 0xBE hid
        // it.
        hit_damage_hidden = 0;
        script_effects.schedule_list_events(dl, i);
        break;
    }
    case 0xA2:
        return transform_command(actor, script_next(actor));
    case 0xA3:
        SoundAccessSection(SOUND_VOLUME_FADE_CH, script_next(actor), 0, 0, 0, 0);
        break;
    case 0xA4:
        add_timed_sequence(sound_aura_task, 0, 496, 2);
        break;
    case 0xA5:
        add_timed_sequence(sound_aura_task, 0, 489, 3);
        break;
    case 0xA6:
        // Moves result_actor, not the actor whose script this is.
        if (valid_actor(result_actor)) go_home(result_actor);
        break;
    case 0xA7:
        play_caught_up(actor, script_next(actor));
        break;
    case 0xA8: {
        const uint8_t dl = script_next(actor), n = script_next(actor);
        // If no task can be had the command has no effect and the actor stays where it is.
        if (move_task_data *m = add_move_task(return_home_task, actor, n)) {
            m->other = look_at_actor;
            m->delay = dl;
        }
        break;
    }
    case 0xA9: {
        // The first operand is dropped; the second is the animation.
        script_next(actor);
        const uint8_t n = script_next(actor);
        play_actor_animation(actor, n);
        // The counter is shared by all actors and grows by 3 on each use, so actors starting the
        // same idle do not move in step. From 0, successive uses advance 3, 6, 9, 12, 15 and then
        // 2 frames, as 18 & 15 is 2.
        idle_offset_counter = uint8_t(idle_offset_counter + 3);
        for (int32_t i = 0; i < (idle_offset_counter & 15); i++) {
            advance_actor_animation(actor);
            d.anim_counter++;
        }
        break;
    }
    case 0xAA:
        camera_lock = 0;
        break;
    case 0xAB: {
        const int16_t dist = script_s16(actor);
        // Read only to pass over the operand; the value is not used.
        script_s16(actor);
        if (!valid_actor(result_actor)) break;
        battle_actor &r = battle_actors[result_actor];
        // The actor takes over result_actor's home place and facing first, because result_actor is
        // then placed in front of it. The other way round it would be placed by the actor's old
        // position.
        a.root.tx = actor_home_position[result_actor].x;
        a.root.ty = actor_home_position[result_actor].y;
        a.root.tz = actor_home_position[result_actor].z;
        a.home_facing = r.home_facing;
        place_in_front(r, a, dist, 2048 - actor_or_none(acting_actor).root.rot_y);
        r.root.ty = 0;
        break;
    }
    case 0xAC: {
        const uint8_t k = script_next(actor);
        a.script_flags |= SCRIPT_STATUS_CHANGED;
        d.status_bits = combatant_views[actor].status_copy;
        a.root.rot_y = a.home_facing;
        // Only 10 is translated: the high four bits of runtime byte 1041 choose form 5 for 1, form
        // 6 for 2 and form 4 for the rest, so a byte of 0x12 gives 5. An empty or non-party slot
        // counts as 0 and gets 4. Nothing is loaded here; 0xA2 uses the stored form.
        if (k == 10) {
            const int32_t hi = party_slot_filled(actor) ? runtime_byte(actor, 1041) >> 4 : 0;
            transform_form = hi == 1 ? 5 : hi == 2 ? 6 : 4;
        } else {
            transform_form = k;
        }
        break;
    }
    case 0xAD: {
        const uint8_t j = script_next(actor);
        const int16_t len = script_s16(actor);
        const uint8_t ga = script_next(actor), gb = script_next(actor);
        // Checked only now, after the length and both bytes have been read, so a bad joint does
        // not put the script out of step.
        if (j < 16) gun_fire(actor, a.joints[j], len, ga, gb);
        break;
    }
    case 0xAE:
        // Releases the actor that 0xA0 or 0xAF attached, provided look_at_actor has not changed in
        // between.
        if (valid_actor(look_at_actor)) detach_actor(look_at_actor, &scene_frames[0]);
        break;
    case 0xB0:
        // The half turn makes this a step opposite to 0xB1: at a facing of 0 it raises tz by 258,
        // where 0xB1 lowers it by 258.
        step_along(a, a.root.rot_y + 2048, 258);
        break;
    case 0xB1:
        step_along(a, a.root.rot_y, 258);
        break;
    case 0xB2:
        // Does nothing when run; it marks where 0xB3 resumes.
        break;
    case 0xB3:
        // With the status bit set, the bytes up to the next 0xB2 are skipped; without it they run
        // and 0xB2 is passed over. The bits tested are those held in the draw state, which 0xAC
        // refreshes.
        if (d.status_bits & 0x1000) skip_past(actor, 0xB2);
        break;
    case 0xB4:
        // Unlike 0x95 this turns any actor, enemies included; in layouts other than 2 and 4 it
        // only restores the home facing.
        if (battle_layout == 2) a.home_facing = 2048;
        if (battle_layout == 4) a.home_facing = 0;
        a.root.rot_y = a.home_facing;
        break;
    case 0xB5: {
        psx_svector p;
        p.x = script_s16(actor);
        p.y = script_s16(actor);
        p.z = script_s16(actor);
        p.pad = 0;
        // One byte between the point and the two sizes is passed over.
        script_next(actor);
        const int16_t w = script_s16(actor), h = script_s16(actor);
        sparkle_at_point(&p, w, h);
        break;
    }
    case 0xB6: {
        const uint8_t n = script_next(actor);
        add_timed_sequence(camera_lock_task, 0, 0, 0);
        play_caught_up(actor, n);
        break;
    }
    case 0xB7:
        start_own_death_animation(actor, 1);
        break;
    case 0xB8:
        // Gone for the scene's logic as well as from view: 0xE7 hides without touching
        // ACTOR_PRESENT.
        a.state_flags = uint8_t((a.state_flags & ~ACTOR_PRESENT) | ACTOR_HIDDEN);
        break;
    case 0xB9: {
        glide_camera_index = script_next(actor);
        // The mask keeps the index within 64 records.
        action_records[action_index & 63].camera = CAMERA_GLIDE;
        set_up_action_camera(CAMERA_GLIDE, scene_frame_counter);
        break;
    }
    case 0xBA:
        // Measured from home_facing, not from the current rotation, so repeating the command does
        // not add up.
        a.root.rot_y = int16_t(a.home_facing + script_s16(actor));
        break;
    case 0xBC:
        scene_camera_index = script_next(actor);
        break;
    case 0xBD: {
        const int16_t dist = script_s16(actor), y = script_s16(actor);
        // Set before the check, so it takes effect even when look_at_actor names nobody.
        keep_target_facing = 1;
        if (!valid_actor(look_at_actor)) break;
        // Goes by the other actor's home_facing where 0x9A uses face_angle. A home facing of 0
        // gives 2048 and one of 2048 gives 0, so the two end up opposite each other.
        const int32_t angle = 2048 - battle_actors[look_at_actor].home_facing;
        place_in_front(a, battle_actors[look_at_actor], dist, angle);
        a.root.ty = y;
        a.root.rot_y = int16_t(angle);
        break;
    }
    case 0xBE: {
        const uint8_t dl = script_next(actor);
        // Damage is hidden even when the test below schedules no events. 0xA1 and 0xF7 clear the
        // flag again.
        hit_damage_hidden = 1;
        const int32_t kind2 =
            valid_actor(acting_actor) && battle_ai_memory.actors[acting_actor].id == 2;
        const int32_t bit11 =
            valid_actor(action_target) && (battle_ai_memory.actors[action_target].flags & 0x800);
        // Scheduling is left out only when all three conditions hold; any other delay, acting
        // actor or target gets its events.
        if (!(kind2 && dl == 8 && bit11)) script_effects.schedule_hit_events(target_mask, dl, 1);
        break;
    }
    case 0xBF: {
        const uint8_t i = script_next(actor), v = script_next(actor);
        // The table has 16 bytes; a larger index writes nothing.
        if (i < 16) scene_state_bytes[i] = v;
        // Byte 12 is the scene state the rules and the menu read; byte 0 stands time still.
        if (i == 12) scene_state = v;
        // Worked out again after every 0xBF, whichever byte was written. Only bit 0 of scene_busy
        // changes, so its other bits survive.
        if (scene_state_bytes[0])
            scene_busy |= 1;
        else
            scene_busy &= ~1u;
        break;
    }
    case 0xC1:
        // A jump back: the scan runs from the start of the script to just past the first 0xC9
        // byte, wherever the jump was made.
        a.script_pos = 0;
        skip_past(actor, 0xC9);
        break;
    case 0xC2: {
        const uint8_t n = script_next(actor);
        const int32_t e = valid_actor(action_target) ? damage_list_find(action_target) : -1;
        // Nothing is shown when the target has no entry in the damage list.
        if (e >= 0) add_hit_display(hit_display_command_task, action_target, damage_entries[e], n);
        break;
    }
    case 0xC3:
        // Set directly instead of through end_actor_part, so the order and hit-reaction flags are
        // left as they are.
        a.action_done = 1;
        start_death_animation_kind(actor, 1, 0);
        break;
    case 0xC4: {
        const int16_t dist = script_s16(actor);
        const uint8_t n = script_next(actor);
        // The flag is shared, so when several actors slide together the sound plays once.
        if (!slide_sound_played) {
            slide_sound_played = 1;
            play_battle_sound(389, -1, 64);
        }
        int32_t s = dist;
        // The script gives one distance and the layout picks its sign. Layouts 3, 5, 6 and 7 go by
        // home_facing: 0 keeps dist, anything else negates it. Layouts not listed keep dist.
        switch (battle_layout) {
        case 2:
            s = -dist;
            break;
        case 3:
        case 5:
        case 6:
        case 7:
            s = a.home_facing == 0 ? dist : -dist;
            break;
        case 4:
            // Layout 4 also turns the actor: with no enemy side left it faces 2048 and slides by
            // -dist, otherwise it faces 0 and slides by dist.
            if (enemy_sides_holding() == 0) {
                a.root.rot_y = 2048;
                s = -dist;
            } else {
                a.root.rot_y = 0;
                s = dist;
            }
            break;
        default:
            break;
        }
        if (move_task_data *m = add_move_task(slide_task, actor, n)) m->zstep = int16_t(s);
        break;
    }
    case 0xC5:
        // Takes the count that 0xC6 stored, possibly from another actor's script. The waiting
        // itself happens at 0xF3.
        a.script_wait = uint8_t(shared_wait);
        break;
    case 0xC6:
        shared_wait = script_next(actor);
        break;
    case 0xC7: {
        const int16_t rel = script_s16(actor);
        const uint8_t s = script_next(actor);
        order_actor(actor, rel, s);
        break;
    }
    case 0xC8: {
        const int16_t dx = script_s16(actor), dz = script_s16(actor);
        const uint8_t n = script_next(actor);
        if (move_task_data *m = add_move_task(slide_task, actor, n)) {
            m->xstep = dx;
            m->zstep = dz;
        }
        break;
    }
    case 0xC9:
        // Does nothing when run; it is the label that 0xC1 and 0xCA jump to.
        break;
    case 0xCA:
        // Loops back to 0xC9 for as long as the thread is busy, then falls through to the next
        // command.
        if (script_effects.thread_busy()) {
            a.script_pos = 0;
            skip_past(actor, 0xC9);
        }
        break;
    case 0xCB: {
        const uint8_t j = script_next(actor);
        const int16_t off = script_s16(actor);
        const uint8_t r = script_next(actor), g = script_next(actor), b = script_next(actor);
        const uint8_t cnt = script_next(actor), fade = script_next(actor);
        // 255 stands for joint entry 0; 16 to 254 name nothing and the command is dropped.
        const int32_t joint = j == 255 ? 0 : j;
        if (joint >= 16) break;
        // The colour is packed in five-bit steps: r 1, g 2, b 3 gives 1024 + 64 + 3 = 1091. The
        // script holds cnt before fade, but the call takes fade first.
        start_trail_effect(actor, a.joints[joint], off, uint32_t(r) << 10 | uint32_t(g) << 5 | b,
                           fade, cnt);
        break;
    }
    case 0xCC: {
        const uint8_t n = script_next(actor);
        int16_t p[3];
        move_target_point(p);
        // Doubling x and z sends the actor past the target point, to twice its distance from the
        // origin: x 500 becomes 1000. The height is left alone.
        p[0] = int16_t(p[0] * 2);
        p[2] = int16_t(p[2] * 2);
        start_move_to(actor, 0, n, move_to_task, p);
        break;
    }
    case 0xCE:
        // Enemies skip to just past the next 0xCD; slots 0-3 go on into the bytes before it.
        if (actor >= 4) skip_past(actor, 0xCD);
        break;
    case 0xCF:
    case 0xD5: {
        const int16_t dist = script_s16(actor), v1 = script_s16(actor), v2 = script_s16(actor);
        // The scratch cells are shared by the move commands and given new meanings by each, so all
        // four are filled right before the start. cb serves twice, as the frame count and in cell
        // 3.
        const uint8_t ca = script_next(actor), cb = script_next(actor);
        // Jump: value a the end height, value b the top; leap: a the end, b the rise.
        *scene_scratch_slots[0] = v2;
        *scene_scratch_slots[1] = v1;
        *scene_scratch_slots[2] = ca;
        *scene_scratch_slots[3] = cb;
        start_move_to_target(actor, dist, cb, op == 0xCF ? jump_task : leap_task);
        break;
    }
    case 0xD0: {
        const int16_t dist = script_s16(actor);
        const uint8_t row = script_next(actor);
        // Rows 0-3 take 5 frames and 4-7 take 8; a higher row is dropped.
        if (row > 7) break;
        *scene_scratch_slots[0] = row;
        start_move_to_target(actor, dist, row < 4 ? 5 : 8, hop_task);
        break;
    }
    case 0xD1: {
        const int16_t dist = script_s16(actor);
        *scene_scratch_slots[0] = script_s16(actor);
        start_move_to_target(actor, dist, script_next(actor), move_to_task);
        break;
    }
    case 0xD4: {
        // The total rise is split evenly: 400 over 8 frames is 50 a frame. A count of 0 divides by
        // 1.
        const int16_t dy = script_s16(actor);
        const uint8_t n = script_next(actor);
        if (move_task_data *m = add_move_task(rise_task, actor, n))
            m->vstep = int16_t(dy / (n ? n : 1));
        break;
    }
    case 0xD6:
        add_timed_sequence(delayed_effect_task, script_next(actor), actor, 0);
        break;
    case 0xD7: {
        const uint8_t n = script_next(actor), k = script_next(actor);
        add_timed_sequence(delayed_hit_mark_task, n, actor, k);
        break;
    }
    case 0xD8: {
        // Read in its own statement because C++ does not fix the order in which call arguments are
        // evaluated, and script_s16 moves the same position.
        const uint8_t n = script_next(actor);
        add_timed_sequence(delayed_sound_task, n, script_s16(actor), 0);
        break;
    }
    case 0xDA:
        a.action_id = script_next(actor);
        a.action_kind = MAGIC_TYPE;
        break;
    case 0xDB: {
        const int16_t len = script_s16(actor);
        const uint8_t ga = script_next(actor), gb = script_next(actor);
        gun_fire(actor, -1, len, ga, gb);
        break;
    }
    case 0xDC: {
        const uint8_t k = script_next(actor);
        const int16_t v = script_s16(actor);
        // Stored already scaled to the actor's size. Entries 1 and 0 later serve as the lengths
        // for 0xDD and 0xDE.
        if (k < 4) a.effect_offset[k] = int16_t(scaled(v, a.scale));
        break;
    }
    case 0xDD:
    case 0xDE: {
        const uint8_t ga = script_next(actor), gb = script_next(actor);
        // 0xDD pairs joint entry 7 with offset 1, 0xDE pairs joint entry 6 with offset 0.
        const int32_t e = op == 0xDD ? 1 : 0;
        gun_fire(actor, a.joints[op == 0xDD ? 7 : 6], a.effect_offset[e], ga, gb);
        break;
    }
    case 0xDF: {
        psx_vector c;
        actor_joint_point(ACTOR_TARGETS, 0, &c);
        // The half turn is needed because a step along rot_y is subtracted: a point straight ahead
        // in +z gives an angle of 0 and so a rot_y of 2048, along which 0xB1 moves towards +z.
        a.root.rot_y = int16_t(psx_ratan2(c.x - a.root.tx, c.z - a.root.tz) + 2048);
        break;
    }
    case 0xE0:
        add_timed_sequence(sound_aura_task, 0, 36, 1);
        break;
    case 0xE1:
        a.script_flags |= SCRIPT_FADE_IN_REQUEST;
        break;
    case 0xE2:
        a.script_flags |= SCRIPT_FADE_OUT_REQUEST;
        break;
    case 0xE3:
        if (valid_actor(acting_actor)) {
            // The acting actor's present place becomes its home, so later returns end here. The
            // home height is kept.
            actor_home_position[acting_actor].x = battle_actors[acting_actor].root.tx;
            actor_home_position[acting_actor].z = battle_actors[acting_actor].root.tz;
        }
        break;
    case 0xE4:
        step_along(a, a.root.rot_y + 2048, 516);
        break;
    case 0xE5:
        face_by_layout(actor);
        break;
    case 0xE6:
        add_timed_sequence(sound_aura_task, 0, 13, 0);
        break;
    case 0xE7:
        // An operand of 0 hides, any other value shows.
        if (script_next(actor) == 0)
            a.state_flags |= ACTOR_HIDDEN;
        else
            a.state_flags &= uint8_t(~ACTOR_HIDDEN);
        break;
    case 0xE8:
        script_effects.preload_action_effect(actor);
        break;
    case 0xE9: {
        // Like 0xD1, but the value for scratch cell 0 comes from the actor's height_b instead of
        // the script.
        const int16_t dist = script_s16(actor);
        const uint8_t n = script_next(actor);
        *scene_scratch_slots[0] = d.height_b;
        start_move_to_target(actor, dist, n, move_to_task);
        break;
    }
    case 0xEB:
    case 0xEC:
        // While the thread is busy the command is put back and the reader stopped through
        // script_regs.running, so the effect start is tried again later instead of being lost.
        if (script_effects.thread_busy()) {
            a.script_pos--;
            script_regs.running = 0;
            break;
        }
        if (op == 0xEB)
            script_effects.start_item_effect(actor);
        else
            script_effects.start_action_effect(actor);
        break;
    case 0xED:
        step_along(a, a.root.rot_y, 516);
        break;
    case 0xEE:
    case 0xFF:
        back_to_idle(actor);
        break;
    case 0xF0:
        actor_glint(actor);
        break;
    case 0xF1:
        // Stays on itself: each frame it ends the actor's part again and goes no further, until
        // something else changes the script or its position.
        end_actor_part(actor);
        a.script_pos--;
        return SCRIPT_END_FRAME;
    case 0xF2:
        break;
    case 0xF3:
        // Holds the script one frame per count: after 0xF4 with 2, this command ends two frames
        // and lets the third go on. 0xF4 alone does not wait.
        if (a.script_wait) {
            a.script_wait--;
            a.script_pos--;
            return SCRIPT_END_FRAME;
        }
        break;
    case 0xF4:
        a.script_wait = script_next(actor);
        break;
    case 0xF5: {
        const uint8_t m = script_next(actor);
        // The scene's enemy table has rows for the enemies only.
        if (actor < 4 || m > 3) break;
        // Operands 0-3 select scene models 3-6, so 2 picks slot 5. The slot is recorded even if no
        // model is there, in which case the actor keeps its present one.
        actor_draw_states[actor].model_slot = uint8_t(m + 3);
        if (scene_models[m + 3]) a.model = scene_models[m + 3];
        a.script_flags |= SCRIPT_RESTART;
        break;
    }
    case 0xF6: {
        // When hits are indexed the actor's own downed flag decides; otherwise its bit in the
        // dying mask does, so 0x10 means slot 4.
        const int32_t dying =
            indexed_hits ? (d.flags & DRAW_DOWNED) != 0 : (result_flag_masks[2] >> actor & 1) != 0;
        if (dying) start_own_death_animation(actor, 1);
        break;
    }
    case 0xF7:
        // The counterpart of 0xBE: the same events, with damage shown and no exceptions.
        hit_damage_hidden = 0;
        script_effects.schedule_hit_events(target_mask, script_next(actor), 1);
        break;
    case 0xF8: {
        const uint8_t t = script_next(actor);
        if (t >= 8) break;
        // Raised before the task is made and stored in it, so a timeline started earlier carries
        // an older number than the actor's current one.
        d.uv_generation++;
        const int16_t s = add_sequence_task(texture_timeline_task);
        if (s < 0) break;
        timeline_task_data &tl = sequence_slot<timeline_task_data>(s);
        tl = {0, int16_t(actor), 0, int16_t(t), d.uv_generation};
        break;
    }
    case 0xF9:
        a.root.rot_y = a.home_facing;
        break;
    case 0xFA:
        go_home(actor);
        break;
    case 0xFC: {
        if (!multi_target_flag) {
            if (!valid_actor(look_at_actor)) break;
            // No turn when the actor looked at is the one acting, nor for this one BLUE_TYPE
            // action.
            if ((a.action_kind == BLUE_TYPE && a.action_id == 21) || acting_actor == look_at_actor)
                break;
            const battle_actor &l = battle_actors[look_at_actor];
            const int32_t ang = psx_ratan2(l.root.tx - a.root.tx, l.root.tz - a.root.tz);
            a.root.rot_y = int16_t(ang + 2048);
            // Kept without the half turn added to rot_y; 0x9A and 0xFB subtract it from 2048 when
            // placing an actor.
            actor_draw_states[look_at_actor].face_angle = int16_t(ang);
            break;
        }
        if (battle_layout == 3 || battle_layout == 5 || battle_layout == 6 || battle_layout == 7) {
            // With several targets these layouts turn the enemies' home facing opposite the
            // actor's; their rot_y does not change until something restores it.
            for (int32_t e = 4; e < SCENE_ACTORS; e++)
                battle_actors[e].home_facing = int16_t(a.home_facing == 0 ? 2048 : 0);
        } else if (battle_layout == 4) {
            // The actor turns to the side being aimed at. If the targets lie on both sides, the
            // second test wins and it faces 2048.
            if (target_mask & side_masks[0]) a.root.rot_y = 0;
            if (target_mask & side_masks[1]) a.root.rot_y = 2048;
        }
        break;
    }
    case 0xFD:
        // One statement per word, so x, y and z are read in script order.
        a.root.tx = script_s16(actor);
        a.root.ty = script_s16(actor);
        a.root.tz = script_s16(actor);
        break;
    case 0xFE:
        // Acts only with no wait left and 0xC0 as the next byte; in other cases the command does
        // nothing. The size test comes before the read, so a script ending here is not read past
        // its end.
        if (a.script_wait == 0 && a.script_pos < script_regs.size &&
            script_regs.script[a.script_pos] == 0xC0) {
            a.script_pos = 0;
            actor_aux_coords[actor].counter = 0;
            d.anim_counter = 0;
            a.script_wait = 0;
            // Restarts from the first byte as the animation, or 0 for an empty script, and then
            // switches to the idle script, with both counters cleared beforehand.
            a.anim = script_regs.size > 0 ? script_regs.script[0] : 0;
            a.script_id = actor_idle_script[actor];
            switch_actor_script(actor);
        }
        break;
    default:
        break;
    }
    return SCRIPT_GO_ON;
}

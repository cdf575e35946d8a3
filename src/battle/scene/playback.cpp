// Playing the rules' action list: each record starts its actor's script with the scene's
// view of its targets, the effects report their hits through the event ring, and one
// scene frame runs the stage, the scripts, the task pools, the events and the camera.
#include "battle/scene/playback.h"

#include <cstdlib>
#include <cstring>

#include "battle/battle.h"
#include "battle/fx/effect_thread.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_packet.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/own/aura.h"
#include "battle/fx/own/summon.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/own/messages.h"
#include "battle/fx/own/status.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/rules/action_queue.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/gauges.h"
#include "battle/rules/logic.h"
#include "battle/rules/scene_load.h"
#include "battle/rules/status.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_draw.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/battle_sound.h"
#include "battle/scene/camera.h"
#include "battle/scene/scene.h"
#include "battle/scene/scene_draw.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/scene_start.h"
#include "battle/scene/stage_draw.h"
#include "menu/btlmenu/btlmenu.h"
#include "menu/game_state.h"

// Plays action_records one scene frame per call of action_sequence_step. A record that has to wait
// starts only while scene_ready is 1, clears it, and is passed once battle_frame finds no actor
// with action_done 0 and no live effect task. Starting a record copies its results into
// target_list, damage_list and damage_entries under one shared index, and the masks are built from
// them. During the frame battle_tick runs scripts, tasks and drawing, and run_effect_events turns
// the effects' reports into hit displays and status changes by looking up those lists.
uint32_t scene_frame_counter;
// Wrapped with ACTION_RECORD_COUNT - 1 as a mask, which needs that count to be a power of two.
int32_t action_index;
int8_t target_count;
target_entry target_list[TARGET_LIST_SIZE];
// The actor of each entry, parallel to target_list and damage_entries; damage_list_find searches
// it.
uint8_t damage_list[TARGET_LIST_SIZE];
damage_entry damage_entries[TARGET_LIST_SIZE];
// Set by a results record and consumed by battle_tick once the scripts of that frame have run.
int8_t effect_start_pending;
// The tick's copy of the rules' active mask; nothing in the scene reads the copy.
uint16_t scene_active_mask;
// 15 stands for no target, as build_target_masks sets it for an empty list.
uint8_t primary_target = 15;
// One mark for each of the three endings in scene_end_checks, so a request that stays set starts
// its ending once until reset_playback.
uint8_t end_markers[3];

namespace {

constexpr uint8_t ACTION_TYPE_RESULTS = 3;
constexpr uint8_t ACTION_TYPE_RESIZE = 4;
constexpr int32_t SCENE_ENDING = 5;
constexpr uint16_t FLAGS_COUNTDOWN = 0x0002;
constexpr uint8_t RESULT_KIND_FROM_SOURCE = 9;

int32_t pop_ring(int32_t *code, int16_t words[10]) {
    effect_event *e = nullptr;
    const uint32_t c = pop_effect_event(&e);
    if (!c || !e) return 0;
    *code = int32_t(c);
    // The length is that of the event's own array, so it must not exceed the caller's ten words.
    memcpy(words, e->word, sizeof e->word);
    return 1;
}
void poll_ring_thread(void) {
    poll_magic_thread();
}
// Words 2 to 4 carry the place and word 8 the facing; a leave event reads no words.
void extra_event(int32_t enter, const int16_t *words) {
    if (!enter) {
        extra_scene.extra_model_state = 255;
        return;
    }
    extra_scene.place_x = words[2];
    extra_scene.place_y = words[3];
    extra_scene.place_z = words[4];
    extra_scene.place_facing = words[8];
    add_effect_task(run_extra_model_task);
    extra_scene.extra_model_state = 0;
}
void barrier_hit(int32_t actor) {
    start_barrier_rif(actor);
}

// Positional, so the order must follow the members of scene_playback_hooks.
constexpr scene_playback_hooks default_hooks = {pop_ring, poll_ring_thread, extra_event,
                                                barrier_hit, draw_battle_scene};

void poll_thread(void) {
    playback_hooks.poll_magic_thread();
}

// damage_list is filled with NO_DAMAGE_ENTRY because 0 is a real actor, which a search would
// otherwise find in an empty list.
void clear_target_list(void) {
    memset(damage_list, NO_DAMAGE_ENTRY, sizeof damage_list);
    memset(target_list, 0, sizeof target_list);
    target_count = 0;
}

// Types 1 and 3: the actor turns round in the layouts that face it away, and takes the
// record's script, action and help text.
void set_actor_action(int32_t actor, const action_record &r) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    battle_actor &a = battle_actors[actor];
    // Layout 2 turns slots 0 to 3 and layout 1 the enemies from 4 on. home_facing is set along
    // with the rotation because refresh_pose later restores rot_y from it.
    if ((battle_layout == 2 && actor < 4) || (battle_layout == 1 && actor >= 4)) {
        a.home_facing = 2048;
        a.root.rot_y = 2048;
    }
    // The byte is read as signed, so a kind of 255 becomes script -1.
    a.script_id = int16_t(int8_t(r.kind));
    a.action_id = r.action;
    a.action_kind = r.command;
    actor_draw_states[actor].help_text = r.argument;
    indexed_hit_count = 0;
    keep_target_facing = 0;
    // Has to come before take_results, which appends at target_count.
    clear_target_list();
}

// Writes entry n of all three lists together so that one index serves them all; results beyond
// TARGET_LIST_SIZE are dropped.
void add_target(const result_record &res, int32_t result_index) {
    if (target_count >= TARGET_LIST_SIZE) return;
    const int32_t n = target_count;
    target_list[n] = {res.target, res.result_flags, res.result_word};
    damage_list[n] = res.target;
    if (res.target < SCENE_ACTORS) battle_actors[res.target].hit_script = res.result_kind;
    damage_entry &e = damage_entries[n];
    // Without a usable value record the amounts become 0, 0, -1, -1, but the entry still keeps
    // both indices.
    if (res.value_index != NO_VALUE && res.value_index < RESULT_VALUE_COUNT) {
        const result_value &v = result_values[res.value_index];
        e = {v.amount0,
             v.amount1,
             v.amount2,
             v.amount3,
             int16_t(int8_t(res.value_index)),
             int16_t(result_index)};
    } else {
        e = {0, 0, -1, -1, int16_t(int8_t(res.value_index)), int16_t(result_index)};
    }
    target_count++;
}

void action_camera_setup(action_record &r) {
    if (r.camera == -4) return;
    set_up_action_camera(r.camera, scene_frame_counter);
}

// The results of a record, from its first result to the end mark; single_words fills the
// single/several target words as it goes.
void take_results(action_record &r, int single_words) {
    if (r.first_result < 0) return;
    int32_t taken = 0;
    // The record's own first_result is advanced, so the results are used up: it stops on the end
    // mark, and a second call would take nothing.
    while (r.first_result >= 0 && r.first_result < RESULT_RECORD_COUNT) {
        const result_record &res = result_records[r.first_result];
        if (res.target == RESULT_END) break;
        add_target(res, r.first_result);
        // Overwritten for each result, so it ends as the source of the last one.
        result_actor = res.source;
        if (single_words) {
            // The first result names its own target; a second one replaces all three words with
            // ACTOR_TARGETS. With no results the words keep their earlier values.
            if (taken == 0) {
                action_target = res.target;
                look_at_actor =
                    res.result_kind == RESULT_KIND_FROM_SOURCE ? res.source : res.target;
                camera_actor = res.target;
                multi_target_flag = 0;
            } else {
                action_target = look_at_actor = camera_actor = ACTOR_TARGETS;
                multi_target_flag = 1;
            }
        }
        taken++;
        r.first_result++;
    }
}

// Adds the step once per run for the given frames, then needs one more run to set action_done,
// which is what keeps the resize record waiting.
void resize_ramp_task(int32_t slot) {
    struct ramp {
        int16_t actor, step, frames;
    };
    // The slot's bytes are written through the struct of the same name in start_resize, so both
    // must keep the same layout.
    ramp &d = effect_slot<ramp>(slot);
    if (d.actor < 0 || d.actor >= SCENE_ACTORS) {
        end_effect_task(slot);
        return;
    }
    battle_actor &a = battle_actors[d.actor];
    if (d.frames <= 0) {
        a.action_done = 1;
        end_effect_task(slot);
        return;
    }
    a.scale = int16_t(a.scale + d.step);
    d.frames--;
}

void start_resize(action_record &r) {
    struct ramp {
        int16_t actor, step, frames;
    };
    if (r.actor >= SCENE_ACTORS) return;
    battle_actor &a = battle_actors[r.actor];
    // The kind is the size in units of 256. From scale 256, kind 2 with argument 8 gives target
    // 512 and step 32, which reaches 512 after 8 frames.
    const int32_t target = int32_t(r.kind) << 8;
    // An argument of 0 or less counts as one frame, which also keeps the division below from
    // dividing by zero.
    const int32_t frames = r.argument > 0 ? r.argument : 1;
    // Toward the size asked for from either side.
    const int32_t step = (target - a.scale) / frames;
    const int16_t s = add_effect_task(resize_ramp_task);
    if (s >= 0) effect_slot<ramp>(s) = {int16_t(r.actor), int16_t(step), int16_t(frames)};
    a.action_done = 0;
    // With no free slot there is no task to set action_done later, and the action list would wait
    // on this actor.
    if (s < 0) a.action_done = 1;
    r.camera = -1;
}

void refresh_pose(const action_record &r) {
    if (r.actor >= SCENE_ACTORS) return;
    battle_actor &a = battle_actors[r.actor];
    a.script_flags |= SCRIPT_STATUS_CHANGED;
    actor_draw_state &d = actor_draw_states[r.actor];
    d.status_bits = combatant_views[r.actor].status_copy;
    // Compares the whole word: 0x10 or 0x20 alone leaves the facing, while 0x30 turns the actor
    // home.
    if (d.status_bits != 0x10 && d.status_bits != 0x20) a.root.rot_y = a.home_facing;
}

// Stores the camera in the current record first, so the setup takes the same path as an action's
// own camera.
void played_camera(int16_t camera) {
    action_record &r = action_records[action_index & (ACTION_RECORD_COUNT - 1)];
    r.camera = camera;
    action_camera_setup(r);
}

void scene_end_checks(void) {
    if (victory_music_request && end_markers[0] != END_MARKER_DONE) {
        end_markers[0] = END_MARKER_DONE;
        play_victory_music(); // clears both requests, with or without the music
        scene_state = SCENE_ENDING;
        btlmenu_pause_off();
        played_camera(CAMERA_SECOND);
        for (int32_t s = 0; s < 3; s++) {
            battle_actors[s].script_flags |= SCRIPT_STATUS_CHANGED;
            actor_draw_states[s].status_bits = combatant_views[s].status_copy;
        }
    }
    if ((battle_request.flags & 0x0001) && end_markers[1] != END_MARKER_DONE) {
        end_markers[1] = END_MARKER_DONE;
        scene_state = SCENE_ENDING;
        btlmenu_pause_off();
        played_camera(CAMERA_HOLD);
    }
    if (defeat_music_request) play_defeat_music();
    if ((battle_request.flags & 0x0008) && end_markers[2] != END_MARKER_DONE) {
        end_markers[2] = END_MARKER_DONE;
        for (int32_t s = 0; s < 3; s++) {
            battle_actor &a = battle_actors[s];
            // The party restarts on the pose of its combatant view, whatever script it was
            // playing; the other two endings only pass on status or leave the scripts alone.
            a.script_flags |= SCRIPT_RESTART | SCRIPT_STATUS_CHANGED;
            a.script_id = combatant_views[s].pose;
            actor_draw_states[s].status_bits = combatant_views[s].status_copy;
        }
        scene_state = SCENE_ENDING;
        btlmenu_pause_off();
        played_camera(CAMERA_HOLD);
    }
}

void run_script_of(int32_t actor, const battle_model *model) {
    battle_actor &a = battle_actors[actor];
    // Stored even when null, so the pointer from an earlier frame does not linger.
    a.model = const_cast<battle_model *>(model);
    if (model) {
        run_actor_script(actor, actor_scripts_of(model));
        return;
    }
    // No model loaded: no script can play its part, so the action goes on without it.
    end_actor_part(actor);
}

// The actor must be 4 or above, since formation_copy starts at the first enemy. The frog slot
// overrides the formation's model, and a slot out of range gives null, which makes run_script_of
// end the actor's part.
const battle_model *enemy_model(int32_t actor) {
    const int32_t slot = actor_draw_states[actor].model_slot == FROG_MODEL_SLOT
                             ? FROG_MODEL_SLOT
                             : formation_copy[actor - 4].model_slot;
    return slot >= 0 && slot < SCENE_MODEL_SLOTS ? scene_models[slot] : nullptr;
}

void idle_scripts(void) {
    for (int32_t i = 0; i < SCENE_ACTORS; i++) {
        battle_actor &a = battle_actors[i];
        actor_idle_script[i] = combatant_views[i].pose;
        if (actor_draw_states[i].flags & DRAW_HIT_REACTION) continue;
        // Only an actor whose action is done is switched, so a changed pose does not cut off a
        // script that is still playing its part.
        if (a.script_id != actor_idle_script[i] && a.action_done == 1) {
            a.script_flags |= SCRIPT_RESTART;
            a.script_id = actor_idle_script[i];
        }
    }
    // The loop above also writes slot 3, which lies between the party and the enemies, so this
    // reset has to follow it.
    actor_idle_script[3] = 0;
}

// Uses the status word stored with the result, so the actor's look changes when the hit is
// reported. The entry must already be checked against the list size.
void take_status(int32_t actor, int32_t entry) {
    battle_actors[actor].script_flags |= SCRIPT_STATUS_CHANGED;
    actor_draw_states[actor].status_bits = target_list[entry].result_word;
}

} // namespace

scene_playback_hooks playback_hooks = default_hooks;

void reset_playback_hooks(void) {
    playback_hooks = default_hooks;
}

// Gives the first match, so an actor struck several times is found at its first entry;
// FX_EVENT_HIT_INDEXED names the entry itself instead.
int32_t damage_list_find(int32_t actor) {
    for (int32_t n = 0; n < TARGET_LIST_SIZE; n++)
        if (damage_list[n] == actor) return n;
    return -1;
}

// Must run after take_results. Targets 4 and 6 give target_mask 0x50.
void build_target_masks(void) {
    primary_target = target_count > 0 ? target_list[0].target : 15;
    target_mask = 0;
    memset(result_flag_masks, 0, sizeof result_flag_masks);
    for (int32_t n = 0; n < target_count; n++) {
        const int32_t t = target_list[n].target;
        // The masks have 16 bits, so a larger target number has no bit to set.
        if (t >= 16) continue;
        target_mask |= uint16_t(1u << t);
        // One mask per result flag: target 4 with flags 0x05 sets bit 4 in masks 0 and 2.
        for (int32_t k = 0; k < 6; k++)
            if (target_list[n].result_flags >> k & 1) result_flag_masks[k] |= uint16_t(1u << t);
    }
}

void show_damage(int32_t actor) {
    const int32_t n = damage_list_find(actor);
    if (n < 0 || actor < 0 || actor >= SCENE_ACTORS) return;
    add_hit_display(hit_display_task, actor, damage_entries[n], 0);
}

void show_damage_indexed(int32_t actor, int32_t entry) {
    if (actor < 0 || actor >= SCENE_ACTORS || entry < 0 || entry >= TARGET_LIST_SIZE) return;
    add_hit_display(hit_display_task, actor, damage_entries[entry], 0);
    // Set or cleared on every indexed hit, so the last entry shown for an actor decides whether it
    // counts as downed.
    if (target_list[entry].result_flags & RESULT_DOWN)
        actor_draw_states[actor].flags |= DRAW_DOWNED;
    else
        actor_draw_states[actor].flags &= uint16_t(~DRAW_DOWNED);
}

// The effect modules reach it through fx_played.actor_done, which the scene's effect
// hooks install.
void actor_action_done(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    // battle_frame holds scene_ready at 0 until this is set.
    battle_actors[actor].action_done = 1;
    battle_actors[actor].state_flags &= uint8_t(~ACTOR_PRESENT);
    actor_draw_states[actor].flags &= uint16_t(~DRAW_AXIS_SCALE);
}

void run_effect_events(void) {
    int32_t code = 0;
    int16_t words[10];
    while (playback_hooks.pop_effect_event(&code, words)) {
        // Only the hit events read word 0 as an actor, so the range is tested here but enforced in
        // those cases alone.
        const int32_t actor = words[0];
        const int32_t ok = actor >= 0 && actor < SCENE_ACTORS;
        switch (code) {
        case FX_EVENT_EXTRA_ENTER:
        case FX_EVENT_EXTRA_LEAVE:
            playback_hooks.extra_model_event(code == FX_EVENT_EXTRA_ENTER ? 1 : 0, words);
            break;
        case FX_EVENT_HIT:
        case FX_EVENT_HIT_ALT: {
            if (!ok) break;
            indexed_hits = 0;
            show_damage(actor);
            // Looked up again because show_damage does not report whether it found an entry.
            const int32_t n = damage_list_find(actor);
            if (n >= 0) take_status(actor, n);
            break;
        }
        case FX_EVENT_BARRIER_HIT:
            if (!ok) break;
            playback_hooks.barrier_hit(actor);
            battle_actors[actor].action_done = 1;
            break;
        case FX_EVENT_POLL_THREAD:
            poll_thread();
            break;
        // Shows the damage but, unlike FX_EVENT_HIT, leaves the actor's status bits alone.
        case FX_EVENT_HIT_QUIET:
            if (!ok) break;
            indexed_hits = 0;
            show_damage(actor);
            break;
        case FX_EVENT_HIT_INDEXED: {
            const int32_t n = words[8];
            if (!ok || n < 0 || n >= TARGET_LIST_SIZE) break;
            indexed_hits = 1;
            show_damage_indexed(actor, n);
            take_status(actor, n);
            indexed_hit_count++;
            break;
        }
        default:
            break;
        }
    }
}

void run_party_scripts(void) {
    for (int32_t s = 0; s < 3; s++) {
        // 255 marks an empty party slot.
        if (combatant_views[s].character_id == 255) continue;
        // Comes before the suspended test, so a suspended actor can still fade.
        start_actor_fades(s);
        if (battle_actors[s].state_flags & ACTOR_SUSPENDED) continue;
        const int32_t slot = actor_draw_states[s].model_slot;
        run_script_of(s, slot < SCENE_MODEL_SLOTS ? scene_models[slot] : nullptr);
    }
}

void run_enemy_scripts(void) {
    // Enemies take slots 4 to 9, hence the limit of 6; two enemies give last = 5.
    const int32_t last = 3 + (enemy_count < 6 ? enemy_count : 6);
    for (int32_t e = 4; e <= last; e++) {
        start_actor_fades(e);
        if (battle_actors[e].state_flags & (ACTOR_LEFT | ACTOR_SUSPENDED)) continue;
        run_script_of(e, enemy_model(e));
    }
    // A second pass, after every enemy has had its turn: an ordered enemy whose restart flag is
    // still set runs again now instead of waiting for the next frame.
    for (int32_t e = 4; e <= last; e++) {
        const battle_actor &a = battle_actors[e];
        if (a.state_flags & (ACTOR_LEFT | ACTOR_SUSPENDED)) continue;
        if ((a.script_flags & SCRIPT_RESTART) && (actor_draw_states[e].flags & DRAW_ORDERED))
            run_script_of(e, enemy_model(e));
    }
}

void battle_tick(void) {
    if (scene_wait > 0) scene_wait--;
    switch (scene_state) {
    case 0:
    case 1:
    case 6:
        // The stage alone.
        playback_hooks.draw_actors();
        break;
    case 2:
        if (battle_running) {
            run_enemy_scripts();
            run_actor_tasks();
        }
        playback_hooks.draw_actors();
        break;
    default:
        if (battle_running) {
            run_party_scripts();
            run_enemy_scripts();
            // Waits for both script passes, so the effect starts after the actors' scripts of this
            // frame and before the actor tasks.
            if (effect_start_pending) {
                script_effects.start_action_effect(acting_actor);
                effect_start_pending = 0;
            }
            run_actor_tasks();
        }
        poll_thread();
        playback_hooks.draw_actors();
        // Events are drained after drawing, so what they change is seen by the next draw_actors
        // call. The other scene states do not drain the ring, and events stay queued there.
        run_effect_events();
        break;
    }
    poll_thread();
    scene_active_mask = active_mask;
    scene_end_checks();
    if (battle_running) {
        // acting_actor may hold ACTION_NO_ACTOR, so the index is tested before use and action 0 is
        // passed instead.
        const int32_t id = acting_actor < SCENE_ACTORS ? battle_actors[acting_actor].action_id : 0;
        step_camera_scripts(action_camera_id, id);
        // Follows the script step, so the view is chosen from this frame's eye and focus.
        select_action_camera(action_camera_id, scene_stage_id);
    }
    idle_scripts();
    if (battle_running) run_sequence_tasks();
    // Effect tasks run even while battle_running is 0, unlike the sequence tasks above.
    run_effect_tasks();
}

int32_t battle_frame(void) {
    poll_thread();
    // Back from the shared packet a full-screen draw or a trail left it on.
    packet_area_base = effect_packet_area(fx_draw_buffer_index());
    update_battle_messages();
    battle_tick();
    // Worked out after the tick, so actions finished in this frame count, and before the rules'
    // frame and the caller's test of whether to move on.
    scene_ready = 1;
    for (int32_t i = 0; i < SCENE_ACTORS; i++)
        if (battle_actors[i].action_done == 0) scene_ready = 0;
    // A live effect task holds the record even when all actors are done.
    if (scene_ready && effect_tasks.live != 0) scene_ready = 0;
    run_battle_logic_frame();
    hand_actors_to_fx();
    btlmenu_help_bar(nullptr);
    if (battle_flags & FLAGS_COUNTDOWN) btlmenu_draw_timer(nullptr, 16, 16, gs_countdown_seconds());
    poll_thread();
    btlmenu_swap_draw_buffers();
    build_battle_view();
    scene_frame_counter++;
    poll_thread();
    return 0;
}

int32_t action_sequence_step(void) {
    action_record &r = action_records[action_index & (ACTION_RECORD_COUNT - 1)];
    // At the end mark frames keep running; the list is rewound and reported as played only while
    // the battle runs, otherwise the next call tries again.
    if (r.actor == ACTION_END) {
        const int32_t v = battle_frame();
        if (battle_running) {
            action_index = 0;
            action_list_played = 1;
        }
        return v;
    }
    int32_t next = 0, v = 0;
    switch (r.type) {
    case ACTION_TYPE_END_OF_BATTLE:
        start_fade_to_black();
        v = battle_frame();
        next = 1;
        break;
    case ACTION_TYPE_ACTION:
        // Still 1 from the last frame means the record has not begun. Clearing it makes the setup
        // run once, and later calls only run frames until battle_frame sets it again.
        if (scene_ready) {
            scene_ready = 0;
            action_camera_setup(r);
            acting_actor = r.actor;
            if (r.actor < SCENE_ACTORS) {
                // Both are set before battle_frame, so the script restarts in this frame and
                // scene_ready stays 0 until the actor is done.
                battle_actors[r.actor].script_flags |= SCRIPT_RESTART;
                battle_actors[r.actor].action_done = 0;
            }
            set_actor_action(r.actor, r);
            take_results(r, 1);
            build_target_masks();
        }
        effect_start_pending = 0;
        v = battle_frame();
        next = scene_ready == 1;
        // The effects' hidden stage parts come back when their action is over.
        if (next) stage_hide_flags = 0;
        break;
    // Messages, poses and the end of battle do not wait for scene_ready: each takes one frame and
    // moves on.
    case ACTION_TYPE_MESSAGE:
        queue_battle_message(r.argument, r.kind, r.command, r.action);
        v = battle_frame();
        next = 1;
        break;
    case ACTION_TYPE_RESULTS:
        if (scene_ready) {
            scene_ready = 0;
            action_camera_setup(r);
            // The actor comes from the first result's source, which must be read before
            // take_results advances first_result.
            const int32_t first = r.first_result >= 0 && r.first_result < RESULT_RECORD_COUNT
                                      ? result_records[r.first_result].source
                                      : ACTION_NO_ACTOR;
            acting_actor = uint8_t(first);
            // This actor is marked done from the start, so the record waits on the effect tasks
            // and the other actors.
            if (first < SCENE_ACTORS) battle_actors[first].action_done = 1;
            set_actor_action(first, r);
            take_results(r, 0);
            effect_start_pending = 1;
            build_target_masks();
        }
        v = battle_frame();
        next = scene_ready == 1;
        if (next) stage_hide_flags = 0;
        break;
    case ACTION_TYPE_RESIZE:
        if (scene_ready) {
            scene_ready = 0;
            start_resize(r);
        }
        v = battle_frame();
        next = scene_ready == 1;
        break;
    case ACTION_TYPE_POSE:
        refresh_pose(r);
        v = battle_frame();
        next = 1;
        break;
    default:
        return 0;
    }
    if (next) action_index = (action_index + 1) & (ACTION_RECORD_COUNT - 1);
    return v;
}

// Leaves action_index, scene_frame_counter and the hooks as they are; the hooks have their own
// reset.
void reset_playback(void) {
    memset(end_markers, 0, sizeof end_markers);
    clear_target_list();
    effect_start_pending = 0;
    target_mask = 0;
    primary_target = 15;
    memset(result_flag_masks, 0, sizeof result_flag_masks);
}

// The summon sequence: 14 frames of fading the party out, then the creature's model is
// loaded as the extra model and the summon's module starts; the closing task waits for
// the effect pool to empty and fades everyone back in.
#include "battle/fx/own/summon.h"

#include "battle/fx/dispatch.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/task_pool.h"
#include "dbg/dbg.h"
#include "menu/game_state.h"

const summon_model_row summon_model_table[SUMMON_MODELS] = {
    {"LIMIT/PIMOLIDA.DAT", 4}, {"LIMIT/PELUDAT.DAT", 6},
    {"LIMIT/OXURENDA.DAT", 6}, {"LIMIT/KESDAT.DAT", 6},
    {"LIMIT/GORVEDAT.DAT", 6}, {"LIMIT/MORV_ZDA.DAT", 6},
    {"LIMIT/SELMDAT.DAT", 6},  {"LIMIT/GRELDDAT.DAT", 6},
    {"LIMIT/VORNELDA.DAT", 6}, {"LIMIT/BRISDAT.DAT", 6},
    {"LIMIT/SOLKANED.DAT", 6}, {"LIMIT/GRELDRDA.DAT", 6},
    {"LIMIT/NOSKEDAT.DAT", 6}, {"LIMIT/WIRBODAT.DAT", 6},
    {"LIMIT/GRELDZDA.DAT", 6}, {nullptr, 6},
    {"LIMIT/DEBVELDA.DAT", 6}, {"LIMIT/MORV_GDA.DAT", 6},
};

const char *const extra_model_table[EXTRA_MODELS] = {
    "LIMIT/DEATHDAT.DAT", "LIMIT/TOYDAT.DAT",   "LIMIT/PIMDAT.DAT",
    "LIMIT/5DETHDAT.DAT", "LIMIT/ANGELDAT.DAT", "LIMIT/CONFDAT.DAT",
};

extra_start_row extra_start_table[EXTRA_START_ROWS] = {
    {2, 7, 4, nullptr},   {2, 8, 4, nullptr},   {2, 12, 5, nullptr},   {2, 24, 0, nullptr},
    {4, 24, 0, nullptr},  {4, 29, 5, nullptr},  {13, 5, 4, nullptr},   {13, 18, 5, nullptr},
    {13, 20, 3, nullptr}, {13, 21, 3, nullptr}, {20, 57, 2, nullptr},  {20, 58, 1, nullptr},
    {20, 61, 0, nullptr}, {32, 50, 3, nullptr}, {32, 144, 4, nullptr},
};

fx_start_entry summon_module_starts[SUMMON_MODELS];
extra_model_scene extra_scene;
extra_model_hooks extra_hooks;
uint8_t extra_actor_mode;
uint8_t saved_state_flags[10];

namespace {

constexpr int32_t FADE_FRAMES = 14;
constexpr int32_t SUMMON_SOUND = 41;
constexpr int32_t CENTRE_PAN = 64;
// The one summon without a creature of its own: its module poses models of its own.
constexpr int32_t NO_CREATURE_ID = 15;

// Word 1 of the slot is the phase (the pool clears it for every new task), then a counter.
struct phase_data {
    int32_t counter;
};

fx_actor &actor(int32_t i) {
    return fx_actors[i];
}

bool targeted(int32_t i) {
    return (extra_scene.target_mask >> i & 1) != 0;
}

bool same_home(int32_t i, int32_t j) {
    return actor(i).home_x == actor(j).home_x && actor(i).home_z == actor(j).home_z;
}

battle_model *load_and_set(int32_t blend_mode, const char *name) {
    if (!name || !extra_hooks.load_model) return nullptr;
    battle_model *m = extra_hooks.load_model(blend_mode, name);
    if (!m) return nullptr;
    // Resolved as soon as it is loaded: a model set while the late effect start runs is
    // run later by actor 3 all the same.
    if (extra_hooks.resolve_scripts) extra_hooks.resolve_scripts(m);
    if (extra_hooks.set_extra_model) extra_hooks.set_extra_model(m);
    return m;
}

battle_model *current_extra_model(void) {
    return extra_hooks.extra_model ? extra_hooks.extra_model() : nullptr;
}

void draw_entry(int32_t on) {
    if (extra_hooks.set_draw_entry) extra_hooks.set_draw_entry(EXTRA_ACTOR, on);
}

void start_fades(void) {
    if (extra_hooks.start_fades) extra_hooks.start_fades(EXTRA_ACTOR);
}

void hide_party_and_bystanders(void) {
    for (int32_t a = 0; a < 3; a++)
        actor(a).script_flags |= ACTOR_FADE_OUT;
    if (extra_scene.battle_layout != 4) return;
    for (int32_t e = 4; e < 10; e++) {
        saved_state_flags[e] = uint8_t(actor(e).state_flags);
        actor(e).script_flags |= ACTOR_FADE_OUT;
    }
    for (int32_t e = 4; e < 10; e++)
        if (saved_state_flags[e] & ACTOR_HIDDEN) actor(e).script_flags &= ~ACTOR_FADE_OUT;
    for (int32_t i = 4; i < 10; i++) {
        if (!targeted(i)) continue;
        for (int32_t j = 4; j < 10; j++)
            if (same_home(i, j)) actor(j).script_flags &= ~ACTOR_FADE_OUT;
    }
}

void bring_back_party_and_bystanders(void) {
    for (int32_t a = 0; a < 3; a++) {
        actor(a).script_flags |= ACTOR_FADE_IN;
        if (gs_get_u8(GS_PARTY_SLOTS + a) != 0xFF) actor(a).state_flags &= ~ACTOR_OFF_STAGE;
    }
    if (extra_scene.battle_layout != 4) return;
    for (int32_t e = 4; e < 10; e++)
        if (!targeted(e) && !(saved_state_flags[e] & ACTOR_HIDDEN)) {
            actor(e).script_flags |= ACTOR_FADE_IN;
            actor(e).state_flags &= ~ACTOR_HIDDEN;
        }
    for (int32_t j = 4; j < 10; j++) {
        if (!targeted(j)) continue;
        for (int32_t k = 4; k < 10; k++)
            if (k != j && same_home(j, k)) {
                actor(k).script_flags &= ~ACTOR_FADE_IN;
                actor(k).state_flags &= ~ACTOR_HIDDEN;
            }
    }
}

void strike_targets(void) {
    for (int16_t i = 0; i < FX_ACTORS; i++)
        if (targeted(i)) queue_hit_event(i);
}

bool closing_task_added(void) {
    for (task_routine r : sequence_tasks.routine)
        if (r == end_extra_model_task) return true;
    return false;
}

// The summon ends when its creature leaves (the scene's extra-model task then adds the
// closing task) or its module adds the closing task itself. Should neither come (the
// creature's task found no slot, its leave event was lost), the party would stay hidden:
// once the effect pool is empty without a closing task, this adds one.
void summon_close_guard(int32_t slot) {
    if (closing_task_added()) {
        end_sequence_task(slot);
        return;
    }
    if (effect_tasks.live != 0) return;
    end_sequence_task(slot);
    add_sequence_task(end_extra_model_task);
}

} // namespace

int16_t start_summon_sequence(void) {
    const int16_t slot = add_effect_task(run_summon_sequence);
    // With the effect pool full nothing plays, but the blow still lands.
    if (slot < 0) strike_targets();
    return slot;
}

void run_summon_sequence(int32_t slot) {
    extra_actor_mode = 0;
    phase_data &d = effect_slot<phase_data>(slot);
    int16_t &phase = effect_tasks.slot[slot].word1;
    if (phase == 0) {
        phase = 1;
        d.counter = FADE_FRAMES;
        extra_scene.shared_wait = FADE_FRAMES;
        fx_world.play_sound(SUMMON_SOUND, CENTRE_PAN);
        hide_party_and_bystanders();
        return;
    }
    if (phase != 1) return;
    if (d.counter != 0) {
        d.counter--;
        return;
    }
    cursor_hidden = 1;
    for (int32_t a = 0; a < 3; a++)
        actor(a).state_flags |= ACTOR_OFF_STAGE;
    phase = 2;
    d.counter = 45;
    const int32_t id = extra_scene.action_id;
    // Ids past the table (the summon ids run beyond it) load nothing.
    const bool in_table = id >= 0 && id < SUMMON_MODELS;
    if (in_table) load_and_set(summon_model_table[id].blend_mode, summon_model_table[id].file);
    // Every summon id starts its own module (the registry fills the row of each): a summon
    // that started none would leave the party hidden with nothing to bring it back.
    const int16_t live_before = effect_tasks.live;
    if (in_table && summon_module_starts[id])
        summon_result = start_effect_entry(summon_module_starts[id], extra_scene.target_mask,
                                           extra_scene.acting_actor);
    const bool playing = effect_tasks.live > live_before;
    // A start whose first task was refused has struck its targets already.
    const bool struck = in_table && summon_module_starts[id] && effect_entry_struck_at_once();
    end_effect_task(slot);
    if (!playing) {
        // Nothing plays (no module, or it found no task slot): the blow lands all the same
        // and the party comes back rather than wait for a creature forever.
        if (in_table && summon_module_starts[id])
            debug_printf("ERROR: SUMMON %d STARTED NO EFFECT TASK\n", int(id));
        if (!struck) strike_targets();
        add_sequence_task(end_extra_model_task);
        return;
    }
    // Without a creature of its own actor 3 would show the last summon's.
    if (id != NO_CREATURE_ID) {
        reset_extra_actor();
        actor(EXTRA_ACTOR).state_flags |= ACTOR_EXTRA_SHOWN;
    }
    add_sequence_task(summon_close_guard);
}

int32_t start_extra_model_effect(uint16_t targets, int32_t) {
    extra_actor_mode = 1;
    for (const extra_start_row &row : extra_start_table) {
        if (row.kind != extra_scene.action_kind || row.id != extra_scene.action_id) continue;
        start_effect_entry(row.start, targets, extra_scene.acting_actor);
        if (row.model >= 0 && row.model < EXTRA_MODELS)
            load_and_set(6, extra_model_table[row.model]);
        break;
    }
    actor(EXTRA_ACTOR).action_done = 0;
    reset_extra_actor();
    actor(EXTRA_ACTOR).state_flags |= ACTOR_EXTRA_SHOWN;
    return 0;
}

void reset_extra_actor(void) {
    fx_actor &a = actor(EXTRA_ACTOR);
    if (!extra_scene.delayed_start) {
        if (extra_hooks.setup_frames) extra_hooks.setup_frames(EXTRA_ACTOR);
        a.scale = 4096;
        a.pulse = 0;
        a.facing = 0;
        a.x = a.y = a.z = 0;
        a.anim_speed = 0;
    }
    a.state_flags = ACTOR_PRESENT;
    a.script_flags = ACTOR_SCRIPT_RESTART;
    a.idle_script = 0;
    a.script_id = 0;
}

void run_extra_model_script(void) {
    battle_model *m = current_extra_model();
    if ((actor(EXTRA_ACTOR).state_flags & ACTOR_OFF_STAGE) || !m) return;
    if (extra_hooks.run_script) extra_hooks.run_script(EXTRA_ACTOR, m);
}

void run_extra_model_task(int32_t slot) {
    if (extra_scene.extra_model_state == 0xFF) {
        end_effect_task(slot);
        add_sequence_task(extra_actor_mode == 1 ? end_extra_effect_task : end_extra_model_task);
    } else if (extra_scene.extra_model_state == 0) {
        fx_actor &a = actor(EXTRA_ACTOR);
        a.x = extra_scene.place_x;
        a.y = extra_scene.place_y;
        a.z = extra_scene.place_z;
        a.facing = extra_scene.place_facing;
        extra_scene.extra_model_state = 1;
        if (extra_hooks.glide_camera) extra_hooks.glide_camera();
    }
    start_fades();
    run_extra_model_script();
    int16_t &first = effect_tasks.slot[slot].word1;
    if (extra_actor_mode == 1 && first == 0) {
        first = 1;
        return;
    }
    draw_entry(extra_scene.extra_model_state != 0xFF);
}

void end_extra_model_task(int32_t slot) {
    phase_data &d = sequence_slot<phase_data>(slot);
    int16_t &phase = sequence_tasks.slot[slot].word1;
    if (phase == 0) {
        if (effect_tasks.live != 0) return;
        bring_back_party_and_bystanders();
        phase = 1;
        d.counter = FADE_FRAMES;
        extra_scene.shared_wait = FADE_FRAMES;
        return;
    }
    if (--d.counter > 0) return;
    end_sequence_task(slot);
    cursor_hidden = 0;
    actor(EXTRA_ACTOR).action_done = 1;
}

void end_extra_effect_task(int32_t slot) {
    phase_data &d = sequence_slot<phase_data>(slot);
    int16_t &phase = sequence_tasks.slot[slot].word1;
    fx_actor &a = actor(EXTRA_ACTOR);
    if (phase == 0) {
        a.script_flags |= ACTOR_FADE_OUT;
        phase = 1;
        d.counter = FADE_FRAMES;
        extra_scene.shared_wait = FADE_FRAMES;
    } else if (d.counter == 0) {
        a.state_flags |= ACTOR_OFF_STAGE;
        a.state_flags &= ~ACTOR_EXTRA_SHOWN;
        end_sequence_task(slot);
        a.action_done = 1;
        draw_entry(0);
        return;
    } else {
        d.counter--;
    }
    start_fades();
    run_extra_model_script();
    draw_entry(1);
}

namespace {

void load_and_free(int32_t blend_mode, const char *name) {
    if (!name || !extra_hooks.load_model) return;
    battle_model *m = extra_hooks.load_model(blend_mode, name);
    if (m && extra_hooks.free_model) extra_hooks.free_model(m);
}
} // namespace

// The read-through of every summon and extra model once. No code asks for it: its one
// caller would be the battle models' preload_effect_models, which nothing calls either and
// which, a layer below these tables, walks none of them.
void preload_summon_models(void) {
    for (const summon_model_row &row : summon_model_table)
        load_and_free(row.blend_mode, row.file);
}

void preload_extra_models(void) {
    for (const char *name : extra_model_table)
        load_and_free(6, name);
}

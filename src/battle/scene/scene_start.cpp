// The first battle's and the following battles' start sequences.
#include "battle/scene/scene_start.h"

#include <cstdio>
#include <cstring>

#include "battle/battle.h"
#include "battle/fx/effect_thread.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/own/messages.h"
#include "battle/fx/own/rain.h"
#include "battle/fx/task_pool.h"
#include "battle/init/battle_records.h"
#include "battle/rules/battle_start.h"
#include "battle/rules/gauges.h"
#include "battle/rules/scene_load.h"
#include "battle/scene/actor.h"
#include "battle/scene/actor_script.h"
#include "battle/scene/playback.h"
#include "battle/scene/b3d_data.h"
#include "battle/scene/camera.h"
#include "battle/scene/scene.h"
#include "battle/scene/scene_models.h"
#include "battle/scene/scene_places.h"
#include "battle/scene/stage_draw.h"
#include "bytes/bytes.h"
#include "dbg/dbg.h"
#include "effects/effect_modules.h"
#include "file/file.h"
#include "graphics/psx.h"
#include "mem/mem.h"
#include "menu/btlmenu/btlmenu.h"

// Brings a battle scene up over many frames and takes it down again. Both start sequences are
// state machines that are called again until scene_start_done is set; a call does one step and as
// a rule draws one frame. Enemy models are loaded first, then their actors are set up from the
// formation copy and the model headers, then bound to their places and faded in; a first battle
// does the same for the party, while a following battle keeps party and stage. Fades are requested
// by bits in an actor's script flags, which the frame turns into actor tasks.
uint32_t scene_start_done;
uint32_t scene_start_substate;
uint32_t scene_reentry_substate;
uint32_t scene_reentry_fade;
// Slots 0 to 2 hold the models of the party slots, 3 to 5 those of the packed enemy kinds, and 6
// the frog model. The slots own the models; actors just point at them, so an actor's pointer has
// to go before its model is freed.
battle_model *scene_models[7];
// Counts the enemy kinds first and is then set to 3 for the party, so each waiting state compares
// it with its own target.
int32_t models_loaded;
int32_t scene_stage_id;
// The length in frames of a fade that starts now; a running fade keeps the length it began with.
int32_t shared_wait = 14;

namespace {

// The numbers are not in playing order: a first battle runs 0, 1, 6, 2, 3, 4. The frame starts no
// fades and runs no actor tasks in states 0, 1 and 6. A following battle uses 7 to 10 before it
// reaches 4.
constexpr int32_t STATE_LOAD_ENEMIES = 0, STATE_ENEMIES_LOADED = 1, STATE_ENEMIES_PLACED = 6,
                  STATE_PARTY_LOADED = 2, STATE_OPENING = 3, STATE_PLAYING = 4, STATE_LEAVING = 5;
// The two fade bits are requests that start_actor_fades takes back; the status bit is raised by a
// fade-in that has ended.
constexpr uint8_t SCRIPT_FADE_OUT = 0x02, SCRIPT_FADE_IN = 0x04, SCRIPT_STATUS = 0x20;

const char SRC[] = "scene_start";

// The header words the actor set-up reads (16-bit words from the block's start); 0 past
// the block.
int16_t header_word(const uint8_t *h, size_t size, size_t word) {
    // Both bytes of the word must lie inside the block: word 50 needs a size of at least 102.
    return 2 * word + 2 <= size ? int16_t(le16(h + 2 * word)) : 0;
}

uint8_t header_byte(const uint8_t *h, size_t size, size_t at) {
    return at < size ? h[at] : 0;
}

void hang_on_root(actor_coord *frame, int32_t actor) {
    frame->parent = &battle_actors[actor].root;
}

// The actor frame set-up: root on the world frame (actor 3 on the view), bones on the root.
void set_up_actor_frames(int32_t actor, int32_t enemy, const stage_shape &stage) {
    battle_actor &a = battle_actors[actor];
    // The draw flags and fade state of the actor's last use are wiped here, so a fade has to be
    // requested after this set-up.
    memset(a.fade_state, 0, sizeof a.fade_state);
    // On a stage of kind 2 enemies and party hang on different frames and can move apart;
    // otherwise they share frame 0.
    if (stage.kind == 2)
        a.root.parent = enemy ? &scene_frames[1] : &scene_frames[0];
    else
        a.root.parent = actor == 3 ? &battle_view_frame : &scene_frames[0];
    a.bones[0].parent = &a.root;
    a.bones[0].tx = a.bones[0].ty = a.bones[0].tz = 0;
    a.draw_flags = 0;
}

stage_shape current_stage() {
    // Kind -1 stands for no stage, so the frame set-up takes the ordinary branch and not the one
    // for kind 2.
    stage_shape s = {-1, 0, 0};
    if (b3d && b3d->stage) scene_stage_shape(b3d->stage, &s);
    return s;
}

// What both actor set-ups take from a model header.
void take_header(int32_t actor, const battle_model *model, int32_t party) {
    battle_actor &a = battle_actors[actor];
    actor_draw_state &d = actor_draw_states[actor];
    size_t size = 0;
    const uint8_t *h = scene_model_header(model, &size);
    if (!h) return;
    a.model_flags = header_byte(h, size, 2);
    // Bit 0x40 says that the first header word is not zero; it is added to the flag byte, not read
    // from it.
    if (header_word(h, size, 0)) a.model_flags |= 0x40;
    a.size = header_word(h, size, 2);
    a.shadow_scale_x = uint16_t(header_word(h, size, 3));
    a.shadow_scale_z = uint16_t(header_word(h, size, 4));
    a.shadow_offset = header_word(h, size, 5);
    memset(a.colour, 0, sizeof a.colour);
    d.height = header_word(h, size, 6);
    d.height_b = header_word(h, size, 7);
    // A party header carries this height in word 8; for an enemy it is derived from word 6, so
    // 1500 there gives 600.
    d.height_c = party ? header_word(h, size, 8) : int16_t(header_word(h, size, 6) - 900);
    d.uv_offset = 0;
    d.focus_height = header_word(h, size, 50);
    for (int k = 0; k < 4; k++)
        d.camera_scale[k] = uint16_t(header_word(h, size, 34 + k));
    for (int p = 0; p < 2; p++)
        for (int k = 0; k < 6; k++)
            d.camera_points[p][k] = header_word(h, size, 38 + 6 * p + k);
    for (int j = 0; j < 16; j++)
        a.joints[j] = header_byte(h, size, 18 + j);
    if (a.model_flags & 0x80) hang_on_root(&actor_aux_coords[actor].coord, actor);
    // An enemy gets its model id from the formation's kind ids instead, in set_up_enemy_actor.
    if (party) a.model_id = header_word(h, size, 0);
}

// The actor must be 4 to 9, since it indexes the six formation entries. A model slot of 6 in the
// draw state picks the frog model over the formation's own. A slot of -1 gives a null model, and
// then no header is read.
void set_up_enemy_actor(int32_t actor) {
    const formation_copy_entry &f = formation_copy[actor - 4];
    battle_actor &a = battle_actors[actor];
    const int32_t slot = actor_draw_states[actor].model_slot == 6 ? 6 : f.model_slot;
    battle_model *model = slot >= 0 && slot < 7 ? scene_models[slot] : nullptr;
    a.model = model;
    set_up_actor_frames(actor, 1, current_stage());
    take_header(actor, model, 0);
    // Slot 6 is no enemy kind, so an actor on the frog model keeps the id it had.
    if (slot >= 3 && slot < 6) a.model_id = int16_t(enemy_kind_ids[slot - 3]);
    // The low six bits alone are the kind; 0x40 and 0x80 have meanings of their own in
    // take_header.
    combatant_views[actor].death_kind = a.model_flags & 0x3F;
}

} // namespace

void mark_actor_fading(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    battle_actors[actor].draw_flags |= 0x08;
    actor_aux_coords[actor].flags |= 0x08;
}

namespace {

// Fade task words (the slot's bytes as 16-bit words): frames left, actor, colour steps,
// pulse step, kind (1 fade-out, 0 fade-in).
int16_t *fade_words(int32_t slot) {
    return reinterpret_cast<int16_t *>(actor_tasks.slot[slot].bytes);
}

// Moves one fade by a step per run and finishes on the run after the last step: a length of 14
// takes 14 steps and ends on run 15. The actor number is checked first because it indexes the
// actor tables.
void fade_task(int32_t slot) {
    int16_t *w = fade_words(slot);
    const int32_t actor = w[1];
    if (actor < 0 || actor >= SCENE_ACTORS) {
        actor_tasks.slot[slot].word0 = -1;
        return;
    }
    battle_actor &a = battle_actors[actor];
    const int out = w[6];
    if (w[0] > 0) {
        a.pulse = int16_t(a.pulse + (out ? w[5] : -w[5]));
        for (int k = 0; k < 3; k++)
            a.colour[k] = uint8_t(a.colour[k] + (out ? -w[2 + k] : w[2 + k]));
        actor_draw_states[actor].fading = 1;
        w[0]--;
        return;
    }
    // The steps are whole numbers and drop the remainder: 4096 / 14 is 292, and 14 steps make
    // 4088. Setting the pulse to 0 clears what is left over.
    a.pulse = 0;
    actor_draw_states[actor].fading = 0;
    actor_tasks.slot[slot].word0 = -1;
    // A fade-out ends with the actor hidden and its fading marks still set; a fade-in takes the
    // marks off both the actor and its auxiliary frame.
    if (out) {
        a.state_flags |= ACTOR_HIDDEN;
    } else {
        a.draw_flags &= uint8_t(~0x08);
        actor_aux_coords[actor].flags &= uint8_t(~0x08);
        a.script_flags |= SCRIPT_STATUS;
    }
}

// Without a free task slot this returns before it touches the pulse or the marks. A length of 0
// gives steps of 0 instead of a division by zero, and the task ends on its first run.
void add_fade(int32_t actor, int out) {
    battle_actor &a = battle_actors[actor];
    const int16_t slot = add_actor_task(fade_task);
    if (slot < 0) return;
    const int32_t wait = shared_wait;
    int16_t *w = fade_words(slot);
    w[0] = int16_t(wait);
    w[1] = int16_t(actor);
    for (int k = 0; k < 3; k++)
        w[2 + k] = int16_t(wait ? a.colour[k] / wait : 0);
    w[5] = int16_t(wait ? 4096 / wait : 0);
    w[6] = int16_t(out);
    // A fade-out counts the pulse up from 0, a fade-in counts it down from 4096.
    a.pulse = out ? 0 : 4096;
    mark_actor_fading(actor);
}

// The first battle's stage, camera and 3-D data.
void start_first_battle() {
    restore_party_places();
    create_b3d_data();
    // What the last battle's effects left in the words they write directly.
    battle_projection_distance = 512;
    psx_set_geom_screen(battle_projection_distance);
    stage_hide_flags = 0;
    camera_shake = 0;
    camera_shake_z = 0;
    effect_busy = 0;
    load_camera_and_stage();
    set_up_battle_view();
    reset_scene();
    set_up_action_camera(action_camera_id, scene_frame_counter);
    start_battle_curtain();
}

} // namespace

void load_camera_and_stage(void) {
    copy_scene_formation();
    scene_camera_index = 0;
    glide_camera_index = battle_scene.setup.scene_byte;
    set_scene_cameras(battle_scene.camera);
    char path[300];
    snprintf(path, sizeof path, "%s/%s", scene_battle_data_dir(), camera_file_name(battle_layout));
    int32_t size = 0;
    auto *bytes = static_cast<uint8_t *>(file_load(&size, path));
    if (bytes) {
        // A camera file refused leaves the built-in cameras: the person is told which file.
        data_file_reading reading(path);
        // A negative size is passed on as 0 and not as a huge unsigned number.
        camera_file_set(bytes, size_t(size > 0 ? size : 0));
        mem_free(bytes, SRC, __LINE__);
    } else {
        camera_file_clear();
    }
    scene_stage_id = battle_scene.setup.stage_id;
    // Without the 3-D data there is nowhere to keep a stage, but the stage id above is set all the
    // same, as the special cases by stage number read it.
    if (b3d) {
        scene_free_stage(&b3d->stage);
        b3d->stage = scene_load_stage(scene_stage_id);
    }
}

// A following battle starts its first action afresh: the scene byte the last action's
// script left (byte 8) goes.
static void clear_action_scene_bytes(void) {
    scene_state_bytes[8] = 0;
}

// No effect module is loading: a load under way finishes on a later frame's poll.
static bool effect_thread_idle(void) {
    return poll_magic_thread() == 0;
}

// Needs the packed ids of copy_scene_formation: kind k goes to slot 3 + k. Slots past the kind
// count keep the model they hold until a later load or free_battle_scene.
void load_enemy_models(void) {
    for (int32_t k = 0; k < enemy_kind_count; k++) {
        // Actors that still point at the old model let go of it before it is freed.
        for (int32_t a = 4; a < SCENE_ACTORS; a++)
            if (battle_actors[a].model == scene_models[3 + k]) battle_actors[a].model = nullptr;
        scene_free_model(&scene_models[3 + k]);
        scene_models[3 + k] = scene_load_enemy_model(enemy_kind_ids[k] - 20);
    }
    // The count is raised past a poll of the effect-loading thread for each kind. A scene
    // without enemy kinds counts 0, not 1: the start waits for the count to equal them.
    models_loaded = 0;
    for (int32_t k = 0; k < enemy_kind_count && k < 3; k++) {
        poll_magic_thread();
        models_loaded = k + 1;
    }
}

// Takes over the model: it is freed when the slot gets another one or the scene is freed. With a
// slot outside 0 to 2 nothing is taken and the model stays with the caller. The actor's own
// pointer is set by set_up_party_actor, which has to follow.
void put_party_model(int32_t slot, battle_model *model) {
    if (slot < 0 || slot >= 3) return;
    for (int32_t a = 0; a < 3; a++)
        if (battle_actors[a].model && battle_actors[a].model == scene_models[slot])
            battle_actors[a].model = nullptr;
    scene_free_model(&scene_models[slot]);
    scene_models[slot] = model;
    battle_actors[slot].texture_x = actor_texture_x(slot, scene_stage_id);
    hang_on_root(&battle_actors[slot].marker, slot);
}

// Reads the character and weapon byte of each slot, then loads in the sorted order, so the loading
// order can differ from the slot order.
void load_party_models(void) {
    uint8_t ids[3], variants[3] = {0, 0, 0};
    for (int32_t s = 0; s < 3; s++) {
        ids[s] = combatant_views[s].character_id;
        variants[s] = party_weapon_byte(s);
    }
    build_party_model_order(ids, variants, scene_stage_id);
    scene_free_model(&scene_models[FROG_MODEL_SLOT]);
    scene_models[FROG_MODEL_SLOT] = scene_load_party_model("FROG.DAT", -1, 1);
    for (const party_model_entry &e : party_model_order) {
        // Empty slots are sorted last, so the first one ends the loading.
        if (e.model == NO_PARTY_MODEL) break;
        poll_magic_thread();
        put_party_model(e.slot, scene_load_party_model(party_model_file(e.model),
                                                       party_weapon_byte(e.slot), 0));
    }
    // Set to 3 even when slots are empty, because the start sequence waits for exactly 3.
    models_loaded = 3;
}

void set_up_enemy_actors(void) {
    for (int32_t actor = 4; actor < 4 + enemy_count; actor++) {
        battle_actor &a = battle_actors[actor];
        // Clears a frog slot left in the draw state, so that set_up_enemy_actor goes by the
        // formation.
        actor_draw_states[actor].model_slot = 0;
        set_up_enemy_actor(actor);
        actor_idle_script[actor] = combatant_views[actor].pose;
        const formation_copy_entry &f = formation_copy[actor - 4];
        // The home position is just noted here; bind_enemy_models moves the root to it a step
        // later.
        actor_home_position[actor] = {f.x, f.y, f.z};
        a.root.rot_x = a.root.rot_z = 0;
        // The second result goes straight into the root's rotation; in layout 1 it differs from
        // the home facing.
        enemy_facing(battle_layout, f.z, &a.home_facing, &a.root.rot_y);
    }
}

static void set_up_party_actor(int32_t actor, const stage_shape &stage) {
    if (actor < 0 || actor >= 3) return;
    battle_actor &a = battle_actors[actor];
    a.model = scene_models[actor];
    set_up_actor_frames(actor, 0, stage);
    take_header(actor, a.model, 1);
}

void set_up_party_actor(int32_t actor) {
    set_up_party_actor(actor, current_stage());
}

// The frames are set up as for a party actor, so on a stage of kind 2 they hang on frame 0 even
// for actor numbers of 4 and above.
void set_up_extra_actor_frames(int32_t actor) {
    if (b3d && actor >= 0 && actor < SCENE_ACTORS) set_up_actor_frames(actor, 0, current_stage());
}

// Runs once after restore_party_places, as place_party shifts the working tables. An empty slot,
// character 255, gets no model or header but still a place and its start defaults.
void set_up_party_actors(void) {
    int present[3], back[3];
    const stage_shape stage = current_stage();
    for (int32_t s = 0; s < 3; s++) {
        actor_draw_states[s].model_slot = uint8_t(s);
        present[s] = combatant_views[s].character_id != 255;
        back[s] = combatant_views[s].row & 1;
        if (present[s]) set_up_party_actor(s, stage);
    }
    party_placing places[3];
    place_party(present, back, battle_layout, battle_request.scene_id, places);
    for (int32_t s = 0; s < 3; s++) {
        battle_actor &a = battle_actors[s];
        actor_home_position[s] = {places[s].x, places[s].y, places[s].z};
        a.home_facing = places[s].home_facing;
        a.root.rot_y = places[s].facing;
        a.root.rot_x = a.root.rot_z = 0;
        actor_idle_script[s] = combatant_views[s].pose;
        a.root.tx = places[s].x;
        a.root.ty = places[s].y;
        a.root.tz = places[s].z;
        // An empty slot is no member: hidden and not present.
        actor_start_defaults(s, present[s], 0);
    }
    // On this stage the flag goes to all actors, the enemies bound before included.
    if (scene_stage_id == 57)
        for (battle_actor &a : battle_actors)
            a.state_flags |= ACTOR_ATTACHED;
}

// Returns an actor to its noted home position, with 4096 as the neutral scale. In a following
// battle it runs before the new homes are noted, so the enemy actors go back to those of the last
// battle.
void reset_actor_frame(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    battle_actor &b = battle_actors[actor];
    b.root.tx = actor_home_position[actor].x;
    b.root.ty = actor_home_position[actor].y;
    b.root.tz = actor_home_position[actor].z;
    b.scale = 4096;
    for (auto &s : actor_draw_states[actor].draw_scale)
        s = 4096;
    actor_draw_states[actor].flags = 0;
    actor_draw_states[actor].status_bits = 0;
    for (int32_t i = 0; i < b.bone_count && i < ACTOR_BONES; i++)
        b.bones[i].ty = 0;
}

void bind_enemy_models(void) {
    for (int32_t actor = 3; actor < SCENE_ACTORS; actor++) {
        // Each actor's textures start 192 further on: 576 for actor 3, 768 for actor 4, 960 for
        // actor 5.
        int16_t x = int16_t(576 + 192 * (actor - 3));
        if (actor == 4 && scene_stage_id == 78) x = 0;
        battle_actors[actor].texture_x = x;
    }
    for (int32_t actor = 4; actor < SCENE_ACTORS; actor++) {
        // The home positions have to be set by set_up_enemy_actors first. The loop covers unused
        // enemy actors too, with the flags of their empty formation entries.
        battle_actor &a = battle_actors[actor];
        hang_on_root(&a.marker, actor);
        a.root.tx = actor_home_position[actor].x;
        a.root.ty = actor_home_position[actor].y;
        a.root.tz = actor_home_position[actor].z;
        actor_start_defaults(actor, 0, uint32_t(formation_copy[actor - 4].flags));
    }
    // Equal enemies should not move in step: the later ones run their idle scripts ahead.
    if (!(battle_scene.setup.setup_flags & 0x0002))
        for (int32_t actor = 5; actor < 4 + enemy_count && actor < SCENE_ACTORS; actor++) {
            const int32_t slot = formation_copy[actor - 4].model_slot;
            battle_model *model = slot >= 0 && slot < 7 ? scene_models[slot] : nullptr;
            if (!model) continue;
            battle_actors[actor].model = model;
            // Actor 5 runs its script 4 times, actor 6 runs it 8 times and actor 9 runs it 20
            // times, so neighbours stay 4 runs apart.
            for (int32_t run = 0; run < 4 * (actor - 4); run++)
                run_actor_script(actor, actor_scripts_of(model));
        }
}

void reset_scene(void) {
    scene_state = STATE_LOAD_ENEMIES;
    scene_ready = 1;
    camera_variant = 0;
    camera_returning = 1;
    acting_actor = 0;
    action_target = 0;
    for (battle_actor &a : battle_actors)
        a.action_done = 1;
    battle_actors[0].action_id = 0;
    shared_wait = 14;
    action_camera_id = CAMERA_GLIDE;
    reset_task_pools();
    reset_actor_script_state();
    reset_playback();
    clear_battle_messages();
    cursor_hidden = 0; // a script hid the pointer in the last battle
}

void set_up_battle_view(void) {
    set_up_battle_view_frames(current_stage().kind);
    for (int32_t a = 0; a < SCENE_ACTORS; a++) {
        battle_actors[a].root.tx = battle_actors[a].root.ty = battle_actors[a].root.tz = 0;
        actor_draw_states[a].uv_generation = 0;
    }
    // The stage's far colour from the last battle's effects is gone.
    memset(stage_colour, 0, sizeof stage_colour);
    // This goes by scene_stage_id, so load_camera_and_stage has to run before the view is set up.
    if (scene_stage_id == RAIN_STAGE) {
        // The splash texture belongs to the 3-D data and goes with its other batches.
        battle_rain_batch = b3d ? b3d->batches[B3D_RAIN] : nullptr;
        init_battle_rain();
        if (b3d) b3d->batches[B3D_RAIN] = battle_rain_batch;
    }
}

// Each request bit is cleared as it is taken, so one request starts one fade and not one per
// frame.
void start_actor_fades(int32_t actor) {
    if (actor < 0 || actor >= SCENE_ACTORS) return;
    battle_actor &a = battle_actors[actor];
    if (a.script_flags & SCRIPT_FADE_OUT) {
        a.script_flags &= uint8_t(~SCRIPT_FADE_OUT);
        add_fade(actor, 1);
    }
    if (a.script_flags & SCRIPT_FADE_IN) {
        a.script_flags &= uint8_t(~SCRIPT_FADE_IN);
        add_fade(actor, 0);
        // An enemy whose formation flags lack bit 0 stays hidden although its fade-in runs; actors
        // 0 to 3 are shown without that test.
        if (actor < 4 || (formation_copy[actor - 4].flags & 1))
            a.state_flags &= uint8_t(~ACTOR_HIDDEN);
    }
}

// Called again until scene_start_done is set. The substates draw two frames and open the menu;
// from substate 3 on scene_state alone decides the step. Loading and setting up are spread over
// separate calls so that frames are drawn in between.
void battle_start_sequence(void) {
    switch (scene_start_substate) {
    case 0:
        clear_battle_actors();
        battle_phase = 0;
        start_first_battle();
        battle_frame();
        scene_start_substate = 1;
        return;
    case 1:
        battle_frame();
        scene_start_substate = 2;
        return;
    case 2:
        // The menu opens only once the last battle's outcome is gone from the phase word.
        // The outcome stays there for the results screen and nothing clears it, so the
        // first step of the sequence does (below); else every battle after the first would
        // wait here for ever.
        if (battle_phase != 0) return;
        // The battle menu opens before the models load.
        btlmenu_set_mode(4);
        btlmenu_begin();
        btlmenu_open_window(-1, -1, STATUS_WINDOW);
        battle_phase = 2;
        scene_start_substate = 3;
        [[fallthrough]];
    default:
        break;
    }
    switch (scene_state) {
    case STATE_LOAD_ENEMIES:
        // Each frame takes one off, and the opening ends at 0. If no step has to wait, the four
        // loading steps use 4 of the 61 frames and the opening the other 57; a longer load
        // shortens the opening, not the total.
        scene_wait = 61;
        load_enemy_models();
        battle_frame();
        scene_state = STATE_ENEMIES_LOADED;
        return;
    case STATE_ENEMIES_LOADED:
        battle_frame();
        // Both conditions may need several frames; until they hold, a call just draws a frame and
        // comes back here.
        if (models_loaded == enemy_kind_count && effect_thread_idle()) {
            load_party_models();
            set_up_enemy_actors();
            scene_state = STATE_ENEMIES_PLACED;
        }
        return;
    case STATE_ENEMIES_PLACED:
        battle_frame();
        bind_enemy_models();
        // The frame starts no fades in state 6, so the request waits for the first frame of the
        // next state.
        for (int32_t a = 4; a < 4 + enemy_count; a++)
            battle_actors[a].script_flags |= SCRIPT_FADE_IN;
        scene_state = STATE_PARTY_LOADED;
        return;
    case STATE_PARTY_LOADED:
        battle_frame();
        if (models_loaded == 3 && effect_thread_idle()) {
            set_up_party_actors();
            for (int32_t a = 0; a < 3; a++)
                battle_actors[a].script_flags |= SCRIPT_FADE_IN;
            scene_state = STATE_OPENING;
        }
        return;
    case STATE_OPENING:
        battle_frame();
        if (scene_wait == 0) {
            scene_state = STATE_PLAYING;
            scene_start_done = 1;
            scene_start_substate = 0;
        }
        return;
    default:
        scene_start_done = 1;
        scene_start_substate = 0;
        return;
    }
}

// Starts a following battle without loading party, stage or camera file again. The old enemies
// fade first, then their frames are reset and the new ones come in through states 7 to 10. The
// substates fall through, so with no fade running the first call already loads the new models.
void battle_reentry_sequence(void) {
    switch (scene_reentry_substate) {
    case 0:
        scene_state = STATE_LEAVING;
        // The loops over old enemies go over all enemy actors, because copy_scene_formation below
        // already replaces enemy_count with the new battle's number.
        for (int32_t a = 4; a < SCENE_ACTORS; a++) {
            battle_actors[a].state_flags &= uint8_t(~ACTOR_PRESENT);
            battle_actors[a].state_flags |= ACTOR_LEFT;
        }
        btlmenu_pause_off();
        copy_scene_formation();
        scene_camera_index = 0;
        set_scene_cameras(battle_scene.camera);
        glide_camera_index = 84;
        set_up_action_camera(CAMERA_GLIDE, scene_frame_counter);
        clear_action_scene_bytes();
        scene_reentry_fade = 1;
        scene_reentry_substate = 1;
        [[fallthrough]];
    case 1: {
        bool fading = false;
        for (int32_t a = 4; a < SCENE_ACTORS; a++)
            fading = fading || (actor_draw_states[a].flags & 0x20);
        scene_reentry_fade = fading ? 1 : 0;
        if (scene_reentry_fade) {
            battle_frame();
            return;
        }
        scene_reentry_substate = 2;
        [[fallthrough]];
    }
    case 2:
        for (int32_t a = 4; a < SCENE_ACTORS; a++)
            reset_actor_frame(a);
        scene_state = 7;
        scene_reentry_substate = 3;
        [[fallthrough]];
    default:
        break;
    }
    switch (scene_state) {
    case 7:
        // Works like the 61 of the first start: with no waiting, states 7, 8 and 9 use 3 of the 30
        // frames and state 10 the rest.
        scene_wait = 30;
        load_enemy_models();
        battle_frame();
        scene_state = 8;
        return;
    case 8:
        battle_frame();
        if (models_loaded == enemy_kind_count && effect_thread_idle()) {
            set_up_enemy_actors();
            scene_state = 9;
        }
        return;
    case 9:
        battle_frame();
        bind_enemy_models();
        for (int32_t a = 4; a < 4 + enemy_count; a++)
            battle_actors[a].script_flags |= SCRIPT_FADE_IN;
        scene_state = 10;
        return;
    case 10:
        battle_frame();
        if (scene_wait != 0) return;
        scene_state = STATE_PLAYING;
        break;
    default:
        break;
    }
    // Back to 0 so that the next following battle begins with its leaving step.
    scene_reentry_substate = 0;
    scene_start_done = 1;
}

// The layers are freed while the 3-D data still exists, and the actors are cleared after the
// models they point at are gone.
void free_battle_scene(void) {
    if (b3d)
        for (int32_t i = 0; i < B3D_LAYERS; i++)
            free_b3d_layer(i);
    for (battle_model *&m : scene_models)
        scene_free_model(&m);
    end_effect_holds();
    clear_battle_actors();
    reset_task_pools();
    destroy_b3d_data(b3d);
    // Null makes current_stage report no stage and keeps the b3d checks elsewhere from using the
    // destroyed data.
    b3d = nullptr;
    camera_file_clear();
    // With state and substates at 0, the next battle runs its start sequence from the first step.
    scene_state = 0;
    scene_start_substate = 0;
    scene_reentry_substate = 0;
}

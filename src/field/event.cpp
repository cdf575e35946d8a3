// The interpreter core: checking and taking the map's event section, the map-start
// resets, the start-up run of every entity's script 0, and the per-frame run (script
// clock, talk, touch and trigger-line requests, one turn per entity, animation modes).
#include "field/event.h"

#include <cstring>
#include <new>
#include <vector>

#include "field/event_layer.h"
#include "field/field_module.h"
#include "field/msgwin.h"
#include "bytes/bytes.h"
#include "graphics/dx_dbg.h"
#include "menu/game_state.h"

trigger_line trigger_lines[TRIGGER_LINE_COUNT];
int32_t trigger_line_count;

namespace {

// The copy of the section that event_file points into.
std::vector<uint8_t> g_section;

// Entities whose bad program counter has been reported (one line each per map).
uint8_t g_pc_reported[EVENT_MAX_ENTITIES];
// Entities whose start-up run ended early (on a waiting opcode or at the handler bound):
// they finish script 0 in their turns, and the 00 that ends it then starts their main
// loop as the start-up run would have.
uint8_t g_init_unfinished[EVENT_MAX_ENTITIES];

// Handler calls one entity's start-up run may take; no real script comes near it, and a
// run cut here finishes in the entity's turns, so a script that never waits costs the map's
// start no more than a few milliseconds.
constexpr int32_t INIT_RUN_LIMIT = 4096;

// Where the interpreter's version messages go; nothing reads them.
void event_log(int32_t severity, const char *text) {}

// Falls back to field_actors until event_init has stored a table, so the resets and per-frame code
// below can index the result without a null check.
field_actor_state *actor_table(void) {
    return event_vars.actors ? event_vars.actors : field_actors;
}

int32_t entity_count(void) {
    return event_file.entity_count;
}

int32_t model_count(void) {
    return event_file.model_count;
}

// The opcode at entity e's program counter, or -1 (one debug line) when the counter lies
// outside the section: the entity then stays where it is, as on a stop opcode.
int32_t opcode_at_pc(int32_t e) {
    uint16_t pc = event_entities.pc[e];
    if (pc < event_file.size) return event_file.data[pc];
    // The flag limits the message to one per entity. The counter stays put, so without it the same
    // line would be printed on every turn until reset_event_state clears the flags.
    if (!g_pc_reported[e]) {
        g_pc_reported[e] = 1;
        debug_printf("Event entity %d stopped: opcode offset %u outside the %u-byte section\n",
                     int(e), unsigned(pc), unsigned(event_file.size));
    }
    return -1;
}

// Runs the handler of the opcode at the current entity's program counter.
int run_opcode(int32_t op) {
    event_vars.current_opcode = uint8_t(op);
    return event_opcode_table[op]();
}

// All player-driven requests go out at priority 1 and the result is dropped. An owner already at
// level 0 or 1 therefore refuses the request, and it is lost unless its flag is raised again.
void request_for(int32_t owner, int32_t script) {
    request_entity_script(owner, 1, script);
}

// Sizes follow the map scale, with the multiplication done before the division to keep precision.
// A scale of 512 gives a collision radius of 30, a talk radius of 80 and a walk speed of 1024.
void reset_actor(field_actor_state &actor, int16_t scale) {
    actor = field_actor_state{};
    actor.animation_speed = 16;
    actor.collision_radius = uint16_t(scale * 30 / 512);
    actor.talk_radius = uint16_t(scale * 80 / 512);
    actor.walk_speed = uint16_t(scale * 2);
}

// Hours (at most 255), minutes and seconds of a count of seconds, into bank 1 bytes
// base to base + 2.
void store_clock(uint32_t seconds, int32_t base, uint8_t *changed) {
    // For 3725 seconds this stores 1 hour, 2 minutes (62 modulo 60) and 5 seconds. From 256 hours
    // on, the hour byte stays at 255 while minutes and seconds keep running.
    uint32_t hours = seconds / 3600;
    script_bank_set_u8(1, base, uint8_t(hours > 255 ? 255 : hours));
    script_bank_set_u8(1, base + 1, uint8_t(seconds / 60 % 60));
    uint8_t secs = uint8_t(seconds % 60);
    *changed = secs != script_bank_get_u8(1, base + 2);
    if (*changed) script_bank_set_u8(1, base + 2, secs);
}

// Bank 1 bytes 16-18 hold the play time and 20-22 the countdown, each followed by a sub-second
// byte that moves once per call, so this has to run exactly once a frame.
void update_script_clock(void) {
    uint8_t changed;
    store_clock(gs_get_u32(GS_PLAY_SECONDS), 16, &changed);
    // Byte 19 counts up the calls since the play second last changed, restarting at 0 on each new
    // second.
    script_bank_set_u8(1, 19, changed ? 0 : uint8_t(script_bank_get_u8(1, 19) + 1));
    store_clock(gs_get_u32(GS_COUNTDOWN_SECONDS), 20, &changed);
    uint8_t sub = script_bank_get_u8(1, 23);
    // Byte 23 runs the other way: it is set to 30 when the countdown's second changes, then drops
    // by one per call and stays at 0 until the next change.
    script_bank_set_u8(1, 23, changed ? 30 : sub > 0 ? uint8_t(sub - 1) : 0);
}

// At most one talk request is served per frame, the first in actor order, and only while the
// player has control. The other talk flags are cleared unserved, so they do not fire later when
// the lock is lifted.
void actor_requests(void) {
    field_actor_state *actors = actor_table();
    int talked = 0;
    for (int32_t a = 0; a < model_count(); a++) {
        field_actor_state &actor = actors[a];
        if (actor.talk_request && field_request.control_lock == 0 && !talked) {
            request_for(actor.owner_entity, 1);
            talked = 1;
        }
        actor.talk_request = 0;
        // Touch ignores the control lock. If the talk above has just started script 1 for the same
        // owner, that entity is now at level 1 and this request is refused.
        if (actor.touch_request) {
            request_for(actor.owner_entity, 2);
            actor.touch_request = 0;
        }
    }
}

// The order of the tests is a ranking. All requests use priority 1, so once one starts a script on
// the owner, the later ones in the same frame are refused and their flags cleared. A line both
// touched and entered runs script 2, not script 5.
void trigger_line_requests(void) {
    int32_t count =
        trigger_line_count < TRIGGER_LINE_COUNT ? trigger_line_count : TRIGGER_LINE_COUNT;
    for (int32_t i = 0; i < count; i++) {
        trigger_line &line = trigger_lines[i];
        if (line.action) {
            if (field_request.control_lock == 0) request_for(line.owner, 1);
            line.action = 0;
        }
        if (line.touched) {
            request_for(line.owner, 2);
            line.touched = 0;
        }
        if (line.crossed) {
            request_for(line.owner, 3);
            line.crossed = 0;
        }
        if (line.entered) {
            request_for(line.owner, 5);
            line.entered = 0;
        }
        if (line.left) {
            request_for(line.owner, 6);
            line.left = 0;
        }
        // Unlike the other flags, inside is not cleared here, so script 4 is asked for again each
        // frame and starts as soon as the owner is free to take it.
        if (line.inside) request_for(line.owner, 4);
    }
}

// One entity's turn: up to 8 opcodes, ended early by a handler's non-zero result.
void entity_turn(int32_t e) {
    for (int32_t i = 0; i < EVENT_OPS_PER_TURN; i++) {
        int32_t op = opcode_at_pc(e);
        if (op < 0) return;
        // The idle-level test matters: a 00 reached at a more urgent level ends a requested
        // script, not script 0, and must go to its handler. The step over the 00 uses up one of
        // the turn's opcodes.
        if (op == 0 && g_init_unfinished[e] && event_entities.level[e] == EVENT_IDLE_LEVEL) {
            // The end of a start-up script finished in turns: the main loop follows it.
            g_init_unfinished[e] = 0;
            event_entities.pc[e]++;
            continue;
        }
        if (run_opcode(op)) return;
    }
}

} // namespace

// --- the section ---------------------------------------------------------------------------

int event_section_parse(const uint8_t *data, uint32_t size, event_section *out) {
    // Everything is collected in a local record and copied to out only after the last check, so a
    // refused section leaves the caller's record untouched. The data pointer still refers to the
    // caller's buffer on success.
    if (!data || size < uint32_t(EVENT_HEADER_SIZE)) {
        debug_printf("Event section refused: truncated header (%u bytes)\n", unsigned(size));
        return 0;
    }
    byte_reader in(data, size);
    event_section s{};
    s.data = data;
    s.size = size;
    s.data_version = in.u8();
    s.program_version = in.u8();
    s.entity_count = in.u8();
    s.model_count = in.u8();
    s.text_offset = in.u16();
    s.block_count = in.u16();
    s.map_scale = in.i16();
    if (s.entity_count > EVENT_MAX_ENTITIES) {
        debug_printf("Event section refused: %d entities\n", int(s.entity_count));
        return 0;
    }
    if (s.model_count > EVENT_MAX_ACTORS) {
        debug_printf("Event section refused: %d actors\n", int(s.model_count));
        return 0;
    }
    uint32_t n = s.entity_count;
    // The tables follow the header and the names without gaps. With 10 entities and 3 blocks, the
    // block table is at 32 + 80 = 112, the script table at 112 + 12 = 124, and the section needs
    // at least 124 + 640 = 764 bytes.
    s.block_table = uint32_t(EVENT_HEADER_SIZE) + EVENT_NAME_SIZE * n;
    s.script_table = s.block_table + 4u * s.block_count;
    if (uint64_t(s.script_table) > size) {
        debug_printf("Event section refused: %d block offsets run past the %u-byte section\n",
                     int(s.block_count), unsigned(size));
        return 0;
    }
    if (uint64_t(s.script_table) + 2u * EVENT_SCRIPTS * n > size) {
        debug_printf("Event section refused: script tables run past the %u-byte section\n",
                     unsigned(size));
        return 0;
    }
    in.seek(s.block_table);
    for (uint32_t b = 0; b < s.block_count; b++) {
        uint32_t offset = in.u32();
        // An offset equal to the size is accepted, since a block may be empty at the very end. A
        // script start must lie strictly below the size, because an opcode is read there.
        if (offset > size) {
            debug_printf("Event section refused: block %u at %u outside the %u-byte section\n",
                         unsigned(b), unsigned(offset), unsigned(size));
            return 0;
        }
    }
    // No seek is needed: having read all block offsets, the reader stands exactly at the script
    // table. An extra read or an early exit in the loop above would shift every start read here.
    for (uint32_t e = 0; e < n; e++) {
        for (int32_t script = 0; script < EVENT_SCRIPTS; script++) {
            uint16_t start = in.u16();
            if (start >= size) {
                debug_printf("Event section refused: entity %u script %d starts at %u outside "
                             "the %u-byte section\n",
                             unsigned(e), int(script), unsigned(start), unsigned(size));
                return 0;
            }
        }
    }
    if (!in.ok()) {
        debug_printf("Event section refused: truncated tables\n");
        return 0;
    }
    if (s.text_offset && s.text_offset >= size) {
        debug_printf("Event section refused: text part at %u outside the %u-byte section\n",
                     unsigned(s.text_offset), unsigned(size));
        return 0;
    }
    *out = s;
    return 1;
}

int event_take_section(const uint8_t *data, uint32_t size) {
    event_section parsed;
    // Parsing comes first, so a bad section changes nothing. Success also guarantees non-null data
    // of at least a header's length for the comparison below.
    if (!event_section_parse(data, size, &parsed)) return 0;
    // The same map read again (a resume) keeps its copy, so pointers into it stay good.
    if (g_section.size() != size || memcmp(g_section.data(), data, size) != 0) {
        // The copy is built on the side and swapped in only when complete. If the allocation
        // fails, g_section and the event_file pointing into it are still intact.
        try {
            std::vector<uint8_t> copy(data, data + size);
            g_section.swap(copy);
        } catch (const std::bad_alloc &) {
            debug_printf("Event section refused: no memory for %u bytes\n", unsigned(size));
            return 0;
        }
    }
    // The parsed record still points at the caller's buffer, which may be freed after this call,
    // so it is redirected to the interpreter's own copy before being published.
    parsed.data = g_section.data();
    event_file = parsed;
    return 1;
}

// The record is emptied before its storage goes, so event_file never points at freed bytes.
// Swapping with an empty vector releases the memory, which clear() would not promise. Pointers
// previously taken into the section become invalid here.
void event_clear_section(void) {
    event_file = event_section{};
    std::vector<uint8_t>().swap(g_section);
}

uint16_t event_script_start(int32_t entity, int32_t script) {
    if (entity < 0 || entity >= entity_count() || script < 0 || script >= EVENT_SCRIPTS) return 0;
    // Each entity has a row of 32 two-byte starts, 64 bytes in all. Entity 2, script 3 is
    // therefore read 2 * 64 + 3 * 2 = 134 bytes into the script table.
    return event_section_u16(event_file.script_table + uint32_t(entity) * 2 * EVENT_SCRIPTS +
                             uint32_t(script) * 2);
}

uint32_t get_event_block_offset(int32_t block) {
    if (block < 0 || block >= event_file.block_count) return 0;
    uint32_t at = event_file.block_table + 4u * uint32_t(block);
    return uint32_t(event_section_u16(at)) | uint32_t(event_section_u16(at + 2)) << 16;
}

// --- map start -----------------------------------------------------------------------------

void event_init(field_actor_state *actors) {
    // The order below matters. The actor table must be stored before reset_event_state, which
    // resets it through actor_table, and the start-up scripts come last so that what they set up
    // is not wiped by the resets.
    if (!event_file.data) return;
    field_request_pointer = &field_request;
    event_vars.actors = actors;
    event_vars.close_windows = 1;
    if (event_file.data_version < EVENT_DATA_VERSION) event_log(1, "Old Event Data!");
    if (event_file.data_version > EVENT_DATA_VERSION ||
        event_file.program_version > EVENT_PROGRAM_VERSION)
        event_log(1, "Old Event Version!");
    if (event_file.program_version < EVENT_PROGRAM_VERSION) event_log(1, "Old Event Program!");
    init_windows();
    reset_event_state();
    if (event_vars.entered_by_module && !field_has_started) reset_new_game_state();
    event_log(0, "Init Event!");
    run_init_scripts();
}

void reset_new_game_state(void) {
    field_request_record &r = field_request;
    for (int16_t &word : r.fade_from_colour)
        word = 0;
    r.movie_camera_off = 0;
    // After a loaded state only the fade colours and movie camera are reset, keeping the loaded
    // variables, party and clocks. The flag is used up here, so it covers a single call.
    if (loaded_state_flag) {
        loaded_state_flag = 0;
        return;
    }
    event_vars.music_lock = 0;
    event_vars.movie_skip = 0;
    battle_music_off = 0;
    // All banks are zeroed before the individual values below are written. Moving this loop
    // further down would erase the bytes that have to start at 255.
    for (int32_t i = 0; i < SCRIPT_BANK_COUNT * SCRIPT_BANK_SIZE; i++)
        gs_set_u8(GS_SCRIPT_BANKS + i, 0);
    // Character 0 starts alone. 255 is no character number, and hide_nonparty_actors skips such
    // slots.
    const uint8_t party[PARTY_SLOT_COUNT] = {0, 255, 255};
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        set_party_slot_id(slot, party[slot]);
        gs_set_u8(GS_FIELD_PARTY + slot, party[slot]);
    }
    gs_set_party_mask(1);
    script_bank_set_u8(4, 104, 255);
    script_bank_set_u8(1, 28, 255);
    script_bank_set_u8(1, 29, 255);
    gs_set_u32(GS_PLAY_SECONDS, 0);
    gs_set_u32(GS_COUNTDOWN_SECONDS, 0);
    party_changed = 0;
    r.dest_x = r.dest_y = 0x7fff;
    r.dest_triangle = 0;
    r.dest_direction = 0;
}

void reset_event_state(void) {
    field_request_record &r = field_request;
    // The movie skip and the battle music switch last one map.
    event_vars.movie_skip = 0;
    battle_music_off = 0;
    r.reason = REASON_NONE;
    r.parameter = 0;
    event_palette_store_clear();
    r.map_scale = event_file.map_scale;
    r.camera_tween_frames = r.camera_tween_step = r.camera_tween_kind = 0;
    r.camera_tween_start = r.camera_tween_target = 0;
    r.scroll_mode = 0;
    r.status = REQUEST_PENDING;
    r.actor_count = event_file.model_count;
    r.player_actor = 0;
    for (int32_t i = 0; i < 3; i++)
        r.player_anims[i] = uint16_t(i);
    r.control_lock = r.movement_freeze = r.menu_lock = r.gateways_off = 0;
    r.spare_switch = r.scene_hidden = r.speed_up = 0;
    r.encounters_off = r.encounter_set = r.battle_flags = 0;
    r.battle_options = 0;
    r.battle_music = r.field_music = 0;
    r.pad_field[PAD_HELD] = 0;
    r.pad_window[PAD_HELD] = 0;
    for (field_shake_axis &axis : r.shake)
        axis = field_shake_axis{};
    memset(r.triangle_lock_bits, 0, sizeof r.triangle_lock_bits);
    memset(r.layer_bits, 0, sizeof r.layer_bits);

    memset(script_temp_bank, 0, sizeof script_temp_bank);

    event_entity &ent = event_entities;
    // All 48 entities are reset, not only those of this map, so nothing from a larger previous map
    // remains. The idle level is the least urgent one, which lets requests at priorities 0 to 6
    // interrupt from the first frame.
    for (int32_t e = 0; e < EVENT_MAX_ENTITIES; e++) {
        for (int32_t l = 0; l < EVENT_LEVELS; l++) {
            ent.saved_pc[e][l] = 0;
            ent.completion[e][l] = 0;
            ent.waiting_caller[e][l] = EVENT_NONE;
            ent.script[e][l] = 0;
        }
        ent.level[e] = EVENT_IDLE_LEVEL;
        ent.actor[e] = EVENT_NONE;
        ent.wait_counter[e] = 0;
        ent.suspended[e] = 0;
        ent.trigger_line[e] = EVENT_NONE;
    }
    // Both tables must be cleared before run_init_scripts, which marks the entities whose script 0
    // did not finish.
    memset(g_pc_reported, 0, sizeof g_pc_reported);
    memset(g_init_unfinished, 0, sizeof g_init_unfinished);

    // Every record, not only the map's M: a smaller map must not keep a larger one's.
    field_actor_state *actors = actor_table();
    for (int32_t a = 0; a < EVENT_MAX_ACTORS; a++) {
        reset_actor(actors[a], event_file.map_scale);
        event_actors.idle_anim[a] = 0;
        event_actors.anim_state[a] = 0;
        event_actors.idle_speed[a] = 16;
        event_actors.base_speed[a] = 16;
        event_actors.saved_walk_speed[a] = 0;
    }

    for (trigger_line &line : trigger_lines)
        line = trigger_line{};
    trigger_line_count = 0;

    // memset fills bytes, which works here because each element is a single byte; a wider element
    // type would need a loop.
    memset(event_vars.character_entity, EVENT_NONE, sizeof event_vars.character_entity);
    event_vars.exempt_entity = EVENT_NONE;
    // The script start greys two main-menu commands; the world map clears them while it runs.
    gs_set_u16(GS_MENU_LOCKED_MASK, uint16_t(gs_get_u16(GS_MENU_LOCKED_MASK) | 0x0300));
    event_vars.marker_hidden = 0;
}

// Runs script 0 of each entity in ascending order, outside the per-turn opcode limit. Handlers
// find their entity through current_entity, so it is set before the first opcode, and pc is a
// reference so that their jumps and steps are seen here.
void run_init_scripts(void) {
    event_vars.next_actor = 0;
    for (int32_t e = 0; e < entity_count(); e++) {
        event_vars.current_entity = uint8_t(e);
        uint16_t &pc = event_entities.pc[e];
        pc = event_script_start(e, 0);
        int32_t calls = 0;
        int finished = 0;
        for (;;) {
            int32_t op = opcode_at_pc(e);
            if (op < 0) break;
            if (op == 0) {
                finished = 1;
                break;
            }
            // The count is tested before it is raised, so exactly 4096 handlers may run and the
            // next opcode is left for the entity's turns.
            if (calls++ == INIT_RUN_LIMIT) {
                debug_printf("Event entity %d: start-up script still running after %d opcodes\n",
                             int(e), int(INIT_RUN_LIMIT));
                break;
            }
            uint16_t before = pc;
            // A waiting opcode would be called again at once without end: the entity
            // finishes its start-up script in its turns instead.
            if (run_opcode(op) && pc == before) break;
        }
        // Stepping over the closing 00 puts the entity at the start of its main loop. In the other
        // cases, a bad counter included, pc stays where it stopped and entity_turn does this step
        // later.
        if (finished)
            pc++;
        else
            g_init_unfinished[e] = 1;
    }
    // The start-up loop leaves the last entity selected; the first frame begins its round with
    // entity 0.
    event_vars.current_entity = 0;
}

// --- the frame -----------------------------------------------------------------------------

void event_frame(void) {
    if (event_vars.close_windows) {
        close_all_windows();
        event_vars.close_windows = 0;
    }
    event_run_frame();
}

// Requests are placed before the turns, so a script started by a talk or a trigger line already
// runs in this frame. Animations come last and see the modes the scripts have just set.
void event_run_frame(void) {
    update_script_clock();
    actor_requests();
    trigger_line_requests();
    int32_t n = entity_count();
    for (int32_t i = 0; i < n; i++) {
        // The index is kept between frames and wrapped only here. With 3 entities it ends a frame
        // at 3 and is set back to 0 at the next one. Suspended entities use up their place in the
        // round without running.
        if (event_vars.current_entity >= n) event_vars.current_entity = 0;
        int32_t e = event_vars.current_entity;
        if (!event_entities.suspended[e] || e == event_vars.exempt_entity) entity_turn(e);
        event_vars.current_entity++;
    }
    update_model_animations();
}

// Returns 0 when the request is refused and 1 otherwise. A 1 does not prove that a script was
// started: it is also returned when that priority is already in use or the script is empty.
int request_entity_script(int32_t entity, int32_t priority, int32_t script) {
    if (entity < 0 || entity >= entity_count() || priority < 0 || priority >= EVENT_LEVELS ||
        script < 0 || script >= EVENT_SCRIPTS)
        return 0;
    event_entity &ent = event_entities;
    // Lower numbers are more urgent, and an equal level does not interrupt. An entity at level 1
    // refuses priorities 1 to 7 and accepts only 0.
    if (ent.level[entity] <= priority) return 0;
    if (ent.completion[entity][priority] != 0) return 1;
    uint16_t start = event_script_start(entity, script);
    // A script whose first opcode is 00 has nothing to run, so the entity is not interrupted for
    // it.
    if (event_section_byte(start) == 0) return 1;
    ent.script[entity][priority] = uint8_t(script);
    // The interrupted position is stored under the old level, so this must come before pc and
    // level are overwritten. Priority 1 interrupting the idle level saves the main loop's position
    // in slot 7.
    ent.saved_pc[entity][ent.level[entity]] = ent.pc[entity];
    ent.pc[entity] = start;
    ent.level[entity] = uint8_t(priority);
    uint8_t a = ent.actor[entity];
    if (a < EVENT_MAX_ACTORS) {
        field_actor_state &actor = actor_table()[a];
        // Mode 1 asks for the animation to be rewound when a request interrupts the script. The
        // mode is dropped after any accepted interruption, whether or not it was 1.
        if (actor.anim_reset_mode == 1) {
            actor.animation = 0;
            actor.frame_position = 0;
            actor.last_frame = 0;
        }
        actor.anim_reset_mode = 0;
        // A walk in progress stops; the interrupted opcode starts it again on return.
        if (actor.move_mode == 1) {
            actor.animation = 0;
            actor.frame_position = 0;
            actor.last_frame = 0;
            actor.move_mode = 0;
        }
    }
    // There is one wait counter per entity, not per level; left alone, the new script would
    // inherit the rest of the interrupted script's wait.
    ent.wait_counter[entity] = 0;
    return 1;
}

// Handles what happens when an animation reaches its end, according to each actor's mode. The
// player's actor is left out while the player has control. An entity without an actor holds 255
// and is skipped by the range test.
void update_model_animations(void) {
    field_actor_state *actors = actor_table();
    for (int32_t e = 0; e < entity_count(); e++) {
        uint8_t a = event_entities.actor[e];
        if (a >= EVENT_MAX_ACTORS) continue;
        if (a == field_request.player_actor && field_request.control_lock == 0) continue;
        field_actor_state &actor = actors[a];
        uint8_t &mode = event_actors.anim_state[a];
        int16_t last = actor.last_frame;
        // Positions count sixteenths of a frame. With a last frame of 9, the end is reached from
        // position 144 on.
        int at_end = actor.frame_position / 16 >= last;
        // Mode 0 loops the idle animation and 1 loops the current one. Modes 2 and 6 play once and
        // then hold the last frame as 4 and 3. Mode 5 plays once and falls back to 0, so the idle
        // animation takes over at the next update. mode is a reference, so these changes are
        // stored.
        switch (mode) {
        case 0:
            if (actor.animation != event_actors.idle_anim[a]) {
                actor.animation = event_actors.idle_anim[a];
                actor.animation_speed = event_actors.idle_speed[a];
                actor.frame_position = 0;
                int32_t frames = set_model_animation(a, actor.animation);
                // A count of 0 means the actor has no field model; its last_frame is then kept
                // instead of becoming -1.
                if (frames > 0) actor.last_frame = int16_t(frames - 1);
            } else if (at_end) {
                actor.frame_position = 0;
            }
            break;
        case 1:
            if (at_end) actor.frame_position = 0;
            break;
        case 2:
            if (at_end) {
                mode = 4;
                actor.frame_position = int16_t(last * 16);
            }
            break;
        case 3:
        case 4:
            actor.frame_position = int16_t(last * 16);
            break;
        case 5:
            if (at_end) mode = 0;
            break;
        case 6:
            if (at_end) mode = 3;
            break;
        default:
            break;
        }
    }
}

// Works in two passes: the party's characters are followed through their entities to actors that
// stay, then every other actor of the map is hidden, including those that belong to no character.
void hide_nonparty_actors(void) {
    uint8_t shown[EVENT_MAX_ACTORS] = {};
    int32_t m = model_count();
    for (int32_t slot = 0; slot < PARTY_SLOT_COUNT; slot++) {
        uint8_t id = gs_get_u8(GS_FIELD_PARTY + slot);
        if (id >= EVENT_CHARACTERS) continue;
        uint8_t e = event_vars.character_entity[id];
        // A character without an entity on this map holds 255, which must not be used as an index.
        if (e >= EVENT_MAX_ENTITIES) continue;
        uint8_t a = event_entities.actor[e];
        if (a < m) shown[a] = 1;
    }
    field_actor_state *actors = actor_table();
    for (int32_t a = 0; a < m; a++) {
        if (shown[a]) continue;
        // Entities are detached from the hidden actor, so later requests and animation updates no
        // longer touch its record.
        for (int32_t e = 0; e < EVENT_MAX_ENTITIES; e++)
            if (event_entities.actor[e] == a) event_entities.actor[e] = EVENT_NONE;
        actors[a].in_use = 0;
        actors[a].state_flags |= 3;
    }
}

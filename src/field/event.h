// The field's event interpreter: the map's event section (section 0 of its field file),
// the per-entity script state, the script variables and their operand accessors, the
// 256-slot opcode table and the per-frame run of every entity's scripts.
#pragma once

#include <cstdint>

#include "field/field.h"

constexpr int32_t EVENT_MAX_ENTITIES = 48;
constexpr int32_t EVENT_MAX_ACTORS = 16;
constexpr int32_t EVENT_LEVELS = 8; // 0 highest priority, 7 the idle level
constexpr int32_t EVENT_IDLE_LEVEL = 7;
constexpr int32_t EVENT_SCRIPTS = 32;
constexpr int32_t EVENT_OPS_PER_TURN = 8;
constexpr int32_t EVENT_CHARACTERS = 9;
constexpr uint8_t EVENT_NONE = 255; // no entity, no actor, no caller, no trigger line

// Header offsets of the event section.
constexpr int32_t EVENT_HEADER_SIZE = 32;
constexpr int32_t EVENT_NAME_SIZE = 8;
constexpr uint8_t EVENT_DATA_VERSION = 2;
constexpr uint8_t EVENT_PROGRAM_VERSION = 5;

// The loaded event section and what its header says. `data` points at the interpreter's
// copy of the section (null when none is loaded); `size` bounds every read.
struct event_section {
    const uint8_t *data;
    uint32_t size;
    uint8_t data_version;
    uint8_t program_version;
    uint8_t entity_count; // N <= 48
    uint8_t model_count;  // M <= 16
    uint16_t text_offset; // 0 = no texts
    uint16_t block_count; // B
    int16_t map_scale;
    uint32_t block_table;  // offset of the B block offsets
    uint32_t script_table; // offset of the N x 32 script starts
};
extern event_section event_file;

// The per-entity script state: parallel arrays indexed by entity number (and by level).
struct event_entity {
    uint16_t pc[EVENT_MAX_ENTITIES];
    uint8_t level[EVENT_MAX_ENTITIES];
    uint16_t saved_pc[EVENT_MAX_ENTITIES][EVENT_LEVELS]; // 0 = nothing waits there
    uint8_t script[EVENT_MAX_ENTITIES][EVENT_LEVELS];
    uint8_t completion[EVENT_MAX_ENTITIES][EVENT_LEVELS]; // 0 none, 1 running, 2 ended
    uint8_t waiting_caller[EVENT_MAX_ENTITIES][EVENT_LEVELS];
    uint8_t actor[EVENT_MAX_ENTITIES];
    uint16_t wait_counter[EVENT_MAX_ENTITIES];
    uint8_t suspended[EVENT_MAX_ENTITIES];
    uint8_t trigger_line[EVENT_MAX_ENTITIES];
};
extern event_entity event_entities;

// Per-actor script tables (16 entries, reset at map start).
struct event_actor_tables {
    uint8_t idle_anim[EVENT_MAX_ACTORS];  // the requested animation of the animation update
    int16_t idle_speed[EVENT_MAX_ACTORS]; // default 16
    int16_t base_speed[EVENT_MAX_ACTORS]; // default 16
    uint8_t anim_state[EVENT_MAX_ACTORS]; // animation mode 0-6
    int16_t saved_walk_speed[EVENT_MAX_ACTORS];
};
extern event_actor_tables event_actors;

// Interpreter globals.
struct event_globals {
    uint8_t current_entity;
    uint8_t current_opcode; // stored as each opcode runs; the handlers here know their own
    uint8_t exempt_entity;                      // 255 none
    uint8_t character_entity[EVENT_CHARACTERS]; // 255 none
    uint8_t next_actor;
    uint8_t close_windows; // the next event_frame closes all message windows first
    uint8_t marker_hidden; // set by the movie opcode; the field then draws no marker
    uint8_t music_lock;    // non-zero: the music opcodes play and record nothing
    uint8_t movie_skip;    // non-zero: the movie opcodes make no requests
    uint16_t movie_skip_counter;
    uint8_t battle_return;     // set when the map resumes after a battle; nothing reads it
    uint8_t start_flags[3];    // three flag bytes cleared at every fresh start
    uint8_t entered_by_module; // the event file came through the field module's entry
    // The map-preparation pair of opcodes D8/D9: the map to prepare and its state
    // (0 none, 1 chosen, 2 ready). A chosen map counts as ready at once.
    uint16_t prepare_map;
    uint8_t prepare_state;
    // The actor table that event_init was given.
    field_actor_state *actors;
};
extern event_globals event_vars;

// The map's trigger lines, defined by the scripts: the flags the field's line checks set,
// which the frame turns into requests of the owner's scripts 1-6.
constexpr int32_t TRIGGER_LINE_COUNT = 32;
struct trigger_line {
    uint8_t owner;
    uint8_t inside; // asks for script 4 every frame while set
    uint8_t crossed;
    uint8_t touched;
    uint8_t action;
    uint8_t entered;
    uint8_t left;
    uint8_t facing = 0;                 // direction from the player to the line's nearest point
    uint8_t touchable = 0;              // set with touched; the action button needs it
    uint8_t kind = 0;                   // 1: the line check reports contact to the walk
    uint8_t enabled = 0;                // 1: the line checks run for it
    int16_t end1[3] = {}, end2[3] = {}; // x, y, z in map units
};
extern trigger_line trigger_lines[TRIGGER_LINE_COUNT];
extern int32_t trigger_line_count;

// The temporary variable bank (not saved; cleared at every map start).
constexpr int32_t SCRIPT_TEMP_BANK_SIZE = 256;
extern uint8_t script_temp_bank[SCRIPT_TEMP_BANK_SIZE];

// --- the section ---------------------------------------------------------------------------

// Checks a section's header, tables and script starts against its size: 1 sound, else 0
// with one debug line naming the fault (more than 48 entities or 16 actors, a table or a
// script start outside the section).
int event_section_parse(const uint8_t *data, uint32_t size, event_section *out);
// Loads the map's field file named by the path's file name (the map name, a backslash,
// the name again and ".ate") and takes its section 0 as the event section: 1 or 0.
int load_event_file(const char *path);
// The loaded event file's name (the path without its extension), for the debug overlay.
const char *event_file_name(void);
// The byte at an offset of the section; 0 outside it.
uint8_t event_section_byte(uint32_t offset);
uint16_t event_section_u16(uint32_t offset);
// Start offset of an entity's script; 0 when the entity or script is out of range.
uint16_t event_script_start(int32_t entity, int32_t script);
// Offset of a data block; 0 when the number is not below the block count.
uint32_t get_event_block_offset(int32_t block);

// --- map start and the frame ---------------------------------------------------------------

void event_init(field_actor_state *actors);
void reset_new_game_state(void);
void reset_event_state(void);
void run_init_scripts(void);
void event_frame(void);
void event_run_frame(void);
void update_model_animations(void);
int request_entity_script(int32_t entity, int32_t priority, int32_t script);
// No step of the frame calls it; it stays with the party calls it belongs to.
void hide_nonparty_actors(void);
// Clears the event section pointer, so the next field entry starts its map afresh.
void event_clear_section(void);
// Checks an event section and, when sound, takes a copy of it as the loaded one: 1, or 0
// leaving the loaded section as it was. The copy outlives the field file it came from.
int event_take_section(const uint8_t *data, uint32_t size);

// --- operands (positions counted from the opcode byte) -------------------------------------

// The byte or little-endian word at position k of the current entity's opcode; 0 past
// the end of the section.
uint8_t event_operand(int32_t k);
uint16_t event_operand_word(int32_t k);
// Variable accessors: n 1-6 selects the bank nibble, k the operand position.
uint8_t event_read_byte(int32_t n, int32_t k);
void event_write_byte(int32_t n, int32_t k, uint8_t value);
uint16_t event_read_word(int32_t n, int32_t k);
void event_write_word(int32_t n, int32_t k, uint16_t value);
// Steps the current entity's program counter over n bytes (modulo 65536).
void event_advance(int32_t n);
// Steps over an opcode of n bytes and lets the entity go on: returns 0.
int event_next(int32_t n);
// The current entity's program counter.
uint16_t &event_pc(void);

// --- the opcode table ------------------------------------------------------------------------

// A handler reads the current entity's state and operands; 0 lets the entity run its
// next opcode in this frame, 1 ends its turn.
using event_handler = int (*)(void);
extern event_handler event_opcode_table[256];
// The handler of every slot without one of its own: it stays on its opcode for good.
int event_op_stop(void);
// Fills the table: every slot the stop handler, then each group's handlers.
void event_opcode_table_init(void);
void event_install_flow_ops(event_handler *table);
// The shared parts of the flow opcodes. call_entity_script's mode: 1 start and go on,
// 2 go on once the script is started or queued, 3 go on once it has ended.
int call_entity_script(int32_t mode, int32_t target, int32_t priority, int32_t script);
int return_from_script(void);
// The comparison of opcodes 14/15 (bytes, kind at position 4); 1 when it holds.
int event_compare(void);
// The end of opcodes 30-32: steps over on a hit, else takes the jump.
int event_test_keys(uint32_t buttons);
void event_install_variable_ops(event_handler *table);
void event_install_request_ops(event_handler *table);
void event_install_sound_ops(event_handler *table);
// Actors and their models; motion, facing and position; party and characters; trigger
// lines; camera scrolls; background layers and palettes.
void event_install_actor_ops(event_handler *table);
void event_install_motion_ops(event_handler *table);
void event_install_party_ops(event_handler *table);
void event_install_trigger_ops(event_handler *table);
void event_install_scroll_ops(event_handler *table);
void event_install_layer_ops(event_handler *table);
// Message windows; field state (boxes, colours, fades, camera height, shake, plains,
// battle options, locks, the clock, sine and cosine, the special opcode).
void event_install_window_ops(event_handler *table);
void event_install_fstate_ops(event_handler *table);
void event_install_items_ops(event_handler *table); // items, orbs, money, HP and MP

// --- hooks into the field's later parts ----------------------------------------------------

// Starts an animation on an actor's field model; the animation's frame count, or 0 when
// the actor has no field model.
int32_t set_model_animation(int32_t actor, int32_t animation);

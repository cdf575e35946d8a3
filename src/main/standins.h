// Stand-ins for the modules the game's start-up, hub and clocks call but that are not
// built yet: the field (its state, start state and module), the field's event-script
// state, the battle and the battle-entry transition, the menu module and its
// operations, and COM. Each keeps
// the interface its module will have, with the least behaviour that lets the game run:
// the modules show the sample scene for a moment and hand back to the hub on a short fixed
// tour (field, menu, field, battle entry, battle, field, end of play). Every call can be
// reported to a trace callback, so that tests see the order of the calls.
#pragma once

#include <cstdint>

#include "host/host_window.h"

struct app_record;
struct rsd_resource;

// Trace of the stand-in calls (null: none).
using standin_trace_proc = void (*)(const char *call);
void standin_set_trace(standin_trace_proc proc);
// Frames each stand-in module shows before it hands back to the hub.
constexpr int32_t STANDIN_MODULE_FRAMES = 60;

// --- field event scripts --------------------------------------------------------------

// The field's request to the hub and the movie code.
struct field_request_record {
    uint8_t reason; // transition_reason
    uint16_t parameter;
    int16_t dest_x, dest_y;
    uint16_t dest_triangle;
    uint16_t dest_direction;
    uint16_t status; // 0 pending, 1 in progress, 2 done
    uint16_t battle_flags;
    uint32_t battle_music_id; // 0 = none
    uint8_t keep_camera;      // 1: the movie camera is not advanced
    uint16_t prev_map;
};
extern field_request_record field_request;
extern uint8_t party_changed;
extern uint8_t no_battle_setup;
// The field's own copy of the party (three character ids, 255 = empty) in the game
// state.
constexpr int32_t GS_FIELD_PARTY = 3241;

void reset_new_game_state(void);
void merge_party_into_field_party(void);

// --- field maps and actors ------------------------------------------------------------

constexpr int32_t FIELD_ACTOR_COUNT = 16;

struct field_actor_state {
    int32_t x, y; // 20.12 fixed point
    uint16_t triangle;
    uint8_t direction;
};
extern field_actor_state field_actors[FIELD_ACTOR_COUNT];
extern uint16_t field_leader_index;
extern uint16_t current_map_id;
extern uint16_t field_map_id_copy;
extern uint32_t field_module_word;
extern uint8_t field_random_index;
extern uint8_t field_random_offset;
extern uint16_t field_encounter_counters[3];
extern uint32_t field_start_word;
extern uint32_t field_state_words[2];
extern uint32_t field_flag_word;
extern int32_t field_entry_frames;
// The module that ran last, as the field reads it.
extern int16_t prev_module;

// Reads "kv3demo.sav" (a 4-byte check word and the game state) from archive slot 1
// over the live pair and sets the start map and entry position; 0 when it is missing.
int load_demo_save(void);
extern uint32_t save_crc;
extern uint32_t wm_entry_word;
void set_field_display_mode(int32_t mode, int32_t resolution);
void field_global_init(app_record *app, const char *folder, const char *folder2);
void field_global_exit(void);
void field_reset_counter(void);
void field_frame(void);
void field_module_init(app_record *app);
void field_module_main(app_record *app);
void field_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void field_module_message(uint32_t message, host_wparam wparam, host_lparam lparam,
                          app_record *app);

// --- battle ---------------------------------------------------------------------------

struct battle_request_words {
    uint16_t scene_id;
    uint16_t flags;
};
extern battle_request_words battle_request;
extern uint8_t pending_battle_flags;
extern uint32_t wm_battle_word; // bit 31: battle flags 4; low 16 bits: scene id
extern uint8_t pause_byte;
extern uint8_t battle_pause_flag;
extern uint32_t battle_debug_display;

void battle_module_init(app_record *app);
void battle_module_exit(app_record *app);
void battle_module_frame(app_record *app);
// The battle-entry transition module.
void battle_entry_init(app_record *app);
void battle_entry_exit(app_record *app);
void battle_entry_main(app_record *app);
void battle_entry_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void battle_entry_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);

// --- menus ----------------------------------------------------------------------------

void menu_texture_table_clear(void);
void menu_render_states_create(void);
void menu_render_states_free(void);
void party_reload_faces(void);
void menu_module_init(app_record *app);
void menu_module_exit(app_record *app);
void menu_module_main(app_record *app);
void menu_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void menu_module_keys(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void menu_op15_gather_orbs(void);
void menu_op16_return_orbs(void);
void menu_op17_strip_character(int32_t character);
void menu_op21_scale_hp(void);
void menu_op22_check_orb_set(int32_t set);
void menu_op23_add_orb_set(int32_t set);
void menu_op24_store_levels(void);

// --- sound and MIDI -------------------------------------------------------------------

// The sound and MIDI modules are built.
#include "sound/sound.h"
#include "sound/midi1.h"

// --- movies and COM -------------------------------------------------------------------

#include "movie/movie.h"

// 0 on success, else an error code.
uint32_t com_initialize(void);
void com_uninitialize(void);

// --- render set-up --------------------------------------------------------------------

#include "polygon/rsd.h"

// --- menu text layout ------------------------------------------------------------------

// The glyph-width pointer of the menu's text layout, set by the kernel loading.
extern const uint8_t *menu_glyph_widths;

// --- battle rules -------------------------------------------------------------------------

extern uint32_t battle_flag_word;
extern uint8_t *battle_scratch_ptr;
// Reorders a party slot's magic entries by the configured magic order.
void sort_member_magic_list(int32_t slot);

// The battle data the game texts read.
constexpr int32_t BATTLE_SLOT_COUNT = 9; // enemy slots 0-5, then party slots 0-2
constexpr int32_t BATTLE_SLOT_RECORD_SIZE = 16;
constexpr int32_t BATTLE_PARTY_SLOT_FIRST = 6;
constexpr int32_t BATTLE_ENEMY_SLOTS = 6;
constexpr int32_t SCENE_ENEMY_COUNT = 3;
constexpr int32_t SCENE_ENEMY_RECORD_SIZE = 184; // the first 32 bytes are the name
constexpr int32_t BATTLE_NAME_SIZE = 32;
constexpr int32_t SCENE_NAME_COUNT = 32;
constexpr int32_t BATTLE_ACTOR_COUNT = 10; // actors 4-9 are the enemies

struct combatant_display_record {
    uint8_t suffix; // 255 = none
    uint8_t flags;
    uint16_t display_word;
};

struct combatant_record {
    uint32_t flags;
    uint16_t value;
};

// Enemy slots: u16 index of the scene's enemy record at byte 0; party slots: the
// character id in byte 0.
extern uint8_t battle_slot_records[BATTLE_SLOT_COUNT * BATTLE_SLOT_RECORD_SIZE];
extern uint8_t scene_enemy_records[SCENE_ENEMY_COUNT * SCENE_ENEMY_RECORD_SIZE];
extern uint8_t scene_name_table[SCENE_NAME_COUNT * BATTLE_NAME_SIZE];
extern combatant_display_record combatant_display[BATTLE_ACTOR_COUNT];
extern combatant_record combatant[BATTLE_ACTOR_COUNT];

// --- menu screens -------------------------------------------------------------------------

// The special-command tables of each party slot.
void party_fill_special_tables(void);

// The field's interface to the hub and the other modules: the field request and its
// exit reasons, the event scripts' party and battle switches, the field state that the
// hub, the game timer and the saved location read and write, the demonstration's start
// state, and the field module's one-time set-up and callbacks. Until the field is built,
// field_standin.cpp answers for the module.
#pragma once

#include <cstdint>

#include "host/host_window.h"

struct app_record;

// --- the field request ------------------------------------------------------------------

// The values of the request's reason byte (transition_reason): why the field ended, and
// so what the hub or the menu does next. 0 is no request.
enum field_exit_reason : uint8_t {
    REASON_NONE = 0,
    REASON_MAP_JUMP = 1,
    REASON_BATTLE = 2,
    REASON_MOVIE_SET = 3,  // open the movie named by the parameter
    REASON_MOVIE_PLAY = 4, // start the opened movie
    REASON_QUIT = 5,       // end of play
    // Menu screens (the parameter is passed on).
    REASON_NAME_ENTRY = 6,
    REASON_MENU_NONE = 7, // the menu enters and leaves at once
    REASON_SHOP = 8,
    REASON_MAIN_MENU = 9,       // scripted when the parameter is 1
    REASON_WORLD_MAP_QUIT = 10, // the world map's end of play
    REASON_MINIGAME = 12,
    REASON_DISC_CHANGE = 13,
    REASON_SAVE_SCREEN = 14,
    // Menu operations that the hub runs without a screen.
    REASON_GATHER_ORBS = 15,
    REASON_RETURN_ORBS = 16,
    REASON_STRIP_CHARACTER = 17, // the parameter names the character
    // Menu screens that do their work in one frame.
    REASON_STASH_CHARACTER = 18,
    REASON_UNSTASH_CHARACTER = 19,
    REASON_MOVIE_STOP = 20,
    REASON_SCALE_HP = 21,
    REASON_CHECK_ORB_SET = 22, // the parameter names the set
    REASON_ADD_ORB_SET = 23,   // the parameter names the set
    REASON_STORE_LEVELS = 24,
    REASON_RELOAD_RESUME = 25, // the hub completes it; the field reloads and resumes
    REASON_END_PLAY = 26,
};

// The request's status word.
enum : uint16_t {
    REQUEST_PENDING = 0,
    REQUEST_AT_WORK = 1, // the serving module has started (movies keep waiting)
    REQUEST_DONE = 2,
};

// The field's request to the hub and the movie code.
struct field_request_record {
    uint8_t reason; // field_exit_reason
    uint16_t parameter;
    int16_t dest_x, dest_y;
    uint16_t dest_triangle;
    uint16_t dest_direction;
    uint16_t status;
    uint16_t battle_flags;
    uint32_t battle_music_id; // 0 = none
    uint8_t keep_camera;      // 1: the movie camera is not advanced
    uint16_t prev_map;
};
extern field_request_record field_request;

// --- event scripts ----------------------------------------------------------------------

// Set by the scripts when the party changes; the hub reloads the party and clears it.
extern uint8_t party_changed;
// Non-zero: the hub's battle entry plays no battle music and makes no battle request.
extern uint8_t no_battle_setup;
// The field's own copy of the party (three character ids, 255 = empty) in the game
// state.
constexpr int32_t GS_FIELD_PARTY = 3241;

// The new-game reset of the saved script state.
void reset_new_game_state(void);
// Puts the party members that the field party lacks into its empty slots.
void merge_party_into_field_party(void);

// --- field maps and actors --------------------------------------------------------------

constexpr int32_t FIELD_ACTOR_COUNT = 16;

struct field_actor_state {
    int32_t x, y; // 20.12 fixed point
    uint16_t triangle;
    uint8_t direction;
};
extern field_actor_state field_actors[FIELD_ACTOR_COUNT];
extern uint16_t field_leader_index;
// The field map to load (an index into the map list), and the field's second copy.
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
// The module that ran last, by its main_state (0 at a fresh start), from which the field
// decides whether to start its map afresh or resume it.
extern int16_t prev_module;

// --- the demonstration's start state -----------------------------------------------------

// Reads "kv3demo.sav" (a 4-byte check word and the game state) from archive slot 1
// over the live pair and sets the start map and entry position; 0 when it is missing.
int load_demo_save(void);
extern uint32_t save_crc;

// --- the field module -------------------------------------------------------------------

void set_field_display_mode(int32_t mode, int32_t resolution);
void field_global_init(app_record *app, const char *folder, const char *folder2);
void field_global_exit(void);
void field_reset_counter(void);
void field_frame(void);
// The module's callbacks; it has no exit callback.
void field_module_init(app_record *app);
void field_module_main(app_record *app);
void field_module_mouse(uint32_t message, host_wparam wparam, host_lparam lparam, app_record *app);
void field_module_message(uint32_t message, host_wparam wparam, host_lparam lparam,
                          app_record *app);

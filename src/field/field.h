// What the field shares with the hub and the other modules: the field request and its
// exit reasons, the actors and the saved-location globals, the switches the scripts set
// for other modules, and the table of the field module's entries. The data live in the
// game layer (field_shared.cpp); the module above it fills the table at start-up.
#pragma once

#include <cstdint>

#include "graphics/directx.h"
#include "menu/game_state.h"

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

// The field request: one record for the whole field, through which scripts, gateways
// and encounters ask other modules for work, and which carries the switches the scripts
// set for the field's other parts. Not saved with the game. "kept" fields keep their
// value across map loads; the rest are set by reset_event_state at every fresh start.
struct field_shake_axis {
    uint8_t on;          // 1 while the script wants the shake
    uint8_t state;       // 0 not started, 1 swinging
    uint8_t table_index; // position in the field's random table
    int8_t value;        // the current offset in pixels
    int16_t amplitude;
    int16_t speed; // frames per swing
    int16_t swing_start, swing_end;
    int16_t counter;
};

constexpr int32_t FIELD_TRIANGLE_LOCK_BYTES = 64; // 512 bits
constexpr int32_t FIELD_LAYER_BYTES = 64;

// The two copies of the controller masks: held, previous, newly pressed, newly released.
enum : int32_t { PAD_HELD = 0, PAD_PREVIOUS = 1, PAD_PRESSED = 2, PAD_RELEASED = 3 };

struct field_request_record {
    uint8_t frame_parity; // kept
    uint8_t reason;       // field_exit_reason
    uint16_t parameter;
    int16_t dest_x, dest_y;                   // kept; 0x7fff = none
    int16_t scroll_target_x, scroll_target_y; // kept
    int16_t map_scale;                        // from the event section header
    uint8_t camera_tween_frames;
    uint8_t camera_tween_step;
    uint8_t camera_tween_kind;    // 1 linear, 2 smooth, 3 done
    int16_t camera_height_offset; // kept
    int16_t camera_tween_start;
    int16_t camera_tween_target;
    uint8_t scroll_mode;
    uint8_t followed_actor;  // kept
    uint8_t scroll_state;    // kept
    uint16_t scroll_frames;  // kept
    uint16_t dest_triangle;  // kept
    uint16_t dest_direction; // kept
    uint16_t status;
    uint16_t actor_count; // the event section's model count
    uint16_t player_actor;
    uint16_t player_anims[3]; // standing, walking, running
    uint8_t control_lock;
    uint8_t movement_freeze;
    uint8_t menu_lock;
    uint8_t gateways_off;
    uint8_t spare_switch;
    uint8_t scene_hidden;
    uint8_t movie_camera_off; // kept
    uint8_t speed_up;
    uint8_t encounters_off;
    uint8_t encounter_set;
    uint8_t battle_flags;
    uint16_t battle_options;
    uint32_t battle_music; // 0 = none
    uint32_t field_music;
    // The fade state: kind, level, speed, then the current, start and target colours.
    int16_t fade_kind, fade_level, fade_speed;
    int16_t fade_colour[3], fade_from_colour[3], fade_to_colour[3];
    uint16_t prev_map;                            // kept
    uint32_t pad_field[4];                        // PAD_HELD..PAD_RELEASED, pad_bits layout
    uint32_t pad_window[4];                       // the copy the message windows consume
    uint16_t movie_frame;                         // kept
    field_shake_axis shake[2];                    // horizontal, vertical
    int16_t plain_scroll_speed[4];                // kept: lower x, y, upper x, y
    int16_t upper_plain_depth, lower_plain_depth; // kept
    uint8_t triangle_lock_bits[FIELD_TRIANGLE_LOCK_BYTES];
    uint8_t layer_bits[FIELD_LAYER_BYTES]; // byte 0 also the minigame number
};
extern field_request_record field_request;
// The pointer through which the field reaches the request; the world map sets it too.
// Null until the field's scripts or the world map first point it.
extern field_request_record *field_request_pointer;

// The module that ran last, by its main_state (0 at a fresh start), from which the field
// decides whether to start its map afresh or resume it.
extern int16_t prev_module;
// The field map to load (an index into the map list).
extern uint16_t current_map_id;
// Set when the game state was just restored from a save or from the start state; the
// new-game reset of the scripts reads and clears it.
extern uint8_t loaded_state_flag;
// The menu's scripted input, pointed at an event data block by the field's opcode 21.
extern const uint8_t *menu_script_stream;
extern const uint8_t *menu_script_stream_end; // the end of the event section it lies in
// Set by the scripts when the party changes; the hub reloads the party and clears it.
extern uint8_t party_changed;
// Non-zero: the hub's battle entry plays no battle music and makes no battle request.
extern uint8_t battle_music_off;
// The field's own copy of the party (three character ids, 255 = empty) is the game
// state's GS_FIELD_PARTY.

// --- field actors -------------------------------------------------------------------------

constexpr int32_t FIELD_ACTOR_COUNT = 16;

// One field actor: a model on the walkmesh with its motion state. Positions are 20.12
// fixed point (4096 = one walkmesh unit); directions are bytes, 256 to a full turn.
struct field_actor_state {
    int16_t view_wait;
    int16_t subop_step;
    const uint8_t *subop_params;
    uint8_t blink_off;
    int16_t blink_countdown;
    int32_t x, y, z;
    int32_t path_start_x, path_start_y, path_start_z;
    int32_t jump_rise_speed;
    int16_t path_steps, path_step;
    uint8_t input_turn_offset;
    uint8_t move_direction;
    uint8_t keep_facing;
    uint8_t facing;
    uint8_t turn_steps, turn_step;
    uint8_t turn_state; // 0 none, 1 linear, 2 smooth, 3 finished
    int16_t turn_start, turn_end;
    int32_t offset_x;
    int16_t offset_start_x, offset_end_x;
    int32_t offset_y;
    int16_t offset_start_y, offset_end_y;
    int32_t offset_z;
    int16_t offset_start_z, offset_end_z;
    int16_t offset_steps, offset_step;
    uint8_t offset_mode;
    uint8_t owner_entity;
    uint8_t touch_request;
    uint8_t collision_off;
    uint8_t talk_request;
    uint8_t talk_off;
    uint8_t visible;
    uint8_t move_mode;
    uint8_t animation;
    int16_t animation_speed; // 1/16 frames per frame
    int16_t frame_position;  // frame x 16
    int16_t last_frame;
    int16_t model_number;
    int16_t stop_distance;
    int16_t move_status;
    uint16_t collision_radius;
    uint16_t talk_radius;
    uint16_t walk_speed;
    uint16_t triangle;
    uint16_t target_triangle;
    int32_t target_x, target_y, target_z;
    // Kept beside the record: the animation-reset mode byte that a script request reads
    // (1: the next request restarts the animation), and the actor-assignment flags.
    uint8_t anim_reset_mode;
    uint8_t in_use;
    uint8_t state_flags;
};
extern field_actor_state field_actors[FIELD_ACTOR_COUNT];
// The actor whose position the saved location keeps (the player's).
extern uint16_t field_leader_index;

// --- the field's saved-location globals ---------------------------------------------------

// The world map's entry word of the saved location, and the map id it names.
extern uint32_t field_module_word;
extern uint16_t field_map_id_copy;
// The two encounter random indices (saved in the location record).
extern uint8_t field_random_index;
extern uint8_t field_random_offset;
extern uint16_t field_encounter_counters[3];
extern uint32_t field_start_word;
extern uint32_t field_state_words[2];
extern uint32_t field_flag_word;
extern int32_t field_entry_frames;

// --- the demonstration's start state -----------------------------------------------------

extern uint32_t save_crc;

// --- the module's entries -----------------------------------------------------------------

// What the game layer calls of the field: filled by the field module at start-up, so
// that the hub never calls above its layer. An entry left null does nothing.
struct field_module_table {
    void (*set_display_mode)(int32_t mode, int32_t resolution);
    void (*global_init)(app_record *app, const char *data_folder, const char *model_folder);
    void (*global_exit)(void);
    void (*reset_counter)(void);
    void (*reset_new_game_state)(void);
    void (*merge_party_into_field_party)(void);
    int (*load_demo_save)(void);
    // The module callbacks: enter, per-frame, mouse, keys (no exit).
    app_proc enter;
    app_proc frame;
    app_message_proc mouse;
    app_message_proc keys;
};
extern field_module_table field_module;
// Fills the table with the field module's entries (the program's entry calls it).
void field_register_module(field_module_table *table);

// Action and result records: the list an executed action leaves for the scene to play,
// one result per target and a ring of the numbers to show, and the player that hands the
// list to the scene and waits until it has been played.
#pragma once

#include <cstdint>

constexpr int32_t ACTION_RECORD_COUNT = 64;
constexpr int32_t RESULT_RECORD_COUNT = 128;
constexpr int32_t RESULT_VALUE_COUNT = 128;
constexpr uint8_t ACTION_END = 255;
constexpr uint8_t ACTION_NO_ACTOR = 10; // battle messages
constexpr uint8_t RESULT_END = 255;
constexpr uint8_t NO_VALUE = 255;

// action_record types.
constexpr uint8_t ACTION_TYPE_END_OF_BATTLE = 0;
constexpr uint8_t ACTION_TYPE_ACTION = 1;
constexpr uint8_t ACTION_TYPE_MESSAGE = 2;
constexpr uint8_t ACTION_TYPE_POSE = 5;

// result_flags bits.
constexpr uint16_t RESULT_HIT = 0x01;
constexpr uint16_t RESULT_REFLECTED = 0x02;
constexpr uint16_t RESULT_DOWN = 0x04;
constexpr uint16_t RESULT_STATUS = 0x08;
constexpr uint16_t RESULT_BARRIER_1 = 0x10;
constexpr uint16_t RESULT_BARRIER_2 = 0x20;

struct action_record {
    uint8_t actor; // 255 end of the list; 10 none
    uint8_t type;
    uint8_t action;
    uint8_t command;
    uint8_t spare;
    uint8_t kind;
    int16_t argument;
    int16_t camera;       // -1 none
    int16_t first_result; // -1 none
};

struct result_record {
    uint8_t target; // 255 ends the action's results
    uint8_t source;
    uint8_t result_kind;
    uint8_t value_index; // 255 none
    uint16_t result_flags;
    uint16_t spare;
    uint32_t result_word;
};

struct result_value {
    int16_t target;
    int16_t amount0;
    int16_t amount1;
    uint16_t hp_after; // 0xFFFF until set
    uint16_t mp_after;
    int16_t amount2;
    int16_t amount3;
};
static_assert(sizeof(result_value) == 14);

extern action_record action_records[ACTION_RECORD_COUNT];
extern result_record result_records[RESULT_RECORD_COUNT];
extern result_value result_values[RESULT_VALUE_COUNT];
extern int32_t action_count;
extern int32_t result_count;
extern int32_t result_value_index;

struct action_queue_marks_record {
    int32_t action_count;
    int32_t result_count;
};
extern action_queue_marks_record action_queue_marks;

// Flags shared with the battle logic step and the scene.
extern uint8_t action_queue_done;
extern uint8_t action_queue_idle;
extern uint8_t idle_wait_frame;
extern uint8_t action_list_played;  // raised by the scene
extern int32_t action_queue_state;  // run_action_queue's state
extern int32_t action_update_state; // update_action_queue's state

// The scene's player of the list, handed down at start-up; returns its step result.
using action_sequence_step_fn = int32_t (*)(void);
void set_action_sequence_step(action_sequence_step_fn step);
// One step of the scene's player; 0 when there is no scene.
int32_t run_action_sequence_step(void);

// Allocations refuse a full list with one debug line and return null; the last action
// slot is kept for the end marker.
action_record *alloc_action_record(void);
result_record *alloc_result_record(void);
result_record *close_result_list(void);
action_record *push_action_record(int32_t actor, int32_t type, int32_t kind, int32_t argument);
result_value *alloc_result_ring_entry(result_record *result);
void set_last_action_bytes(int32_t command, int32_t action);
void clear_last_action_camera(void);
void mark_action_queue(void);
void rewind_action_queue(void);
void drop_last_action_record(void);
void reset_action_queue(void);
void dedupe_result_flags(void);
void clear_actor_result_flags(int32_t actor);
void retarget_result_records(int32_t actor, int32_t old_kind, int32_t new_kind,
                             int32_t only_flagged);
void copy_party_display_limits(int32_t ignored, int32_t index);
int32_t run_action_queue(void);
void update_action_queue(void);

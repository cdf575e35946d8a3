// Time gauges, the command ring and the pending actions: gauge fill per actor speed, the
// battle clocks that run status timers and HP drift, the input queue of party members
// waiting for a menu choice, the ring the menu and the gauges push commands onto, and
// the seven queues of pending actions the action runner takes from.
#pragma once

#include <cstdint>

constexpr int32_t COMMAND_RING_SIZE = 16;
constexpr int32_t PENDING_ACTION_COUNT = 64;
constexpr int32_t PENDING_QUEUE_COUNT = 7;
constexpr int32_t INPUT_QUEUE_SIZE = 16;
constexpr int32_t GAUGE_ACTOR_COUNT = 10;
constexpr int32_t GAUGE_PARTY_SLOTS = 3;
constexpr int32_t COMMAND_ENTRY_SIZE = 6;

constexpr uint8_t PENDING_FREE = 255;
constexpr uint8_t COMMAND_AI_TURN = 255; // the actor's AI chooses
constexpr uint8_t COMMAND_FOLLOW_UP = 0x40;
constexpr uint8_t COMMAND_LIMIT = 20;
constexpr uint16_t GAUGE_FULL = 0xFFFF;

// battle_mode bits.
constexpr uint16_t BATTLE_MODE_TIME_STANDS = 0x01;
constexpr uint16_t BATTLE_MODE_KEEP_SHOWN = 0x02;
constexpr uint16_t BATTLE_MODE_CARRY_HP = 0x04;
constexpr uint16_t BATTLE_MODE_TRAINING = 0x08;
constexpr uint16_t BATTLE_MODE_LEARN_LIMITS = 0x10;
constexpr uint16_t BATTLE_MODE_NO_REWARDS = 0x20;

// A command ring entry and a pending action share this eight-byte layout.
struct pending_action {
    uint8_t queue; // 0-6; 255 a free table slot
    uint8_t sequence;
    uint8_t actor;
    uint8_t command; // 255 the AI chooses; bit 6 takes a queued follow-up
    uint16_t action;
    uint16_t targets; // target_mask
};
static_assert(sizeof(pending_action) == 8);

struct command_ring_record {
    pending_action entry[COMMAND_RING_SIZE];
    uint8_t write_index;
    uint8_t read_index;
};

struct pending_action_table_record {
    pending_action entry[PENDING_ACTION_COUNT];
    uint8_t pending_next[PENDING_QUEUE_COUNT];  // sequence of the next insert
    uint8_t pending_taken[PENDING_QUEUE_COUNT]; // sequence of the next action to run
};

// A six-byte command entry: id, flag byte, target byte, state byte, byte 4, byte 5.
struct command_entry {
    uint8_t id;
    uint8_t flags;
    uint8_t target;
    uint8_t state;
    uint8_t byte4;
    uint8_t byte5;
};
static_assert(sizeof(command_entry) == COMMAND_ENTRY_SIZE);

// Battle-wide gauge values.
extern uint16_t time_unit;
extern uint16_t time_mode;
extern uint32_t wait_accumulator;
extern uint32_t command_state;
// The battle mode word and its parameter are battle_vars.battle_mode and mode_parameter.

extern uint16_t input_wait_mask;
extern uint16_t command_queued_mask;
extern uint16_t auto_command_mask;
extern uint16_t controlled_mask;
extern uint16_t limit_ready_mask;
extern uint8_t input_queue[INPUT_QUEUE_SIZE]; // party slots, 255 = end
extern int32_t commanding_actor;              // -1 none
extern command_entry first_command[GAUGE_PARTY_SLOTS];
extern command_entry base_first_command[GAUGE_PARTY_SLOTS];

extern command_ring_record command_ring;
extern pending_action_table_record pending_action_table;
extern pending_action held_actions[GAUGE_ACTOR_COUNT]; // queue 255 = none
extern pending_action current_action;
extern uint16_t current_queue;
extern int16_t last_queued_queue;

// The escape counter's per-frame bookkeeping (the counter itself comes with the scene).
extern uint16_t escape_held;
extern uint16_t escape_frames;
extern uint32_t escape_accumulator;
// Bit 0: the gauges stood still this update step.
extern uint8_t gauge_frozen_frame;
// The battle menu's active window kind (-1 none), written by the battle menu.
extern int32_t gauge_active_window;
// The scene's readiness for time, written by the scene: its state (4 or 5 while the
// battle is played), its busy bits (bit 0: time stands) and its wait counter.
extern int32_t scene_state;
extern uint32_t scene_busy;
extern int32_t scene_wait;
// The arena's handicap bits (bit 5: no items); 0 outside the arena.
extern uint16_t arena_handicap_bits;

// Per-actor clock values.
struct actor_clock {
    uint32_t first_acc[2];  // time_rate sums, two sets written alternately
    uint32_t second_acc[2]; // timer_rate sums
    uint16_t first_fraction;
    uint16_t second_fraction;
    int32_t drift_fraction;
};
extern actor_clock actor_clocks[GAUGE_ACTOR_COUNT];
extern uint32_t global_clock_acc; // consumed in 1/8192 units, the rest kept
extern uint8_t clock_set;         // the set tick_battle_gauges writes

// Clears every gauge-side value for a new battle (the ring, the table, the queues).
void reset_battle_gauges(void);

void set_time_unit(int32_t battle_speed);
void compute_actor_speed(int32_t actor);
void set_initial_gauges(void);
void tick_battle_gauges(void);
int32_t time_is_frozen(void);
int32_t access_gauge_state(int32_t value);
void notify_action_queue(int32_t n);
void advance_battle_clock(void);
void accumulate_battle_clock(void);
void update_party_shown_values(void);

// The battle menu's entry for a confirmed choice (commands 0-37; 20 the limit), the
// gauges' for an AI turn (command -1). 1 when queued, 0 when the ring was full.
int32_t queue_battle_command(int32_t actor, int32_t command, int32_t action, int32_t targets);
// Moves every ring entry into the pending table.
void drain_command_ring(void);
int32_t command_ring_full(void);
// 1 when inserted, 0 when the table was full.
int32_t insert_pending_action(const pending_action *entry);
int32_t add_pending_action(int32_t actor, int32_t queue, int32_t command, int32_t action,
                           int32_t targets);
// 1 when queue q holds a pending action.
int32_t pending_queue_has_actions(int32_t q);
// 1 when a queue-q action of the actor is in the table.
int32_t pending_action_of_actor(int32_t actor, int32_t q);

void enter_input_queue(int32_t slot);
int32_t leave_input_queue(int32_t slot);
int32_t first_command_actor(void);
void pop_menu_command(void);
int32_t party_slot_of_actor(int32_t actor);

void set_commanding_actor(int32_t actor);
int32_t release_commanding_actor(int32_t actor);

void copy_first_command(int32_t slot);
int32_t first_command_of(int32_t slot);
void mark_limit_ready(int32_t slot);
void clear_limit_ready(int32_t slot);

// The party slots' runtime values the battle menu shows, written by the battle.
struct party_gauge_display {
    uint16_t gauge;         // the time gauge copy, 0xFFFF full
    uint16_t limit_display; // the limit gauge x 256
    uint16_t countdown[2];  // timers 4 and 5 for the menu
    uint8_t limit_level;
    uint8_t limit_level_next; // the byte after the limit level
};
extern party_gauge_display party_gauge_displays[GAUGE_PARTY_SLOTS];

// list 0 commands, 1 magic, 2 summons, 3 enemy skills.
void rebuild_battle_command_list(int32_t slot, int32_t list);
void learn_enemy_skill(int32_t slot, int32_t index);

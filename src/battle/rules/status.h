// Status changes, the battle's three event queues and the battle items: one handler call
// per changed status bit and frame, events that defer side effects to fixed points of the
// frame, the actors' summary masks, the battle copy of the inventory with reservations
// and returns, and the affinity queries of the AI and the damage steps.
#pragma once

#include <cstdint>

#include "battle/rules/combatant.h"
#include "menu/game_ops.h"

constexpr int32_t BATTLE_EVENT_QUEUES = 3;
constexpr int32_t BATTLE_EVENT_RING_SIZE = 128;
constexpr int32_t STATUS_TIMER_COUNT = 16;
constexpr int32_t ITEM_RESERVATION_COUNT = 16;
constexpr int32_t ITEM_RETURN_RING_SIZE = 16;
constexpr int32_t ITEM_RESERVATION_KEY_BATTLE = 10; // items handed back by events
constexpr int32_t ITEM_CODE_ORB_FIRST = 384;

struct battle_event {
    uint8_t actor; // 255 free
    uint8_t op;
    uint16_t argument;
};

struct battle_event_queue {
    battle_event events[BATTLE_EVENT_RING_SIZE];
    uint8_t write_index;
    uint8_t read_index;
};
extern battle_event_queue battle_event_queues[BATTLE_EVENT_QUEUES];

// Summary masks (bit i = actor i), rebuilt by summarize_actor_flags.
extern uint16_t down_mask;
extern uint16_t status_bit14_mask;
extern uint16_t ai_driven_mask;
extern uint16_t member_mask;
extern uint16_t targetable_mask;
extern uint16_t uncovered_mask;
extern uint16_t active_mask;
extern uint16_t pincer_sides;
// Actors that left the battle (no rewards, no reactions), actors whose reactions are off,
// and the party members whose HP and MP are shared at the end (set by the damage steps).
extern uint16_t gone_mask;
extern uint16_t no_reaction_mask;
extern uint16_t share_mask;
// The battle's special mode for status bit 31 (set by an action step): 0-3.
extern uint8_t special_mode;
// The result of query_affinities: actors that met the query.
extern uint16_t affinity_query_mask;

// The battle inventory is in combatant.h; this byte is set to 255 on every change.
extern uint8_t battle_inventory_changed;

struct item_reservation {
    int16_t actor; // -1 free
    int16_t item;
};
extern item_reservation item_reservations[ITEM_RESERVATION_COUNT];

struct item_return_ring_record {
    int16_t codes[ITEM_RETURN_RING_SIZE];
    uint8_t write_index;
    uint8_t read_index;
};
extern item_return_ring_record item_return_ring;

// 1 when a handler changed some status word again.
int32_t dispatch_status_changes(void);
// The new write index, or the occupying actor of a full slot (the event is dropped).
int32_t queue_battle_event(int32_t queue, int32_t actor, int32_t op, int32_t argument);
void run_battle_event_queue(int32_t queue);
void reset_battle_event_queues(void);

void summarize_actor_flags(void);
int32_t timer_of_status(int32_t bit); // 0-11, or -1
void start_status_timer(int32_t actor, int32_t bit);
void stop_status_timer(int32_t actor, int32_t bit);

void reset_item_reservations(void);
void reserve_item(int32_t actor, int32_t item);
void cancel_item_reservation(int32_t actor, int32_t item);
void release_item_gain(int32_t actor);
void return_items(void);
int32_t take_inventory_item(int32_t index);
int32_t take_inventory_item_by_code(int32_t code);
void steal_random_item(int32_t actor);
int32_t pick_random_throwable(void);

// out receives 16 words.
void gather_affinities(uint32_t element_mask, uint32_t status_mask, int32_t actor, uint32_t *out,
                       int32_t use_status, int32_t party_exempt);
int32_t affinity_of(int32_t actor, uint32_t element_mask, uint32_t status_mask);
void query_affinities(uint16_t actor_mask, uint32_t element_mask, uint32_t status_mask);
void context_affinities(void);
uint32_t status_immunity_word(int32_t actor, int32_t use_status, int32_t party_exempt);

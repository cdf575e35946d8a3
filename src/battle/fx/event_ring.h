// The effect event ring: effects report what the scene must do (a target struck, the
// extra model entering or leaving, the loading thread to poll) as events that the scene
// drains once per battle frame; and the timed producers that strike a set of targets.
#pragma once

#include <cstdint>

constexpr int32_t EFFECT_EVENT_SLOTS = 64;

enum effect_event_code : uint32_t {
    FX_EVENT_NONE = 0,
    FX_EVENT_EXTRA_ENTER = 1,
    FX_EVENT_EXTRA_LEAVE = 2,
    FX_EVENT_HIT = 4,
    FX_EVENT_HIT_ALT = 5,
    FX_EVENT_BARRIER_HIT = 6,
    FX_EVENT_POLL_THREAD = 7,
    FX_EVENT_HIT_QUIET = 9,
    FX_EVENT_HIT_INDEXED = 10,
};

// Word 0 the struck actor; 2-4 a world point; 8 a facing or a damage-list entry.
struct effect_event {
    int16_t word[10];
};

struct effect_event_ring_record {
    uint32_t codes[EFFECT_EVENT_SLOTS];
    effect_event records[EFFECT_EVENT_SLOTS];
    uint32_t write;
    uint32_t read;
};
extern effect_event_ring_record effect_event_ring;

// The record to fill for the pushed code. A full ring keeps its unread events, refuses
// the push with a debug line and hands back a spare record that nothing reads.
effect_event *push_effect_event(uint32_t code);
// The next code (0 when empty) and its record; empty gives the last record read.
uint32_t pop_effect_event(effect_event **out);
int32_t effect_events_pending(void);
// Empties the ring (tests and the fuzz target).
void clear_effect_events(void);

// A barrier hit when the actor is in the played action's barrier mask, else a hit.
void queue_hit_event(int16_t actor);
// Effect tasks that push one hit per actor of the mask (one per damage-list entry) on
// frames delay, delay + interval, ...; interval 0 counts as 1. An empty mask starts
// nothing. -1 when no task could be added.
int16_t schedule_hit_events(uint16_t mask, int16_t delay, int16_t interval);
int16_t schedule_list_events(int16_t delay, int16_t interval);

// The ring holds one slot fewer than it has, so that full and empty differ: a push into a
// full ring is refused rather than wrapping onto the unread events.
#include "battle/fx/event_ring.h"

#include <cstring>

#include "battle/fx/fx_played.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_world.h"
#include "dbg/dbg.h"

// Static storage starts zeroed, with read equal to write, so the ring is empty before anything has
// called clear_effect_events.
effect_event_ring_record effect_event_ring;

namespace {

// Callers write through the pointer from push_effect_event without a check, so even a refused push
// needs a real record behind it.
effect_event g_refused;

// Steps an index round the ring: 62 gives 63, and 63 gives 0.
uint32_t next(uint32_t i) {
    return (i + 1) % EFFECT_EVENT_SLOTS;
}

// Slot words after the two header words: delay, interval, the remaining mask.
struct hit_schedule {
    int16_t delay, interval;
    uint16_t mask;
};

// With delay 5 and interval 3 this holds at t = 5, 8, 11 and so on. An interval of 0 would divide
// by zero; both schedule functions store at least 1.
bool on_schedule(int16_t t, int16_t delay, int16_t interval) {
    return t >= delay && (t - delay) % interval == 0;
}

// word1 counts unpaused frames and word0 is the lowest actor bit still to try. Mask 0x0005 with
// delay 2 and interval 3 strikes actor 0 at count 2 and actor 2 at count 5, and that last strike
// sets word0 to -1. A pause returns before the count moves, so it shifts the remaining strikes
// instead of skipping them.
void hit_schedule_task(int32_t slot) {
    if (fx_paused()) return;
    task_slot &s = effect_tasks.slot[slot];
    hit_schedule &h = slot_data<hit_schedule>(s);
    if (on_schedule(s.word1, h.delay, h.interval)) {
        // Unset bits are stepped over within one frame, so gaps in the mask cost no interval.
        while (s.word0 < 16 && !(h.mask >> s.word0 & 1))
            s.word0++;
        if (s.word0 < 16) {
            effect_event *e = push_effect_event(FX_EVENT_HIT);
            e->word[0] = s.word0;
            // The bit goes whether or not the ring took the event, so the length of the schedule
            // depends on the mask alone.
            h.mask = uint16_t(h.mask & ~(1u << s.word0));
        }
        if (!h.mask) s.word0 = -1;
    }
    s.word1++;
}

struct list_schedule {
    int16_t delay, interval;
};

// Here word0 is the position in the damage list, read afresh at each strike and ended by 255.
// Entries 3, 5, 255 with delay 0 and interval 4 strike actor 3 at count 0 and actor 5 at count 4.
void list_schedule_task(int32_t slot) {
    if (fx_paused()) return;
    task_slot &s = effect_tasks.slot[slot];
    const list_schedule &l = slot_data<list_schedule>(s);
    if (on_schedule(s.word1, l.delay, l.interval)) {
        const uint8_t actor = played_damage_entry(s.word0);
        if (actor == 255) {
            s.word0 = -1;
        } else {
            effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
            e->word[0] = actor;
            e->word[8] = s.word0;
            s.word0++;
            // Looking one entry ahead ends the task on the frame of its last strike, not an
            // interval later.
            if (played_damage_entry(s.word0) == 255) s.word0 = -1;
        }
    }
    s.word1++;
}

} // namespace

// The record is not cleared, so words the caller leaves alone keep what an earlier event put
// there. The event counts as queued on return, so fill the record before anything pops it.
effect_event *push_effect_event(uint32_t code) {
    effect_event_ring_record &r = effect_event_ring;
    if (next(r.write) == r.read) {
        debug_printf("ERROR: EFFECT EVENT RING FULL, EVENT %u REFUSED \n", unsigned(code));
        return &g_refused;
    }
    effect_event *e = &r.records[r.write];
    r.codes[r.write] = code;
    r.write = next(r.write);
    return e;
}

// The record is handed out in place, not copied; a later push may reuse its slot, so read it
// before pushing more.
uint32_t pop_effect_event(effect_event **out) {
    effect_event_ring_record &r = effect_event_ring;
    if (r.read == r.write) {
        if (out) *out = &r.records[(r.read + EFFECT_EVENT_SLOTS - 1) % EFFECT_EVENT_SLOTS];
        return FX_EVENT_NONE;
    }
    const uint32_t code = r.codes[r.read];
    if (out) *out = &r.records[r.read];
    r.read = next(r.read);
    return code;
}

// Only the tests read it: the scene drains the ring without counting.
int32_t effect_events_pending(void) {
    const effect_event_ring_record &r = effect_event_ring;
    // Adding the slot count first keeps the difference from going below zero: write 2 and read 62
    // give 4.
    return int32_t((r.write + EFFECT_EVENT_SLOTS - r.read) % EFFECT_EVENT_SLOTS);
}

void clear_effect_events(void) {
    memset(&effect_event_ring, 0, sizeof effect_event_ring);
}

// The range test keeps the shift inside the 16 mask bits; an actor outside it is queued as a plain
// hit.
void queue_hit_event(int16_t actor) {
    const bool barrier =
        actor >= 0 && actor < 16 && (played_result_mask(BARRIER_MASK) >> actor & 1);
    effect_event *e = push_effect_event(barrier ? FX_EVENT_BARRIER_HIT : FX_EVENT_HIT);
    e->word[0] = actor;
}

int16_t schedule_hit_events(uint16_t mask, int16_t delay, int16_t interval) {
    if (!mask) return -1;
    const int16_t slot = add_effect_task(hit_schedule_task);
    if (slot < 0) {
        // No task: strike them all now rather than never.
        for (int16_t i = 0; i < 16; i++)
            if (mask >> i & 1) push_effect_event(FX_EVENT_HIT)->word[0] = i;
        // The caller gets -1 here as well as for an empty mask, so -1 does not mean that nothing
        // was struck.
        return -1;
    }
    task_slot &s = effect_tasks.slot[slot];
    s.word0 = 0;
    s.word1 = 0;
    slot_data<hit_schedule>(s) = {delay, int16_t(interval > 0 ? interval : 1), mask};
    return slot;
}

int16_t schedule_list_events(int16_t delay, int16_t interval) {
    const int16_t slot = add_effect_task(list_schedule_task);
    if (slot < 0) {
        // Without a task the whole list is struck at once, up to the 255 end mark or the list's
        // capacity.
        for (int16_t n = 0; n < DAMAGE_LIST_ENTRIES && played_damage_entry(n) != 255; n++) {
            effect_event *e = push_effect_event(FX_EVENT_HIT_INDEXED);
            e->word[0] = played_damage_entry(n);
            e->word[8] = n;
        }
        return -1;
    }
    task_slot &s = effect_tasks.slot[slot];
    s.word0 = 0;
    s.word1 = 0;
    slot_data<list_schedule>(s) = {delay, int16_t(interval > 0 ? interval : 1)};
    return slot;
}

// Effect event sequences: each pair of bytes is one operation (push any code, pop, a queued
// hit, a hit schedule, a damage-list schedule, a timed per-target call, a frame of the
// effect pool, pause on or off). The ring must never lose an unread event without saying
// so, never read past itself, and every task must end once its targets are done.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "battle/fx/task_pool.h"

namespace {

uint16_t g_masks[RESULT_FLAG_MASKS];
uint8_t g_list[DAMAGE_LIST_ENTRIES];
uint8_t g_pause;
int32_t g_calls;

void count_call(int16_t actor, int16_t) {
    if (actor < 0 || actor > 15) __builtin_trap();
    g_calls++;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    reset_task_pools();
    battle_running = 1;
    clear_effect_events();
    fx_world_reset();
    fx_played_reset();
    g_pause = 0;
    fx_world.pause_shown = &g_pause;
    fx_played.result_flag_masks = g_masks;
    fx_played.damage_list = g_list;
    memset(g_masks, 0, sizeof g_masks);
    memset(g_list, 255, sizeof g_list);
    if (size >= 2) {
        g_masks[BARRIER_MASK] = uint16_t(data[0] | data[1] << 8);
        // The damage list: the first bytes up to a 255 or the list's end.
        for (size_t i = 0; i < DAMAGE_LIST_ENTRIES && 2 + i < size && data[2 + i] != 255; i++)
            g_list[i] = data[2 + i] % 10;
    }
    int32_t pushed = 0, popped = 0;
    for (size_t i = 2; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        effect_event *e = nullptr;
        const int32_t before = effect_events_pending();
        switch (op % 9) {
        case 0:
            push_effect_event(arg)->word[0] = arg;
            break;
        case 1:
            if (pop_effect_event(&e) && !e) __builtin_trap();
            break;
        case 2:
            queue_hit_event(int16_t(arg % 10));
            break;
        case 3:
            schedule_hit_events(uint16_t(arg << 2 | arg >> 6), int16_t(arg & 7), int16_t(arg >> 5));
            break;
        case 4:
            schedule_list_events(int16_t(arg & 3), int16_t(arg >> 6));
            break;
        case 5:
            for_each_target_timed(uint16_t(arg << 1), 0, int16_t(arg & 3), count_call);
            break;
        case 6:
            run_effect_tasks();
            break;
        case 7:
            g_pause = arg & 1;
            break;
        default:
            while (pop_effect_event(&e))
                popped++;
            break;
        }
        const int32_t after = effect_events_pending();
        if (after < 0 || after >= EFFECT_EVENT_SLOTS) __builtin_trap();
        // Only a pop takes events out.
        if (op % 9 != 1 && op % 9 != 8 && after < before) __builtin_trap();
        pushed += after > before ? after - before : 0;
    }
    // Unpaused, every schedule ends within the longest delay and list.
    g_pause = 0;
    for (int f = 0; f < 4 * DAMAGE_LIST_ENTRIES + 16; f++) {
        run_effect_tasks();
        effect_event *e = nullptr;
        while (pop_effect_event(&e))
            popped++;
    }
    if (effect_tasks.live != 0) __builtin_trap();
    (void)pushed;
    return 0;
}

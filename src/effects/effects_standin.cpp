// Stands in for the effect modules that are not built yet: the registry puts it in every
// row of a module whose loader or entries are missing, so that each action reaches its
// hits and its damage.
#include <initializer_list>

#include "battle/fx/dispatch.h"
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_slots.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/own/summon.h"
#include "effects/effect_modules.h"

namespace {

// Frames from the start to the first hit.
constexpr int16_t STANDIN_HIT_DELAY = 10;

struct standin_data {
    uint16_t remaining;
};

void standin_task(int32_t slot) {
    if (fx_paused()) return;
    task_slot &s = effect_tasks.slot[slot];
    standin_data &d = slot_data<standin_data>(s);
    if (s.word1++ < STANDIN_HIT_DELAY) return;
    for (int16_t i = 0; i < 16; i++) {
        if (!(d.remaining >> i & 1)) continue;
        queue_hit_event(i);
        d.remaining = uint16_t(d.remaining & ~(1u << i));
        break;
    }
    if (!d.remaining) s.word0 = -1;
}

// FALLBACK, until the family tables list every module: the rows the stand-in answered
// before the registry existed. It fills only what the registry left empty. It goes when
// registry_magic/limit/summon/enemy.cpp name all of these rows: delete
// install_standin_fallback (here and in effect_modules.h), its call at the end of
// install_effect_modules (registry.cpp) and the lists below; the rows of unbuilt modules
// then get the stand-in from the registry alone.
constexpr uint8_t ITEM_ROWS[] = {0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 21, 34, 35, 50, 51, 53};
constexpr uint8_t MAGIC_ROWS[] = {0, 1, 9, 10, 27, 28, 29, 30, 31, 32, 33, 34, 35};
constexpr uint8_t MONSTERMAG_ROWS[] = {1, 5, 6, 7, 13, 27, 31, 64, 67, 122};
constexpr uint8_t LIMIT_ROWS[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10,
                                  11, 12, 14, 15, 16, 17, 18, 19, 77, 79};
// Loader rows the dispatch names itself: the all-target forms and the fixed throw.
constexpr int16_t NAMED_LOADER_ROWS[] = {6, 26, 32, 77, FIXED_THROW_LOADER_ROW, 255};
// Summon ids whose modules the summon sequence starts.
constexpr int32_t SUMMON_IDS[] = {0, 2, 7, 16};

template <size_t N> void fill_rows(uint8_t kind, const uint8_t (&ids)[N]) {
    for (uint8_t id : ids) {
        const int32_t row = effect_start_row(kind, id);
        if (row >= 0 && !effect_start_table[row]) effect_start_table[row] = start_fx_standin;
    }
}

void fill_if_empty(effect_start &entry) {
    if (!entry) entry = start_fx_standin;
}

} // namespace

int32_t start_fx_standin(uint16_t targets, int32_t) {
    load_fx_standin();
    if (!(targets & 0x3FF)) return 0;
    const int16_t slot = add_effect_task(standin_task);
    if (slot < 0) {
        for (int16_t i = 0; i < 10; i++)
            if (targets >> i & 1) queue_hit_event(i);
        return 0;
    }
    task_slot &s = effect_tasks.slot[slot];
    s.word1 = 0;
    slot_data<standin_data>(s).remaining = uint16_t(targets & 0x3FF);
    return 0;
}

// The stand-in has no data to load.
void load_fx_standin(void) {}

void install_standin_fallback(void) {
    fill_rows(ITEM_TYPE, ITEM_ROWS);
    fill_rows(MAGIC_TYPE, MAGIC_ROWS);
    fill_rows(MONSTERMAG_TYPE, MONSTERMAG_ROWS);
    fill_rows(LIMIT_TYPE, LIMIT_ROWS);
    for (effect_start *e : {&start_fx_durma3, &start_fx_klomet2, &start_fx_thunder4, &start_fx_bio4,
                            &start_fx_grav5, &start_fx_lastboss})
        fill_if_empty(*e);
    for (effect_start &e : start_fx_rova1_hit)
        fill_if_empty(e);
    // Item 35 plays the all-target thunder.
    const int32_t item35 = effect_start_row(ITEM_TYPE, 35);
    if (effect_start_table[item35] == start_fx_standin)
        effect_start_table[item35] = start_fx_thunder4;
    for (int16_t row : NAMED_LOADER_ROWS)
        if (!effect_preload_table[row]) effect_preload_table[row] = load_fx_standin;
    for (int32_t id : SUMMON_IDS)
        if (!summon_module_starts[id]) summon_module_starts[id] = start_summon_standin;
    for (extra_start_row &r : extra_start_table)
        if (!r.start) r.start = start_fx_standin;
}

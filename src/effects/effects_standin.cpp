// Stands in for the effect modules that are not built yet: the registry puts it in every
// row of a module whose loader or entries are missing, so that each action reaches its
// hits and its damage.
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

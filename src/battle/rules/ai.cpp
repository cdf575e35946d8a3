// Enemy AI scripts (the machine comes next; until then no script runs).
#include "battle/rules/ai.h"

uint32_t slots_run_mask;
uint8_t script_replacement[256];

void run_actor_ai(int32_t actor, int32_t slot, int32_t queue) {
    if (slot >= 0 && slot < AI_SLOT_COUNT) slots_run_mask |= 1u << slot;
}

void run_formation_ai(void) {
    slots_run_mask = 0;
}

const uint8_t *find_script(const uint8_t *block, int32_t size, int32_t owner, int32_t slot,
                           int32_t *length) {
    return nullptr;
}

void setup_ai_masks(int32_t actor, int32_t queue) {}

void queue_ai_action(int32_t actor, int32_t command, int32_t action) {}

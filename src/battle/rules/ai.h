// Enemy AI scripts: the script containers, the slots and the stack machine that runs
// them over the battle's bit-addressed variables.
#pragma once

#include <cstdint>

constexpr int32_t AI_SLOT_COUNT = 8;
constexpr int32_t AI_NO_SCRIPT = 0xFFFF;

// Slots run by run_actor_ai since run_formation_ai last consumed them (bit per slot).
extern uint32_t slots_run_mask;
// One byte per script index: the index a party member's scripts are taken from (255 none).
extern uint8_t script_replacement[256];

// Runs `slot` of `actor`'s scripts; the actions it queues go to pending queue `queue`.
void run_actor_ai(int32_t actor, int32_t slot, int32_t queue);
// Runs the formation's scripts of every slot marked in slots_run_mask, as actor 3.
void run_formation_ai(void);
// The script of `owner` in `slot` of a container of `size` bytes; null when there is none.
const uint8_t *find_script(const uint8_t *block, int32_t size, int32_t owner, int32_t slot,
                           int32_t *length);
// Stores the pending queue for the actions the scripts queue and, for actor >= 0, the
// running actor's masks in the battle variable block.
void setup_ai_masks(int32_t actor, int32_t queue);
// Queues `command`/`action` for `actor` at the AI's target mask (affinity_mask).
void queue_ai_action(int32_t actor, int32_t command, int32_t action);

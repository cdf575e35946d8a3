// Enemy AI scripts: the script containers, the slots and the stack machine that runs
// them over the battle's bit-addressed variables (the battle variable block, the
// combatant records and the actors' local blocks).
#pragma once

#include <cstdint>

constexpr int32_t AI_SLOT_COUNT = 8;
constexpr uint16_t AI_NO_SCRIPT = 0xFFFF;
constexpr int32_t AI_STACK_SIZE = 512;
constexpr int32_t AI_OPERANDS = 2;
constexpr int32_t AI_SCRIPT_INDEXES = 256;

// The opcodes by name (the assembler and the machine share them).
enum ai_opcode : uint8_t {
    AI_LOAD = 0x00,    // +size: push a variable
    AI_ADDRESS = 0x10, // +size: push an address
    AI_ADD = 0x30,
    AI_SUB = 0x31,
    AI_MUL = 0x32,
    AI_DIV = 0x33,
    AI_MOD = 0x34,
    AI_AND = 0x35,
    AI_OR = 0x36,
    AI_NOT = 0x37,
    AI_EQ = 0x40,
    AI_NE = 0x41,
    AI_GE = 0x42,
    AI_LE = 0x43,
    AI_GT = 0x44,
    AI_LT = 0x45,
    AI_LAND = 0x50,
    AI_LOR = 0x51,
    AI_LNOT = 0x52,
    AI_PUSH8 = 0x60,
    AI_PUSH16 = 0x61,
    AI_PUSH24 = 0x62,
    AI_JZ = 0x70,
    AI_JNE = 0x71,
    AI_JMP = 0x72,
    AI_END = 0x73,
    AI_POP = 0x74,
    AI_SET_SCRIPT = 0x75,
    AI_MASK = 0x80,
    AI_RAND = 0x81,
    AI_RANDOM_BIT = 0x82,
    AI_COUNT = 0x83,
    AI_MAX_OF = 0x84,
    AI_MIN_OF = 0x85,
    AI_MP_COST = 0x86,
    AI_BIT = 0x87,
    AI_STORE = 0x90,
    AI_DROP = 0x91,
    AI_QUEUE = 0x92,
    AI_TEXT = 0x93,
    AI_COPY_STATE = 0x94,
    AI_BANK = 0x95,
    AI_AFFINITY = 0x96,
    AI_DEBUG = 0xA0,
    AI_DROP2 = 0xA1,
};

// The machine's state while a script runs.
struct ai_machine {
    int32_t actor;
    int32_t pc;
    int32_t sp; // starts at 512 and falls as bytes are pushed
    int32_t opcode, low, high;
    int32_t cls[AI_OPERANDS];  // 0 scalar, 1 address, 2 per-actor list
    int32_t size[AI_OPERANDS]; // 0 one bit, 1 byte, 2 16 bits, 3 24 bits
    uint16_t mask[AI_OPERANDS];
    uint32_t value[AI_OPERANDS][10];
    uint8_t stack[AI_STACK_SIZE];
    // The script's bounds and its state: a fault stops it.
    const uint8_t *script;
    int32_t length;
    int32_t script_index;
    int32_t failed;
};
extern ai_machine ai_state;

// Slots run by run_actor_ai since run_formation_ai last consumed them (bit per slot).
extern uint32_t slots_run_mask;
// The script index a party member's scripts come from, by its own index (255: its own).
extern uint8_t script_replacement[AI_SCRIPT_INDEXES];
// The pending queue of the actions the running script queues.
extern int32_t ai_queue;

// Runs `slot` of `actor`'s scripts; the actions it queues go to pending queue `queue`.
void run_actor_ai(int32_t actor, int32_t slot, int32_t queue);
// Runs the formation's scripts of every slot marked in slots_run_mask, as actor 3.
void run_formation_ai(void);
// The script of `owner` in `slot` of a container of `size` bytes and its length to the
// block's end; null when there is none (or the container's offsets lie outside it).
const uint8_t *find_script(const uint8_t *block, int32_t size, int32_t owner, int32_t slot,
                           int32_t *length);
// Stores the pending queue for the actions the scripts queue and, for actor >= 0, the
// running actor's masks in the battle variable block.
void setup_ai_masks(int32_t actor, int32_t queue);
// Runs one script until opcode 0x73; 1 when it ended there, 0 when a fault stopped it.
int32_t run_ai_script(int32_t actor, const uint8_t *script, int32_t length, int32_t script_index);
// Queues `command`/`action` for `actor` at the AI's target mask (affinity_mask).
void queue_ai_action(int32_t actor, int32_t command, int32_t action);
// Bit-addressed variables; `ok` (optional) is cleared for an address outside the region.
uint32_t read_variable(int32_t actor, int32_t size, uint32_t address, int32_t *ok);
int32_t write_variable(int32_t actor, int32_t size, uint32_t address, uint32_t value);
// Opcode 0x94: actor d takes on s's state.
void copy_actor_state(int32_t d, int32_t s);

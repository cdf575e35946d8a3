// The world-map script machine: contexts (one per actor and the system context),
// requests by key with priorities and suspension, the value stack with its variable
// references and special values, operators, flow words and the turn loop.
#pragma once

#include <cstdint>

struct wm_actor;

constexpr int32_t WM_SUSPENDED = 4;
constexpr int32_t WM_STACK_ENTRIES = 4;
constexpr int32_t WM_SAVED_AREA_BYTES = 1280;
constexpr int32_t WM_TEMP_BANK_BYTES = 256;
constexpr int32_t WM_SCRIPT_HEADER_ENTRIES = 256;

enum : uint16_t {
    WM_KIND_LITERAL = 0x110,
    WM_KIND_BIT = 0x114,
    WM_KIND_BYTE = 0x118,
    WM_KIND_WORD = 0x11C,
};

enum : uint16_t {
    WM_OP_RESET = 0x100,
    WM_OP_JUMP = 0x200,
    WM_OP_JUMP_FALSE = 0x201,
    WM_OP_RETURN = 0x203,
    WM_OP_CALL = 0x204, // 0x204 + function; 0x202 calls function -2
};

struct wm_suspended_script {
    int16_t pc;
    uint8_t wait_count;
    uint8_t priority;
};

struct wm_script_context {
    int16_t pc;
    uint8_t priority;
    uint8_t wait_count;
    uint8_t called_model;
    uint8_t suspended_count;
    wm_suspended_script suspended[WM_SUSPENDED];
};

struct wm_stack_entry {
    int32_t value;
    uint16_t kind;
};

// The machine's globals.
struct wm_script_machine {
    const uint8_t *file; // the script file: header then code
    int32_t file_size;   // bytes
    int32_t code_words;  // words of code after the header
    wm_script_context *running;
    wm_actor *current; // commands act on it; null once a script has removed it
    wm_stack_entry stack[WM_STACK_ENTRIES];
    int32_t sp; // entries in use
    int32_t moved;
    int32_t leaving;
    uint8_t temp_bank[WM_TEMP_BANK_BYTES];
};
extern wm_script_machine wm_scripts;

// A command: returns non-zero to end the turn (set by the command table).
using wm_command_proc = int32_t (*)(uint16_t word);
int32_t wm_run_command(uint16_t word);

void wm_scripts_init(const uint8_t *file, int32_t size);
int wm_request(wm_script_context *context, uint16_t key, int32_t priority);
void wm_request_system(int32_t function);
void wm_request_model(int32_t model, int32_t function);
void wm_request_current(int32_t function);
void wm_request_block_event(int32_t column, int32_t row, int32_t event);
void wm_run_scripts(void);
void wm_script_run(wm_script_context *context);
int wm_any_script_running(void);

// The value stack.
void wm_push(int32_t value, uint16_t kind);
int32_t wm_pop(void);
// The next code word of the running context (0 past the code).
uint16_t wm_next_word(void);
// Special value n.
int32_t wm_special_value(int32_t n);
// Whether a word lies in the code.
int wm_code_has(int32_t pc);
uint16_t wm_code_word(int32_t pc);

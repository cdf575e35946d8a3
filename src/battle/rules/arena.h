// The battle arena: a chain of up to eight battles in one stay of the battle module. After
// each won round it saves the party's HP and MP, loads the arena data (CO.BIN), picks the
// next round among the formation's candidates and waits on the battle menu's reels, whose
// handicap then acts on the party when the next round starts.
#pragma once

#include <cstdint>

// What the arena needs of the battle menu, handed down by the battle module at start-up
// (set_arena_menu_calls copies the whole record).
struct arena_menu_calls {
    // Makes `kind` the active window and opens it.
    void (*open_window)(int32_t kind);
    // Applies the handicap of the reel just confirmed.
    void (*apply_reel_result)(void);
};
void set_arena_menu_calls(const arena_menu_calls *calls);

constexpr int32_t ARENA_ROUNDS = 8;
constexpr int32_t ARENA_SECTION_SPAN = 32768;

// Flags shared with the battle logic step: the arena has decided, the step must end this
// frame, the two-choice step has finished.
extern uint32_t arena_decided, arena_wait_frame, arena_menu_done;

// The chain's state (see run_battle_arena).
extern uint32_t arena_state;
extern uint32_t arena_candidates;
extern uint32_t arena_choice;
// 0 while the menu has not answered; 1 stop, 3 go on.
extern uint32_t arena_continue;
extern uint32_t reel_step_state, reel_lists, reel_sub_state;
extern uint8_t reel_done, arena_step_wait;
extern uint32_t menu_step_state, menu_lists, menu_sub_state;

// Section 0 of CO.BIN (little-endian u32 symbol words), or null; released by the menu at
// its end or when the next round replaces it.
extern uint8_t *arena_data;
extern int32_t arena_data_size;
void release_arena_data(void);
// Unpacks a CO.BIN image into the arena data; sections with an id above 1 or more than
// 32 KB are refused with an error line. 1 when section 0 was taken.
int32_t load_arena_sections(const uint8_t *file, int32_t size);
// The symbol word at `index`, 0 past the data or without it.
uint32_t arena_data_word(int32_t index);

// Clears the chain's state; at battle module enter.
void reset_battle_arena(void);
// The next battle id, or 0xFFFF; raises arena_decided or arena_wait_frame.
int32_t run_battle_arena(void);
int32_t run_reel_step(void);
void set_arena_continue(int32_t go_on);
int32_t run_arena_menu_step(void);
// 1 when a status of the handicap was applied to the slot's member.
int32_t apply_arena_handicap(int32_t slot);

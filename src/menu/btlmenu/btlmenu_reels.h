// The battle menu's reel windows: the arena's question and its three-reel handicap window
// with the handicaps it applies, and the reel windows of two limit breaks.
#pragma once

#include <cstdint>

struct arena_menu_calls;
struct navigator;

struct arena_reels_record {
    uint32_t reel_words[21];  // three symbol words (code << 24 | points) for each of 7 reels
    int16_t reel_counter[10]; // 8 counts per symbol
    uint8_t reel_stopped[10];
    uint8_t stop_delay; // update steps before a press can stop a reel; shared with the limits
};
extern arena_reels_record arena_reels;

struct limit_reels_record {
    int16_t reel_counter[10];
    uint8_t reel_stopped[10];
    int8_t stops_made;
    int8_t reel_speed; // index into the counts-per-symbol table 2, 4, 8, 16
    uint8_t middle_symbol[3];
    uint8_t assisted;
    uint8_t nudges[2];
    uint8_t reel_count;
    uint8_t reel_ids[10];
};
extern limit_reels_record limit_reels;

extern uint8_t arena_reel_substate;
extern uint8_t arena_spin_count;

constexpr int32_t HANDICAP_CODES = 24;
constexpr int32_t HANDICAP_NOTHING = 22;
constexpr uint8_t SLOT_REEL_CHARACTER = 6;
constexpr uint8_t TECHNIQUE_REEL_CHARACTER = 2;

// What the arena rules call of the menu.
const arena_menu_calls *btlmenu_arena_calls(void);
void btlmenu_reset_reels(void);

// The two-choice cursors of the question and of the reel window's offer.
const navigator *arena_question_navigator(void);
const navigator *arena_reel_navigator(void);

// Window handlers.
void btlmenu_open_arena_question(void);
void btlmenu_arena_question_frame(void);
void btlmenu_open_arena_reels(void);
void btlmenu_arena_reels_frame(void);
void btlmenu_open_slot_reels(void);
void btlmenu_slot_reels_frame(void);
void btlmenu_open_limit_reels(void);
void btlmenu_limit_reels_frame(void);

// Arena reels.
void arena_reels_open(void);
void arena_reels_arm(void);
int32_t arena_reel_stopped(void);
void arena_reel_stop_step(void);
// The middle symbol's word of reel r.
uint32_t arena_middle_word(int32_t r);
int32_t arena_fighter_slot(void);
int32_t arena_fighter_id(void);
int32_t orb_category_matches(int32_t code, int32_t category);
void strip_orbs_of_category(uint8_t *character, int32_t code);
void btlmenu_apply_reel_result(void);
void draw_arena_reel_window(void);
void draw_arena_cell(int32_t x, int32_t y, int32_t cell_x, int32_t cell_y, int32_t palette);

// Limit reels. The state: 0 while the first reel runs, 1 some stopped, 2 all stopped.
void slot_reels_open(void);
int32_t slot_reels_state(void);
void slot_reels_results(void);
void slot_reel_stop_step(void);
void draw_slot_window(void);
void draw_slot_symbol(int32_t x, int32_t y, int32_t u, int32_t v, int32_t palette);
void reel_limit_open(void);
int32_t reel_limit_state(void);
void reel_limit_results(void);
void reel_limit_stop_step(void);
void draw_reel_window(void);
// Strip symbols: the slot reels' (reel 0-2) and the technique reels' (technique 0-9).
int32_t slot_strip_symbol(int32_t reel, int32_t index);
int32_t technique_strip_symbol(int32_t technique, int32_t index);

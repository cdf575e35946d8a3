// The party screen (menu screen 9, and a stand-alone run nothing starts): its record,
// its start and one frame of its input.
#pragma once

#include <cstdint>

enum : int32_t { PARTY_FOCUS_PARTY = 0, PARTY_FOCUS_RESERVE = 1, PARTY_FOCUS_INFO = 2 };

struct party_screen_record {
    int32_t party_focus;
    int32_t party_prev_focus;
    int32_t party_cursor;             // party slot 0-2
    int32_t reserve_col, reserve_row; // 0-2 each
    uint8_t reserve[9];               // ids by row x 3 + column, 0xFF empty
    int32_t holding;
    uint8_t *picked_place; // a party slot of the game state or a reserve cell
    uint8_t picked_id;
    uint8_t viewed_character;
    int32_t party_standalone;
    int32_t required_count;
    int32_t party_prompt;
    int32_t fade_state;
};
extern party_screen_record party_screen;

void party_screen_start(int32_t standalone);
void party_screen_input(void);
// The title bar's prompt for this frame: 0 the screen's usual one, 1-3 the stand-alone
// run's demand for one to three members (4 any other count), 5 and 6 the variants of its
// `party_prompt` (up to 5, above 5).
int32_t party_prompt_text(void);

// The name entry screen of the menu module's sub-mode 6: its record and its edit rules.
#pragma once

#include <cstdint>

#include "menu/navigator.h"

struct name_entry_record {
    int32_t name_number; // 0-8 a character record, 9 the extra name
    int32_t name_fade_state;
    uint8_t name_buffer[15]; // ended by 0xFF
    int32_t name_length;     // the insertion place, 0 to name_max
    int32_t name_max;        // 8, or 5 for the extra name: one glyph more fits at name_max
    int32_t name_focus;      // 0 the glyph grid, 1 the commands
    navigator glyph_nav;
    navigator command_nav;
    int32_t glyph_page; // set to 2 at the start, as the screen's state gives it; no reader
};
extern name_entry_record name_entry;

// The first call of the sub-mode: the record, the faces and the name to start from.
void name_entry_start(int32_t argument);
// One frame; 1 once the screen has faded out.
int32_t name_entry_frame(void);
void name_entry_insert(uint8_t glyph);
void name_entry_delete(void);
// Moves the grid's cursor to the glyph of each key pressed since the last call (three
// rows up with shift for keys that have a shifted form); space inserts a blank.
void name_entry_read_keyboard(void);

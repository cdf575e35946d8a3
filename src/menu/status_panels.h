// The compact block of one character's name, level, HP and MP with two gauges: the party
// form reads HP and MP from the slot's runtime record, the character form everything from
// the character record. The caller draws a party panel only for an occupied slot.
#pragma once

#include <cstdint>

void menu_draw_party_panel(int32_t x, int32_t y, int32_t slot, float z);
void menu_draw_party_panel_lo(int32_t x, int32_t y, int32_t slot, float z);
void menu_draw_char_panel(int32_t x, int32_t y, int32_t record, float z);
void menu_draw_char_panel_lo(int32_t x, int32_t y, int32_t record, float z);

// The number colour of a value against its maximum: 7, or 6 at a quarter or less.
int32_t status_value_colour(int32_t value, int32_t maximum);

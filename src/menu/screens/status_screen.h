// Menu screen 5: a read-only view of one party member over three pages (statistics and
// equipment, elements, status effects) under the limit gauge, experience and level bar.
#pragma once

#include <cstdint>

struct status_screen_record {
    int32_t page;
    int32_t slot;
};
extern status_screen_record status_screen;

void status_screen_init(int32_t ignored);
void status_screen_main(int32_t frame);
void status_draw_top(int32_t frame);
void status_draw_stats(int32_t x, int32_t y);
void status_draw_equipment(int32_t x, int32_t y);
void status_draw_command_matrix(int32_t x, int32_t y);
void status_draw_attributes(int32_t x, int32_t y);
void status_draw_element_row(int32_t x, int32_t y, int32_t mask);
// Two routines with no caller: one empty, one that walks the status rows.
void status_draw_nothing(void);
void status_walk_rows(void);
// The limit gauge's colour for a gauge value and status byte at a frame.
uint32_t status_gauge_colour(int32_t gauge, int32_t status, int32_t frame);

// Menu screen 6 (and its copy, screen 12): a title and two windows with a cursor over
// three rows; confirm does nothing and cancel returns to the main menu.
#pragma once

#include <cstdint>

#include "menu/navigator.h"

struct placeholder_screen_record {
    int32_t state;
    navigator nav[2];
};
extern placeholder_screen_record placeholder_screen, placeholder12_screen;

void placeholder_screen_init(int32_t ignored);
void placeholder_screen_main(int32_t frame);

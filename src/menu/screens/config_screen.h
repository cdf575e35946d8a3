// Menu screen 8: the option fields of the saved game and the window colours; its key
// mapping mode (keymap_screen.cpp); and the placeholder screens 11 and 12.
#pragma once

#include <cstdint>

#include "menu/navigator.h"

enum : int32_t {
    CONFIG_MODE_ROWS = 0,
    CONFIG_MODE_CORNER = 1,
    CONFIG_MODE_COMPONENT = 2,
    CONFIG_MODE_KEYMAP = 3,
    CONFIG_MODE_SLIDERS = 10,
};

struct config_screen_record {
    int32_t mode;
    int32_t row;
    uint32_t colour_edit[4];
    int32_t corner_lr, corner_ud;
    int32_t component;
    int32_t editor_started;
    int32_t slider_a, slider_b;
    navigator slider_nav;
};
extern config_screen_record config_screen;

void config_screen_init(int32_t ignored);
void config_screen_main(int32_t frame);
// Row values: the option field of a row as the screen shows it.
int32_t config_row_value(int32_t row);
// The corner `colour_edit` index under the editor's corner bits.
int32_t config_corner(void);

// Screen 11 and the routine beside it; screen 12, a copy of the placeholder screen.
void placeholder11_init(int32_t ignored);
void placeholder11_main(int32_t frame);
void placeholder11_spare(void);
void placeholder12_init(int32_t ignored);
void placeholder12_main(int32_t frame);

// The key mapping mode.
struct keymap_screen_record {
    navigator nav; // 2 columns x 14 rows
    int32_t mode;  // 0 browsing, 1 or 2 waiting for an input
    int32_t blink;
    int32_t changed;
    uint32_t bindings[3][25];
};
extern keymap_screen_record keymap_screen;
void keymap_screen_start(void);
void keymap_screen_draw(int32_t frame);
// One frame of input; 1 when the player left (the bindings were written back).
int32_t keymap_screen_input(void);
// The next input the player gave: a known key, joystick direction or button code, or 0.
uint32_t keymap_poll(void);
// The name of a key code 0-245 (plain text), "NONE" for an unknown one.
const char *keymap_key_name(uint32_t code);

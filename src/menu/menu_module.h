// The menu module: the game module that draws the full-screen 2-D menus for main_state 5
// (a menu or stand-alone screen named by the field's request), 17 (the post-battle
// results) and 20 (the load screen), and for the world map's own menu (main_state stays
// 3). Each frame paces itself to at most 61 frames a second, reads the pad, runs the
// active sub-mode, submits the 2-D batches, and leaves when a sub-mode asked to.
// The module's callbacks are declared in menu/menu.h.
#pragma once

#include <cstdint>

#include "graphics/cycles.h"
#include "graphics/directx.h"

// Module variables.
extern double menu_frame_period; // counter ticks per frame: the counter rate / 61
extern cycle_count menu_frame_start;
extern int32_t menu_started;       // 0 on enter; the first frame runs without pacing
extern int32_t menu_clear_flag;    // each frame also clears the colour buffer
extern int32_t menu_leave_request; // set by a sub-mode: the frame that sees it leaves
extern int32_t menu_results_done;  // set by the results screen when it has finished
extern int32_t menu_load_result;   // the load screen chose a new game
extern module_record menu_module_record;

// The counter the pacing reads: the host's by default; a test puts a counter of its own
// in. Null puts the host's back.
// Only the tests set a clock of their own: play keeps the host's.
struct menu_clock {
    uint64_t (*read)(void);
    void (*wait_until)(uint64_t count);
};
void menu_set_clock(const menu_clock *clock);

void menu_frame_pacing(app_record *app);
void menu_dispatch_submode(void);
void menu_present_layers(void);
void menu_load_party_faces(void);
void menu_free_party_faces(void);
// One black quad over the menu's viewport with that alpha; nothing when the fade batch
// has no room.
void menu_draw_fade(uint8_t alpha, float z);
void menu_set_clear_flag(int32_t flag);
// Draws the nine face batches now (opaque, filtering off) and empties them.
void menu_draw_faces(void);
// Plain text into the game's character code, always ended by 0xFF.
void ascii_to_font_code(uint8_t *destination, const char *text);

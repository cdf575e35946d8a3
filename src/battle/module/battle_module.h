// The battle module: the record that the hub installs when main_state is 2, its frame
// pacing at 15 frames a second, the screen layout, and the logic state machine that
// carries one battle, or a chain of them, from loading to the hand-over to the hub.
#pragma once

#include <cstdint>

#include "graphics/directx.h"
#include "host/host_window.h"

struct battle_view_record {
    int32_t centre_x, centre_y; // projection centre
    int32_t x, y;               // viewport
    int32_t width;
    int32_t full_height;
    int32_t view_height; // the battle's rows; those below belong to the battle menu
    int32_t scale;
    int32_t right, bottom; // x + width - 1, y + view height - 1
    int32_t resolution_mode;
};
extern battle_view_record battle_view;

// The module's state (cleared by reset_battle_module).
extern uint32_t battle_logic_state;
extern uint32_t battle_chain_index;
extern int32_t battle_scene_id; // 0xFFFF none
extern uint32_t scene_start_done;
extern uint32_t actions_exhausted;
extern uint32_t remembered_enemy_mask;
extern uint8_t saved_party_slots[4];

// Pacing: the lock and its band of measured rates, the frame period in cycles.
extern uint32_t frame_lock;
extern double frame_lock_band[2];
extern uint32_t debug_overlay_level;

void battle_module_init(app_record *app);
void battle_module_exit(app_record *app);
void battle_module_frame(app_record *app);
// The debug keys; no module record names them.
void battle_module_keys(uint32_t message, host_wparam key, host_lparam unused, app_record *app);

void battle_logic_step(app_record *app);
void pace_battle_frame(app_record *app);
void reset_battle_module(app_record *app);
void clear_battle_tables(void);
void end_battle_module(void);
// 1 when a measured rate lies outside the lock band (the frame then catches up).
int32_t battle_frame_catches_up(double measured_fps);

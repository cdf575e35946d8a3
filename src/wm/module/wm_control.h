// Player control: the pad's directions, buttons and shoulder buttons move the player,
// turn the camera, switch its mode and the overlay, and open the menu.
#pragma once

#include <cstdint>

enum : uint32_t {
    WM_PAD_R2 = 0x0001,
    WM_PAD_L2 = 0x0002,
    WM_PAD_L1 = 0x0004,
    WM_PAD_R1 = 0x0008,
    WM_PAD_MENU = 0x0010,
    WM_PAD_CONFIRM = 0x0020,
    WM_PAD_CANCEL = 0x0040,
    WM_PAD_FLY = 0x0080,
    WM_PAD_SELECT = 0x0100,
    WM_PAD_START = 0x0800,
    WM_PAD_UP = 0x1000,
    WM_PAD_RIGHT = 0x2000,
    WM_PAD_DOWN = 0x4000,
    WM_PAD_LEFT = 0x8000,
    WM_PAD_DIRECTIONS = 0xF000,
};

// The pad's move (dx, dz) at speed s and its direction in the pad's own axes; 0 when no
// direction is held.
int wm_pad_vector(uint32_t held, int32_t s, int32_t *dx, int32_t *dz, int32_t *direction);
// Speed of a model: twice its step.
int32_t wm_control_speed(int32_t model);
void wm_control_reset(void);
struct wm_actor;

// One frame of player control with the held pad bits.
void wm_player_control(uint32_t held);
// The update's pad reading: player control reads the pad once the last terrain pass has run
// to its end, and not while a message window is open or control is off. A press is new
// against the last frame of control; one made while the terrain pass lags waits for the
// next such frame.
void wm_control_update(int terrain_done, int message_open);
// A frame without player control: on the currents' kind they still carry the player.
void wm_player_drift(void);
// The menu button in play: the flyer asks system function 6; a walker or the rider off
// the currents fades out, locks control (owner 1) and opens the menu.
void wm_menu_button(const wm_actor *player);
// The held mask of the last frame of player control.
extern uint32_t wm_previous_held;
// Bits newly pressed in frames whose terrain pass had not run to its end: the next frame of
// control takes them as newly pressed. Frames paced by the wall clock can fit a whole tap
// into such frames, and the pad's own pressed bits last one frame only.
extern uint32_t wm_waiting_presses;

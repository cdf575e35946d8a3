// The battle menu's entry points, called by the battle module: at enter and exit, at the
// start of play, four update steps in every displayed battle frame and the layer's
// drawing after the fourth.
#pragma once

#include <cstdint>

// At battle start: the fade box's gradient edges need the Direct3D back end and a device
// that blends gouraud alpha; otherwise they are drawn as stepped strips.
void btlmenu_load_textures(void);
void btlmenu_free_textures(void);
// The start of play: the player may act from now on.
void btlmenu_set_mode(uint8_t mode);
void btlmenu_begin(void);
// One update step; the battle module runs four per displayed frame.
void btlmenu_frame(void);
// Submits and empties the menu layer's batches during a battle frame.
void btlmenu_draw_layer(void);
// Clears the player's pause, resuming the sound when it was set.
void btlmenu_pause_off(void);

// The battle's menu mode (4 while the player may act).
extern uint8_t btlmenu_mode;

// blue/nanntoka: enemy skill 23, drawn in the camera's own frame whatever the battle
// camera does. Light streaks burst toward the viewer from a far point where a star spins,
// three rocks fly across, a question mark drifts by; at the end the middle of the screen,
// grabbed into four render layers, is blown apart as 840 tiles. Every target is struck at
// frame 250. The stage and the actors are left partly undrawn from frame 23 to 225.
#pragma once

#include <cstdint>

struct render_object;

extern render_object *nanntoka_handle;
void load_fx_nanntoka(void);
int32_t start_fx_nanntoka(uint16_t targets, int32_t actor);

// What the tests read: the streak entries in use, the render layers held (-1 none).
int32_t nanntoka_streaks_in_use(void);
int32_t nanntoka_layer(int32_t i);

// weapon/s_nova (enemy attack 143): the battle stage spins and vanishes, the actors
// disappear and the camera flies out through a solar system in twenty scenes lasting 1718
// frames, to a nova flash that hits every target. This header is the module's frame (entry,
// begin, the wait for the stage to turn, the timeline, the camera script, the whitening);
// s_nova_scene.h holds the scene tasks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/psx.h"

struct render_object;

extern render_object *s_nova_handle;

// Module-wide state: the stop flag that keeps the endless background tasks alive (set in
// scene 2, cleared in scene 17), the end flag of the last frame, the actors' draw-flag
// bytes saved at begin, the whitening levels (20 and 0 when the program loads; each put
// back when its white ends).
extern int16_t s_nova_stop;
extern int16_t s_nova_end;
extern uint32_t s_nova_saved_flags[10];
extern int16_t s_nova_white_level;
extern int16_t s_nova_pulse_level;
extern psx_matrix s_nova_matrix;

// The stage's animated layers come through the toolkit's stage_layer hook; on a stage
// whose layers never turn apart the attack starts once the wait has lasted
// S_NOVA_WAIT_LIMIT frames.
constexpr int32_t S_NOVA_WAIT_LIMIT = 90;

// The camera script in the player's words, built from the two channels' steps.
const int16_t *s_nova_camera_script(size_t *words);

void load_fx_s_nova(void);
int32_t start_fx_s_nova(uint16_t targets, int32_t actor);

// How many pairs of the three layer angles lie more than 256 apart (each taken modulo 4096
// and folded to at most 2048).
int32_t s_nova_layers_apart(const int16_t angles[3]);

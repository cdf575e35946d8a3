// The battle scene as the module and the rules see it: the start sequences, the action
// playback, the scene frame and the teardown.
#pragma once

#include <cstdint>

// Raised by the start sequences when the scene is ready; the logic step clears it.
extern uint32_t scene_start_done;
extern uint32_t scene_frame_counter;
// The record of the played list being shown.
extern int32_t action_index;

// The first battle of the module's stay and each following battle of a chain.
void battle_start_sequence(void);
void battle_reentry_sequence(void);
// Plays the rules' action list; the rules call it through set_action_sequence_step.
int32_t action_sequence_step(void);
// One scene frame: the task pools and the rules' logic frame.
int32_t battle_frame(void);
// Frees what the scene made: models, 3-D data, camera file (at the module's exit).
void free_battle_scene(void);

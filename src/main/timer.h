// The 17 ms game timer, which advances the play clock and the countdown clock inside the
// game state on a timer thread, and the saved location: where play resumes (module,
// field map, position, facing and the field's random-number position).
#pragma once

#include <cstdint>

// 1 when the timer was created. Starting stops a running timer and sets the play time,
// its fraction and the tick counter to 0.
int start_game_timer(void);
// Starts the timer again keeping the play time: the resume of a loaded game.
int resume_game_timer(void);
// Set while a whole save slot is copied: the tick leaves the game state alone.
extern uint8_t save_copy_pause;
void stop_game_timer(void);
// The timer's callback (also called directly by tests).
void game_timer_tick(uint32_t id, uintptr_t user);
// Callbacks counted since the last start.
uint32_t game_timer_ticks(void);
// 1 while a timer runs.
int game_timer_running(void);

void store_saved_location(void);
void restore_saved_location(void);
void set_new_game_location(void);

// What a status shows on its actor: the tint and pulse chosen by the status bits, the
// animation speed, a spin or a turned back, a shrunken body, a swapped model; and the
// size ramps that shrink and grow it; the icons, countdowns and turn marker over it.
#pragma once

#include <cstdint>

constexpr int32_t STATUS_COLOUR_ROWS = 11;

struct status_colour_row {
    int32_t pulse_mode; // 0: pulse 0, 1: 2048, 2: 3072
    uint8_t r, g, b;
};
extern const status_colour_row status_colour_table[STATUS_COLOUR_ROWS];

// One word per party actor (0-3) for the battle menu's status rows.
extern uint32_t status_display_words[4];
// The actors' status copies (the rules' copy of the shown status) for the display words.
extern uint32_t status_copies[10];

// The row the status bits choose (0: none).
int32_t status_colour_row_of(uint32_t status_bits);
void update_actor_status(int32_t actor);
// The icon, countdown or turn marker over the actor, while it is drawn.
void draw_actor_status(int32_t actor);
// The effect-pool ramp: step added to the actor's scale for frames frames, then its action
// is done. -1 when the pool is full.
int16_t start_size_ramp(int32_t actor, int32_t step, int32_t frames);

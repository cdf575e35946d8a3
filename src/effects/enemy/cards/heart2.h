// special/heart2 (enemy attack 52): the card trick, then a glowing circle opens on the
// ground under the targets, its rings lit by a turning palette; a disc spins up in it and
// motes arc into its centre. Then every target at once: one whose result carries the first
// result flag is pulled in, shrinking to nothing, put back and its action marked done;
// every other target is hit.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module heart2_cards;
// The sizes the suit takes from the first target: the circle, the motes' spread, the disc,
// the smallest and largest mote.
extern int32_t heart2_circle, heart2_spread, heart2_disc, heart2_mote_min, heart2_mote_max;
extern psx_svector heart2_centre;
// Fifteen turns of the base colours across entries 1-15 (console 15-bit colours).
extern uint16_t heart2_palettes[15][16];
void load_fx_heart2(void);
int32_t start_fx_heart2(uint16_t mask, int32_t actor);
// One row of the table as the renderer's entries: blue, green, red, alpha.
void fx_heart2_palette(uint32_t out[16], int32_t row);
void fx_heart2_colour15(uint16_t colour, uint8_t *blue, uint8_t *green, uint8_t *red);
void fx_heart2_wait(int32_t slot);
void fx_heart2_circle_main(int32_t slot);
void fx_heart2_circle(int32_t slot);
void fx_heart2_mote(int32_t slot);
void fx_heart2_disc(int32_t slot);

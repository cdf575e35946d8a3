// SPECIAL/SPADE1 (enemy attack 46): the card trick, then the spade's own mark on the first
// target at frame 90 (mirrored when the attacker faces away) and its hit a frame later.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module spade1_cards;
void load_fx_spade1(void);
int32_t start_fx_spade1(uint16_t mask, int32_t actor);
// The task in the wait's place.
void fx_spade1_strike(int32_t slot);

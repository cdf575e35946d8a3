// SPECIAL/SPADE2 (enemy attack 51): the card trick, then sparkles all over the first target's
// joints for 30 frames and its hit.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module spade2_cards;
void load_fx_spade2(void);
int32_t start_fx_spade2(uint16_t mask, int32_t actor);

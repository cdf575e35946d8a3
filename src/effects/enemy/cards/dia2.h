// SPECIAL/DIA2 (enemy attack 54): the card trick, then a large blade spinning up in front
// of the first target and driven into it.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module dia2_cards;
void load_fx_dia2(void);
int32_t start_fx_dia2(uint16_t mask, int32_t actor);
void fx_dia2_blade(int32_t slot);

// SPECIAL/club1 (enemy attack 48): the card trick, then a model rising out of the ground
// under the first target, swelling, holding and sinking back as the target is hit.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module club1_cards;
void load_fx_club1(void);
int32_t start_fx_club1(uint16_t mask, int32_t actor);
void fx_club1_quake(int32_t slot);

// special/joker2 (enemy attack 55): the card trick, then a clock before the first target:
// a body with a face on either side and two hands sweeping half a turn with fading
// after-images; the target is hit and the clock spins and shrinks away.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module joker2_cards;
void load_fx_joker2(void);
int32_t start_fx_joker2(uint16_t mask, int32_t actor);
void fx_joker2_clock_body(int32_t slot);
void fx_joker2_clock_face(int32_t slot);
void fx_joker2_clock_hand(int32_t slot);

// special/joker2 (enemy attack 55): the card trick, then a clock before the first target:
// a body with a face on either side and two hands sweeping half a turn with fading
// after-images; the target is hit and the clock spins and shrinks away. It is the stop
// spell's clock in the module's own models.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

struct stop_clock_style;

extern card_module joker2_cards;
extern const stop_clock_style joker2_clock;
void load_fx_joker2(void);
int32_t start_fx_joker2(uint16_t mask, int32_t actor);

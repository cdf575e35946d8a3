// special/joker1 (enemy attack 50; also the extra-model dispatcher's case for it): the card
// trick, then the battle's extra model placed at the first target, turned its way; it
// leaves again and the target is hit.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module joker1_cards;
void load_fx_joker1(void);
int32_t start_fx_joker1(uint16_t mask, int32_t actor);
void fx_joker1_summon_setup(int32_t slot);
void fx_joker1_summon(int32_t slot);

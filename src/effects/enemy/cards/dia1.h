// SPECIAL/DIA1 (enemy attack 49): the card trick, then a shower of coins bursting from
// above the first target that fall, bounce and fade, with sparkles at the burst point and
// glows drifting through the space around the target, which is hit as the coins settle.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

extern card_module dia1_cards;
// The points the sparkles and glows draw at: x, y, z and size, written in turn.
constexpr int32_t DIA1_RING = 200;
extern int16_t dia1_ring[DIA1_RING][4];
extern int32_t dia1_ring_at;
void load_fx_dia1(void);
int32_t start_fx_dia1(uint16_t mask, int32_t actor);
void fx_dia1_shower(int32_t slot);
void fx_dia1_coin(int32_t slot);
void fx_dia1_glow(int32_t slot);
void fx_dia1_sparkle(int32_t slot);

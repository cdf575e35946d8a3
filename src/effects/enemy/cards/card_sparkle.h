// The sparkles of SPECIAL/SPADE2 and special/heart1: for 30 frames two short-lived cells of
// the common effect texture a frame at the first target's joints, stepping one to four
// joints at a time through its skeleton; the hit in the last frame. The two differ in the
// sound, the cells' row and their palette.
#pragma once

#include <cstdint>

#include "effects/enemy/cards/card_sequence.h"

struct card_sparkle_kind {
    int32_t sound;
    uint8_t cell_v;
    int16_t palette;
};

// Starts the sparkler on the target and plays the module's sound at the targets.
void card_sparkle_start(card_module *m, const card_sparkle_kind *kind, int16_t target);
void fx_card_sparkler(int32_t slot);
void fx_card_spark(int32_t slot);

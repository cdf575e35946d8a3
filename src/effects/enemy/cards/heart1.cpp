/*
 * Hands the first target to the shared sparkle effect once the card trick reaches its suit, with
 * this card's own sparkle settings and module record.
 */
#include "effects/enemy/cards/heart1.h"

#include "effects/enemy/cards/card_sparkle.h"

namespace {

const card_sparkle_kind heart1_sparkle = {6, 0, 0x7807};

void heart1_suit(int16_t first, int16_t) {
    card_sparkle_start(&heart1_cards, &heart1_sparkle, first);
}

} // namespace

card_module heart1_cards = {"special/heart1", 1, 0, nullptr, heart1_suit, nullptr, 0, 0, 0, {}};

void load_fx_heart1(void) {
    card_load(&heart1_cards);
}

int32_t start_fx_heart1(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &heart1_cards);
}

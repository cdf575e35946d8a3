/*
 * Hands the first target to the shared sparkle effect when the card trick reaches its suit,
 * passing this card's own sparkle settings and module record.
 */
#include "effects/enemy/cards/spade2.h"

#include "effects/enemy/cards/card_sparkle.h"

namespace {

const card_sparkle_kind spade2_sparkle = {8, 64, 0x7947};

void spade2_suit(int16_t first, int16_t) {
    card_sparkle_start(&spade2_cards, &spade2_sparkle, first);
}

} // namespace

card_module spade2_cards = {"SPECIAL/SPADE2", 0, 1, nullptr, spade2_suit, nullptr, 0, 0, 0, {}};

void load_fx_spade2(void) {
    card_load(&spade2_cards);
}

int32_t start_fx_spade2(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &spade2_cards);
}

#include "effects/enemy/cards/joker2.h"

#include "battle/fx/fx_sound.h"
#include "effects/magic/stop.h"

namespace {

constexpr int32_t CLOCK_SOUND = 87;

void joker2_suit(int16_t first, int16_t) {
    stop_start_clock(first, &joker2_clock);
    play_effect_sound(' ', pan_of_targets(uint16_t(joker2_cards.mask)), CLOCK_SOUND);
}

} // namespace

card_module joker2_cards = {"special/joker2", 1, 0, nullptr, joker2_suit, nullptr, 0, 0, 0, {}};
// The body, the faces, the hands and their after-images, drawn as they are.
const stop_clock_style joker2_clock = {&joker2_cards.handle, {4, 5, 2, 3}, {0, 0, 0, 0}, 0};

void load_fx_joker2(void) {
    card_load(&joker2_cards);
}

int32_t start_fx_joker2(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &joker2_cards);
}

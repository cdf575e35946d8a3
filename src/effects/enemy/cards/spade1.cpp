/*
 * Marks and hits the first target from a single task that runs alongside the card trick and counts
 * its frames from the start. That task sits in the module record's wait entry and does the suit's
 * work itself, so the suit callback is empty.
 */
#include "effects/enemy/cards/spade1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/own/hitmark.h"
#include "effects/frame/fx_frame.h"
#include "graphics/psxgraph.h"

namespace {

constexpr int32_t STRIKE_SOUND = 227;
constexpr uint16_t SPADE_MARK = 21;
constexpr int32_t HIT_FRAME = CARD_SUIT_FRAME + 1, LAST_FRAME = 96;

void spade1_suit(int16_t, int16_t) {}

} // namespace

card_module spade1_cards = {
    "SPECIAL/SPADE1", 0, 1, fx_spade1_strike, spade1_suit, nullptr, 0, 0, 0, {}};

void fx_spade1_strike(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    const card_point &d = slot_data<card_point>(s);
    if (s.word1 == CARD_SUIT_FRAME) {
        // The mask wraps the facing into one turn, so -1024 becomes 3072 and is not mirrored. The
        // half turn from 1024 to 3071 counts as away.
        const int32_t facing = m->origin.pad & 4095;
        const bool away = facing >= 1024 && facing <= 3071;
        show_hit_mark(m->first, away ? SPADE_MARK | HIT_MARK_MIRRORED : SPADE_MARK);
        play_effect_sound(' ', pan_of_point(&d.point), STRIKE_SOUND);
    }
    if (s.word1 == HIT_FRAME) queue_hit_event(int16_t(m->first));
    if (s.word1 >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void load_fx_spade1(void) {
    card_load(&spade1_cards);
}

int32_t start_fx_spade1(uint16_t mask, int32_t actor) {
    const int32_t slot = card_start(mask, actor, &spade1_cards);
    // Its packets go to the console layer's work buffer this frame.
    effect_cursor_cell = psx_get_prim_buffer();
    return slot;
}

/*
 * Draws one model whose scale follows a single extent that grows, rests and shrinks. The common
 * card trick calls club1_suit through the module record, and that adds the one task and plays the
 * sound. The task draws before it looks at the pause, so a paused model stays visible.
 */
#include "effects/enemy/cards/club1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"

namespace {

constexpr int32_t QUAKE_SOUND = 71;
constexpr int32_t ROW_QUAKE = 2;
constexpr int32_t GROWS = 8, HIT_FRAME = 14, LAST_FRAME = 22;

struct club1_quake {
    psx_svector position; // 2-5 (y 0)
    int16_t extent;       // 6
    int16_t step;         // 7
    int16_t target;       // 8
};

void club1_start_quake(int16_t target) {
    club1_quake *d = card_add_as<club1_quake>(fx_club1_quake, &club1_cards);
    if (!d) return;
    d->position = card_joint(target, 0);
    d->position.y = 0;
    d->position.pad = 0;
    d->extent = 0;
    // A size of 376 gives 600 / 8 = 75 a frame; eight steps reach an extent of 600, which the task
    // turns into a scale of 4096.
    d->step = int16_t(card_at_most(fx_world.actor_size(target) + 224, 1900) / 8);
    d->target = target;
}

void club1_suit(int16_t first, int16_t) {
    club1_start_quake(first);
    play_effect_sound(' ', pan_of_targets(uint16_t(club1_cards.mask)), QUAKE_SOUND);
}

} // namespace

card_module club1_cards = {"SPECIAL/club1", 1, 0, nullptr, club1_suit, nullptr, 0, 0, 0, {}};

void fx_club1_quake(int32_t) {
    task_slot &s = fx_running_slot();
    club1_quake &d = slot_data<club1_quake>(s);
    psx_matrix r = {};
    const psx_svector none = {};
    psx_rot_matrix(&none, &r);
    card_place(&r, d.extent * 4096 / 600, &d.position);
    card_draw_row(&club1_cards, ROW_QUAKE, 128);
    if (s.word1 >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    if (s.word1 == HIT_FRAME) queue_hit_event(d.target);
    // Eight steps up in frames 0 to 7 and eight down in 14 to 21 cancel out, so the extent is 0
    // again at frame 22, the last one drawn.
    if (s.word1 < GROWS) d.extent = int16_t(d.extent + d.step);
    if (s.word1 >= HIT_FRAME) d.extent = int16_t(d.extent - d.step);
    s.word1++;
}

void load_fx_club1(void) {
    card_load(&club1_cards);
}

int32_t start_fx_club1(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &club1_cards);
}

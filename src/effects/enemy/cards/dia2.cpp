/*
 * Runs a one-blade strike after the card trick: the suit callback adds a blade task and plays its
 * sound, and the task draws, turns, advances and finally ends itself. The blade carries its own
 * motion in its slot, while the module record supplies the mask and graphics. Drawing comes before
 * the pause test, so a paused blade stays on screen without moving.
 */
#include "effects/enemy/cards/dia2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"

namespace {

constexpr int32_t BLADE_SOUND = 84;
constexpr int32_t ROW_BLADE = 2, ROW_FADING = 3;
constexpr int32_t SPINS = 8, FADES = 12, HIT_FRAME = 20, LAST_FRAME = 28;

struct dia2_blade {
    psx_svector position; // 2-5
    int16_t angle;        // 6: about z
    int16_t facing;       // 7
    int16_t distance;     // 8
    int16_t step;         // 9
    int16_t scale;        // 10
    int16_t growth;       // 11
    int16_t target;       // 12
};

void dia2_start_blade(int16_t target) {
    dia2_blade *d = card_add_as<dia2_blade>(fx_dia2_blade, &dia2_cards);
    if (!d) return;
    const int32_t distance = card_at_most(fx_world.actor_size(target) + 224, 1900);
    const int32_t m = card_at_most(distance, 1266);
    d->position = card_joint(target, 0);
    d->angle = 0;
    d->facing = skill_facing(target);
    d->distance = int16_t(distance);
    d->step = int16_t(distance / 16);
    d->scale = 0;
    // Growth is an eighth of the full scale, added over eight frames. An actor size of 1000 gives
    // distance 1224, step 76 and growth 2506, so the scale ends at 20048.
    d->growth = int16_t(m * 4096 / 250 / 8);
    d->target = target;
}

void dia2_suit(int16_t first, int16_t) {
    dia2_start_blade(first);
    play_effect_sound(' ', pan_of_targets(uint16_t(dia2_cards.mask)), BLADE_SOUND);
}

} // namespace

card_module dia2_cards = {"SPECIAL/DIA2", 1, 0, nullptr, dia2_suit, nullptr, 0, 0, 0, {}};

void fx_dia2_blade(int32_t) {
    task_slot &s = fx_running_slot();
    dia2_blade &d = slot_data<dia2_blade>(s);
    const int32_t f = s.word1;
    card_place_facing(&d.position, d.facing, d.angle, d.distance, d.scale);
    if (f < FADES)
        card_draw_row(&dia2_cards, ROW_BLADE, 128);
    else
        card_draw_row(&dia2_cards, ROW_FADING, int16_t(224 - 8 * f));
    // The fading row's brightness runs from 128 at frame 12 to 0 here, so the blade vanishes
    // exactly as its task ends.
    if (f >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    if (fx_paused()) return;
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (f < SPINS) {
        d.angle = int16_t(d.angle + 512);
        d.scale = int16_t(d.scale + d.growth);
    }
    // Sixteen steps, frames 12 to 27, close the gap; the hit at frame 20 falls halfway along.
    if (f >= FADES) d.distance = int16_t(d.distance - d.step);
    s.word1++;
}

void load_fx_dia2(void) {
    card_load(&dia2_cards);
}

int32_t start_fx_dia2(uint16_t mask, int32_t actor) {
    return card_start(mask, actor, &dia2_cards);
}

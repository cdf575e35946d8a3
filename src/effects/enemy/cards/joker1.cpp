/*
 * Brings a summoned creature in at the first target on a fixed timetable once the card trick
 * reaches its suit. The suit adds a setup task, which takes the target's point and facing, then
 * passes them to a second task that runs the entrance, sound, exit and hit. The module record
 * supplies the target to both.
 */
#include "effects/enemy/cards/joker1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/skill_kit.h"
#include "effects/summon/summon_kit.h"

namespace {

constexpr int32_t SUMMON_SOUND = 420;
constexpr int32_t ENTER_FRAME = 1, SOUND_FRAME = 17, LEAVE_FRAME = 32, HIT_FRAME = 36,
                  LAST_FRAME = 50;

struct joker1_summon {
    psx_svector point; // 2-5
    int16_t facing;    // 6
};

void joker1_suit(int16_t, int16_t) {
    card_add(fx_joker1_summon_setup, &joker1_cards);
}

} // namespace

card_module joker1_cards = {"special/joker1", 1, 0, nullptr, joker1_suit, nullptr, 0, 0, 0, {}};

void fx_joker1_summon_setup(int32_t) {
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    fx_end(s);
    if (joker1_summon *d = card_add_as<joker1_summon>(fx_joker1_summon, m)) {
        d->point = card_joint(m->first, 10);
        d->facing = skill_facing(m->first);
    }
}

// The counter stands still while the timeline is held, and the held test comes first, so each cue
// fires once. The hit at frame 36 comes four frames after the creature is told to leave.
void fx_joker1_summon(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    card_module *m = static_cast<card_module *>(s.pointer[1]);
    const joker1_summon &d = slot_data<joker1_summon>(s);
    switch (s.word1) {
    case ENTER_FRAME:
        summon_creature_enters(d.point.x, d.point.y, d.point.z, d.facing);
        break;
    case SOUND_FRAME:
        play_effect_sound(' ', pan_of_point(&d.point), SUMMON_SOUND);
        break;
    case LEAVE_FRAME:
        summon_creature_leaves();
        break;
    case HIT_FRAME:
        queue_hit_event(int16_t(m->first));
        break;
    default:
        break;
    }
    if (s.word1 >= LAST_FRAME) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void load_fx_joker1(void) {
    card_load(&joker1_cards);
}

int32_t start_fx_joker1(uint16_t mask, int32_t actor) {
    // The result of card_start is dropped, so callers get 0 here.
    card_start(mask, actor, &joker1_cards);
    return 0;
}

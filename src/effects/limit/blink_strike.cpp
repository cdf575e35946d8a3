/*
 * Runs a timeline in which one actor jumps beside target after target and hits each a few frames
 * later. blink_begin adds the task with the actor in its slot; the task function then hands its
 * design to blink_main, which starts strikes by the frame count in word1 and calls the design's
 * hit when the countdown ends. The design's state carries the strike number between runs and is
 * not reset here, so it must stand at 0 beforehand.
 */
#include "effects/limit/blink_strike.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_played.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_trail.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "host/host_rand.h"

namespace {

constexpr int32_t TABLE = 16;
constexpr int16_t START[TABLE] = {20, 24, 31,  39,  47,  57,  64,  80,
                                  88, 96, 113, 120, 136, 144, 152, 169};
// Each hit falls between its own start and the next one. The trail length reads START[k + 1], so
// at most 15 strikes can be used.
constexpr int16_t HIT[TABLE - 1] = {22, 27,  36,  43,  54,  60,  71, 85,
                                    93, 105, 116, 127, 141, 149, 161};

constexpr int32_t STAND_OFF = 1500, TRAIL_JOINT = 6, TRAIL_OFFSET = 200, TRAIL_FADE = 4;
constexpr uint32_t TRAIL_COLOUR = 0x208020;

struct main_data {
    int16_t actor;
};

void strike_start(blink_state &st, int32_t k, int32_t actor) {
    const uint8_t entry = played_damage_entry(k);
    const fx_actor *t = fx_actor_of(entry);
    // Set before the target check, so a strike without a target still counts down and lets the
    // next one come.
    st.countdown = int16_t(HIT[k] - START[k]);
    st.target = -1;
    if (!t) return;
    st.target = entry;
    const int32_t a = host_rand() % 4096;
    const int16_t d = int16_t(fx_world.actor_size(entry) + STAND_OFF);
    // Sines are scaled by 4096: with a at 1024 the actor stands d along +x from the target.
    st.point = {int16_t(t->x + (psx_rsin(a) * d >> 12)), 0, int16_t(t->z + (psx_rcos(a) * d >> 12)),
                0};
    if (fx_actor *me = fx_actor_of(actor)) {
        me->x = st.point.x, me->y = 0, me->z = st.point.z;
        me->rot_x = 0, me->facing = int16_t(a), me->rot_z = 0;
    }
    start_trail_effect(actor, fx_world.actor_joint(actor, TRAIL_JOINT), TRAIL_OFFSET, TRAIL_COLOUR,
                       TRAIL_FADE, int16_t(START[k + 1] - START[k]));
}

} // namespace

void blink_main(const blink_design &design) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    blink_state &st = *design.state;
    const int32_t k = st.strike;
    if (k >= 0 && k < design.strikes && s.word1 == START[k]) strike_start(st, k, d.actor);
    if (st.countdown > 0 && --st.countdown == 0) {
        if (st.target >= 0) design.hit(st.target, k);
        st.strike++;
    }
    if (++s.word1 >= design.length) {
        start_stage_dim(0, 10);
        fx_end(s);
    }
}

int16_t blink_begin(void (*main)(int32_t), int32_t actor) {
    task_slot *s = fx_add_task(main);
    if (!s) return -1;
    slot_data<main_data>(*s).actor = int16_t(actor);
    return 0;
}

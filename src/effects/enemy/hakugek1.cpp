// HAKUGEK2's pieces with this module's set; its models are drawn without back-face culling
// and its rings and blasts with a black far colour. The two eruptions lie on a fixed line
// through the target, wherever the attacker stands.
#include "effects/enemy/hakugek1.h"

#include "battle/fx/event_ring.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/hakugek2.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"

render_object *hakugek1_set;

namespace {

constexpr int32_t IMPACT_SOUND = 250;
constexpr int16_t MAIN_LIFE = 45, IMPACT_FRAME = 20, HIT_FRAME = 35;
constexpr int32_t BURST_JOINTS[2] = {11, 12};
constexpr int32_t IMPACT_DISTANCE = 800;

hakugek_kit hakugek1_kit;
void *hakugek1_cursor;

void fx_hakugek1_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const hakugek_timeline &d = slot_data<hakugek_timeline>(s);
    const int16_t f = s.word1;
    if (f == 0)
        for (int32_t joint : BURST_JOINTS)
            hakugek_burst(&hakugek1_kit, skill_joint(d.actor, joint), hakugek_facing(d));
    if (f == IMPACT_FRAME) {
        for (int32_t i = 0; i < 2; i++) {
            const int32_t a = 2048 * i + 512;
            const psx_svector p = {int16_t(d.point.x + (psx_rcos(a) * IMPACT_DISTANCE >> 12)), 0,
                                   int16_t(d.point.z + (psx_rsin(a) * IMPACT_DISTANCE >> 12)), 0};
            hakugek_impact(&hakugek1_kit, p);
        }
        fx_actor_sound(IMPACT_SOUND, d.target, 0);
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_hakugek1_launch(int16_t target, int16_t actor) {
    hakugek_launch(fx_hakugek1_main, target, actor);
}

void begin_fx_hakugek1(uint16_t targets, int32_t actor) {
    load_fx_hakugek1();
    hakugek1_kit.set = &hakugek1_set;
    hakugek1_kit.cursor = &hakugek1_cursor;
    hakugek1_kit.far_black = 1;
    hakugek_kit_reset(&hakugek1_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_hakugek1_launch);
}

} // namespace

void load_fx_hakugek1(void) {
    fx_load_module(&hakugek1_set, "SPECIAL/HAKUGEK1");
}

int32_t start_fx_hakugek1(uint16_t targets, int32_t actor) {
    begin_fx_hakugek1(targets, actor);
    return 0;
}

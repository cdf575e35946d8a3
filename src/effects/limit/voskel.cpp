/*
 * Runs one timeline task per target, which strikes it with two bolts. The hit point is read once,
 * when the timeline is added, and copied into each bolt, so a bolt is a task of its own and needs
 * nothing from the timeline afterwards. The bolts come on runs 22 and 55, the second also queues
 * the hit, and run 69 is the last.
 */
#include "effects/limit/voskel.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"

render_object *voskel_handle;

namespace {

constexpr int32_t ROW_BOLT = 0;
constexpr int32_t FIRST_BOLT = 22, THUNDER_AT = 30, SECOND_BOLT = 55, RUNS = 70;
constexpr int32_t BOLT_SOUND = 341, THUNDER_SOUND = 48;

void *voskel_cursor;
effect_sprite_draw voskel_bolt_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct bolt_data {
    psx_svector point;
};
struct target_data {
    psx_svector point; // the target's hit joint
    int16_t target;
    int16_t actor;
};

void fx_voskel_bolt(int32_t) {
    task_slot &s = fx_running_slot();
    const bolt_data &d = slot_data<bolt_data>(s);
    effect_matrix_at(&d.point, 12288, 0);
    fx_sprite_advance(s, limit_draw_sprite(&voskel_bolt_sprite, voskel_handle, ROW_BOLT, s.word1,
                                           &voskel_cursor));
}

// With no free slot the bolt is missing but its sound still plays.
void bolt(const target_data &d) {
    if (bolt_data *b = fx_add<bolt_data>(fx_voskel_bolt)) *b = {d.point};
    fx_actor_sound(BOLT_SOUND, d.actor, 0);
}

void fx_voskel_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    const int32_t f = s.word1;
    if (f == FIRST_BOLT) bolt(d);
    if (f == THUNDER_AT) fx_actor_sound(THUNDER_SOUND, d.actor, 0);
    if (f == SECOND_BOLT) {
        bolt(d);
        // Queued apart from the sprite, so the hit lands even if the bolt got no slot.
        queue_hit_event(d.target);
    }
    if (++s.word1 >= RUNS) fx_end(s);
}

void voskel_start_target(int16_t target, int16_t actor) {
    target_data *d = fx_add<target_data>(fx_voskel_target);
    // Without a timeline nothing would queue the hit later, so the target is struck at once.
    if (!d) {
        limit_strike_now(target);
        return;
    }
    limit_hit_point(target, &d->point);
    d->target = target;
    d->actor = actor;
}

} // namespace

void load_fx_voskel(void) {
    fx_load_module(&voskel_handle, "LIMIT2/VOSKEL");
}

void begin_fx_voskel(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, voskel_start_target);
}

int32_t start_fx_voskel(uint16_t targets, int32_t actor) {
    load_fx_voskel();
    begin_fx_voskel(targets, actor);
    return 0;
}

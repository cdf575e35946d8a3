// One smoke task a target carries the hit; its puffs each play the smoke table once. A
// smoke task that cannot be added strikes its target at once, so that no damage is lost.
#include "effects/enemy/kemu1.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/own/hitmark.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "graphics/render.h"

// Sends one moving smoke task from the attacker to each target, with the hit carried by that
// task's own counter. start_fx_kemu1 staggers the launches; each launch fixes a constant velocity,
// and fx_kemu1_smoke then moves, drops a puff and finally strikes. The puffs are independent tasks
// that stay where they were dropped, so losing one to a full pool costs a picture and not the hit.
render_object *kemu1_handle;

namespace {

constexpr int32_t SMOKE_SOUND = 49;
constexpr int32_t MOUTH_JOINT = 8;
constexpr int16_t SMOKE_FRAMES = 16, PUFF_SCALE = 8192;
constexpr uint16_t HIT_MARK_KIND = 50;

void *kemu1_cursor;
effect_sprite_draw puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct smoke_data {
    psx_svector position; // words 2-5
    psx_svector velocity; // words 6-9
    int16_t pad;          // word 10
    int16_t target;       // word 11
};
struct puff_data {
    psx_svector position; // words 2-5
    int16_t pad[4];       // words 6-9
    int16_t scale;        // word 10
};

void fx_kemu1_puff(int32_t) {
    task_slot &s = fx_running_slot();
    const puff_data &d = slot_data<puff_data>(s);
    skill_sprite_at(&puff_sprite, kemu1_handle, 0, &d.position, d.scale, 0, s.word1, &kemu1_cursor);
    fx_sprite_advance(s, puff_sprite.table);
}

void fx_kemu1_smoke(int32_t) {
    // A held timeline returns before anything changes, so movement, puffs and the countdown to the
    // hit stop together.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    smoke_data &d = slot_data<smoke_data>(s);
    d.position.x = int16_t(d.position.x + d.velocity.x);
    d.position.y = int16_t(d.position.y + d.velocity.y);
    d.position.z = int16_t(d.position.z + d.velocity.z);
    if (puff_data *p = fx_add<puff_data>(fx_kemu1_puff)) {
        p->position = d.position;
        p->scale = PUFF_SCALE;
    }
    // The counter is raised first, so the sixteenth run makes it 16 and falls through to the
    // strike.
    if (++s.word1 < SMOKE_FRAMES) return;
    show_hit_mark(d.target, HIT_MARK_KIND);
    queue_hit_event(d.target);
    fx_end(s);
}

void fx_kemu1_launch(int16_t target, int16_t actor) {
    smoke_data *d = fx_add<smoke_data>(fx_kemu1_smoke);
    if (!d) {
        limit_strike_now(target);
        return;
    }
    const psx_svector start = skill_joint(actor, MOUTH_JOINT), hit = skill_joint(target);
    d->position = start;
    // Division drops the remainder: a gap of 1000 gives 62 a frame and 992 in all, so the ball can
    // stop up to 15 units short on each axis.
    d->velocity = {int16_t((hit.x - start.x) / SMOKE_FRAMES),
                   int16_t((hit.y - start.y) / SMOKE_FRAMES),
                   int16_t((hit.z - start.z) / SMOKE_FRAMES), 0};
    d->target = target;
}

} // namespace

void load_fx_kemu1(void) {
    fx_load_module(&kemu1_handle, "SPECIAL/KEMU1");
}

int32_t start_fx_kemu1(uint16_t targets, int32_t actor) {
    load_fx_kemu1();
    // With no targets it leaves before the sound, though the module has been loaded by then.
    if (!fx_has_targets(targets)) return 0;
    limit_for_each_target(targets, int16_t(actor), 4, fx_kemu1_launch);
    limit_sound_at_actor(SMOKE_SOUND, actor);
    return 0;
}

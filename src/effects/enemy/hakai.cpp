// One timeline a target fills the screen, scatters the sparks and carries the hit; a
// timeline that cannot be added strikes its target at once. A target without joints
// sparks at its joint 0 (no division by a joint count of 0).
#include "effects/enemy/hakai.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/magic/skill_kit.h"
#include "host/host_rand.h"

render_object *hakai_handle;

namespace {

constexpr int32_t CRACKLE_SOUND = 390;
constexpr int16_t SPARK_FRAMES = 22, HIT_FRAME = 29;

void *hakai_cursor;
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct main_data {
    int16_t pad[12]; // words 2-13
    int16_t target;  // word 14
    int16_t actor;   // word 15
};
struct spark_data {
    psx_svector position; // words 2-5
    int16_t pad[5];       // words 6-10
    int16_t row;          // word 11
    int16_t scale;        // word 12
};

void fx_hakai_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const spark_data &d = slot_data<spark_data>(s);
    skill_sprite_at(&spark_sprite, hakai_handle, d.row, &d.position, d.scale, 0, s.word1,
                    &hakai_cursor);
    fx_sprite_advance(s, spark_sprite.table);
}

void fx_hakai_main(int32_t) {
    task_slot &s = fx_running_slot();
    const main_data &d = slot_data<main_data>(s);
    // Drawn before the pause test: each running target adds its own quad.
    if (s.word1 % 2 == 0)
        fill_screen_colour(0, 0, 32);
    else
        fill_screen_colour(0, 0, 64);
    if (fx_timeline_held()) return;
    if (s.word1 < SPARK_FRAMES) {
        const fx_actor *a = fx_actor_of(d.target);
        psx_svector at{};
        actor_joint_position(d.target, fx_rand_mod(a ? a->joint_count : 0), &at);
        const int32_t x = host_rand() % 400 - 200;
        const int32_t y = host_rand() % 400 - 200;
        const int32_t z = host_rand() % 400 - 200;
        const int32_t scale = (host_rand() & 4095) + 6144;
        const int32_t row = host_rand() % 2;
        if (spark_data *p = fx_add<spark_data>(fx_hakai_spark)) {
            p->position = {int16_t(at.x + x), int16_t(at.y + y), int16_t(at.z + z), 0};
            p->row = int16_t(row);
            p->scale = int16_t(scale);
        }
    }
    if (s.word1 == HIT_FRAME) {
        queue_hit_event(d.target);
        fx_end(s);
    }
    s.word1++;
}

void fx_hakai_target(int16_t target, int16_t actor) {
    main_data *d = fx_add<main_data>(fx_hakai_main);
    if (!d) {
        limit_strike_now(target);
        return;
    }
    d->target = target;
    d->actor = actor;
}

void begin_fx_hakai(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 4, fx_hakai_target);
    fx_actor_sound(CRACKLE_SOUND, actor, 0);
}

} // namespace

void load_fx_hakai(void) {
    fx_load_module(&hakai_handle, "SPECIAL/HAKAI");
}

int32_t start_fx_hakai(uint16_t targets, int32_t actor) {
    load_fx_hakai();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_hakai(targets, actor);
    return 0;
}

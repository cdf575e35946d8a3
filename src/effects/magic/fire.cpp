// Each target is struck at once and burns with three flames, two frames apart, at random
// joints of its body; a flame plays the fire's sprite table once, 14 frames.
#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/magic.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *fire_set;

namespace {

constexpr int32_t FIRE_SOUND = 9;
constexpr int16_t TARGET_FRAMES = 5;
constexpr int16_t FLAME_FRAMES = 14;
constexpr int32_t FLAME_SCALE = 4096;

struct fire_target_data {
    int16_t target;
    int16_t joint;
    int16_t push;
};

struct fire_flame_data {
    psx_svector point;
    int16_t push;
};

// Shared by every flame of every start: each flame fills it before it draws.
effect_sprite_draw flame_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
// The table's two texture pages: cells on either page draw with their own texture.
prim_batch *flame_pages[2];
void *fire_cursor;

void fx_fire_flame(int32_t) {
    task_slot &s = fx_running_slot();
    fire_flame_data &d = slot_data<fire_flame_data>(s);
    flame_sprite.table = static_cast<spt_record *>(render_object_get_sprite(0, fire_set));
    flame_sprite.page_batch = render_object_get_batch(0, fire_set);
    flame_pages[0] = flame_sprite.page_batch;
    flame_pages[1] = render_object_get_batch(1, fire_set);
    flame_sprite.page_batches = flame_pages;
    effect_matrix_at(&d.point, FLAME_SCALE, d.push);
    flame_sprite.frame = uint16_t(s.word1);
    flame_sprite.r = flame_sprite.g = flame_sprite.b = 128;
    fire_cursor = draw_effect_sprite(&flame_sprite, nullptr, 12, fire_cursor);
    fx_draw_advance(s, FLAME_FRAMES);
}

int32_t joint_count(int32_t actor) {
    const fx_actor *a = fx_actor_of(actor);
    return a ? a->joint_count : 0;
}

void fx_fire_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    fire_target_data &d = slot_data<fire_target_data>(s);
    if (s.word1 == 0) queue_hit_event(d.target);
    if (!(s.word1 & 1)) {
        const int32_t step = 1 + (host_rand() & 15);
        d.joint = int16_t(fx_safe_mod(d.joint + step, joint_count(d.target)));
        if (fire_flame_data *f = fx_add<fire_flame_data>(fx_fire_flame)) {
            actor_joint_position(d.target, d.joint, &f->point);
            f->push = d.push;
        }
    }
    s.word1++;
    if (s.word1 >= TARGET_FRAMES) fx_end(s);
}

void fx_fire_on_target(int16_t target, int16_t) {
    if (fire_target_data *d = fx_add<fire_target_data>(fx_fire_target)) {
        d->target = target;
        d->joint = 0;
        d->push = int16_t(-fx_world.actor_size(target));
    }
}

} // namespace

void load_fx_fire(void) {
    fx_load_module(&fire_set, "MAGIC/FIRE");
}

int32_t start_fx_fire(uint16_t targets, int32_t actor) {
    load_fx_fire();
    if (!fx_has_targets(targets)) return 0;
    for_each_target_timed(targets, int16_t(actor), 0, fx_fire_on_target);
    fx_opening_sound(targets, FIRE_SOUND);
    return 0;
}

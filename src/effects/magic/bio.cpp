// Every target at once: bubbles from the ground about it every four frames, puffs about
// its hit joint every two, its hit at frame 15.
#include "effects/magic/bio.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/bio_kit.h"
#include "host/host_rand.h"

render_object *bio_set;

namespace {

constexpr int32_t BIO_SOUND = 63;
constexpr int32_t ROW_BUBBLE = 0, ROW_PUFF = 1;
constexpr int32_t BUBBLE_FADE = 10;
constexpr int16_t HIT_FRAME = 15;

struct bio_target_data {
    int16_t target, word3;
    psx_svector point; // the hit joint
};

effect_sprite_draw bubble_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
void *bio_cursor;

// Passes the addresses of the set and the cursor, not their values; bubbles and puffs share the
// one cursor.
void fx_bio_bubble(int32_t) {
    bio_bubble_run({&bio_set, ROW_BUBBLE, &bubble_sprite, &bio_cursor}, BUBBLE_FADE);
}

void fx_bio_puff(int32_t) {
    bio_puff_run({&bio_set, ROW_PUFF, &puff_sprite, &bio_cursor});
}

// One target's timeline: bubbles at frames 0, 4, 8 and 12 and puffs on even frames 0 to 14, so at
// most four bubbles and eight puffs are added before the hit.
void fx_bio_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const bio_target_data &d = slot_data<bio_target_data>(s);
    const int32_t t = s.word1;
    if (t % 4 == 0 && t <= 12) {
        // For a non-negative draw the offset runs from -500 to 499. Draws are taken in separate
        // statements, which fixes their order: x, z, scale, then the last argument.
        const int32_t x = d.point.x + host_rand() % 1000 - 500;
        const int32_t z = d.point.z + host_rand() % 1000 - 500;
        const int32_t scale = host_rand() % 1280 + 4096;
        // Height 0 puts the bubble on the ground whatever the joint's height; the puffs below
        // spread around the joint in y as well.
        bio_add_piece(fx_bio_bubble, x, 0, z, scale, host_rand() % 90 + 60);
    }
    if (t % 2 == 0 && t <= 14) {
        const int32_t x = d.point.x + host_rand() % 800 - 400;
        const int32_t y = d.point.y + host_rand() % 800 - 400;
        const int32_t z = d.point.z + host_rand() % 800 - 400;
        bio_add_piece(fx_bio_puff, x, y, z, host_rand() % 2304 + 1792, 0);
    }
    if (t == HIT_FRAME) {
        // The target is read before fx_end because d refers to this slot's own data.
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_bio_on_target(int16_t target, int16_t) {
    if (bio_target_data *d = fx_add<bio_target_data>(fx_bio_main)) {
        d->target = target;
        // The joint is sampled once, at the start, so later pieces gather around that spot even if
        // the target moves.
        actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
    }
}

} // namespace

void load_fx_bio(void) {
    fx_load_module(&bio_set, "MAGIC/BIO");
}

int32_t start_fx_bio(uint16_t targets, int32_t actor) {
    load_fx_bio();
    // The module is loaded even when there is no target; just the tasks and the sound are skipped.
    if (!fx_has_targets(targets)) return 0;
    for_each_target_timed(targets, int16_t(actor), 0, fx_bio_on_target);
    fx_opening_sound(targets, BIO_SOUND);
    return 0;
}

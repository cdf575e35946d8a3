// Each target in turn, four frames apart, with its own sound: four fume sheets two frames
// apart, a puff every two frames, five bubbles from the ground, its hit at frame 20.
#include "effects/magic/bio2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/magic/bio_kit.h"
#include "host/host_rand.h"

render_object *bio2_set;

namespace {

constexpr int32_t TARGET_SOUND = 90;
constexpr int32_t CENTRE_PAN = 64;
constexpr int32_t ROW_PUFF = 0, ROW_BUBBLE = 1;
constexpr int32_t BUBBLE_FADE = 10;
constexpr int16_t TARGET_INTERVAL = 4;
constexpr int16_t HIT_FRAME = 20;
constexpr int16_t SPAWN_FRAMES = 20;

// word3 is filler that puts the point in the same slot words, 4-6, as in bio_piece_data.
struct bio2_target_data {
    int16_t target, word3;
    psx_svector point;
};

effect_sprite_draw bubble_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw puff_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
bio_sheet_set bio2_sheets;
void *bio2_cursor;

void fx_bio2_bubble(int32_t) {
    bio_bubble_run({&bio2_set, ROW_BUBBLE, &bubble_sprite, &bio2_cursor}, BUBBLE_FADE);
}

void fx_bio2_puff(int32_t) {
    bio_puff_run({&bio2_set, ROW_PUFF, &puff_sprite, &bio2_cursor});
}

void fx_bio2_fume(int32_t) {
    // Full size sways between 4016 and 4176 (4096 plus or minus 80), shrinks from frame 25 and
    // ends at 30; with the last field 0 the scale stored by bio_add_fume plays no part.
    bio_fume_run({&bio2_sheets, &bio2_set, 4096, 80, 25, 5, 0}, &bio2_cursor);
}

// Spawner task: runs for counts 0 to 19 and adds a bubble at 0, 4, 8, 12 and 16. The bubbles are
// tasks of their own and outlive it.
void fx_bio2_bubbles(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const bio_piece_data &d = slot_data<bio_piece_data>(s);
    if (s.word1 % 4 == 0) {
        // These draws go into locals, which fixes their order; C++ leaves the order of evaluating
        // call arguments open, so at most one draw may stay inside the call.
        const int32_t x = d.point.x + host_rand() % 2000 - 1000;
        const int32_t z = d.point.z + host_rand() % 2000 - 1000;
        const int32_t scale = host_rand() % 1280 + 4096;
        bio_add_piece(fx_bio2_bubble, x, 0, z, scale, host_rand() % 50 + 50);
    }
    if (++s.word1 >= SPAWN_FRAMES) fx_end(s);
}

void fx_bio2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const bio2_target_data &d = slot_data<bio2_target_data>(s);
    const int32_t t = s.word1;
    if (t % 2 == 0 && t <= 6) {
        // A copy is jittered, so the stored point stays the centre for later sheets and puffs.
        psx_svector p = d.point;
        p.x = int16_t(p.x + host_rand() % 1600 - 800);
        p.y = int16_t(p.y + host_rand() % 1600 - 800);
        p.z = int16_t(p.z + host_rand() % 1600 - 800);
        bio_add_fume(fx_bio2_fume, t / 2, p, 4096);
    }
    if (t % 2 == 0 && t <= 18) {
        const int32_t x = d.point.x + host_rand() % 1200 - 600;
        const int32_t y = d.point.y + host_rand() % 1200 - 600;
        const int32_t z = d.point.z + host_rand() % 1200 - 600;
        bio_add_piece(fx_bio2_puff, x, y, z, host_rand() % 4096 + 4096, 0);
    }
    if (t == 0) bio_add_piece(fx_bio2_bubbles, d.point.x, d.point.y, d.point.z, 0, 0);
    if (t == HIT_FRAME) {
        // The task ends on the hit without counting on; sheets and puffs still alive finish in
        // their own tasks.
        queue_hit_event(d.target);
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_bio2_on_target(int16_t target, int16_t) {
    // The joint is read once here, so the effect stays where the target stood. If no task can be
    // added the target gets neither effect nor hit, though its sound still plays.
    if (bio2_target_data *d = fx_add<bio2_target_data>(fx_bio2_main)) {
        d->target = target;
        actor_joint_position(target, fx_world.actor_joint(target, 0), &d->point);
    }
    play_effect_sound(32, CENTRE_PAN, TARGET_SOUND);
}

void begin_fx_bio2(uint16_t targets, int32_t actor) {
    for_each_target_timed(targets, int16_t(actor), TARGET_INTERVAL, fx_bio2_on_target);
}

} // namespace

void load_fx_bio2(void) {
    fx_load_module(&bio2_set, "MAGIC/BIO2");
}

int32_t start_fx_bio2(uint16_t targets, int32_t actor) {
    // Loading comes before the target test, so an empty mask still loads the module.
    load_fx_bio2();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_bio2(targets, actor);
    return 0;
}

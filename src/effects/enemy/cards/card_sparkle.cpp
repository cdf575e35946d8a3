/*
 * Scatters sprite cells round a target's joints, then queues its hit. card_sparkle_start adds one
 * sparkler task that carries the look of the cells; while it runs it adds spark tasks, copying the
 * look into each, and these place, draw and age themselves. The sparks share one cell record,
 * filled again before each draw, and one cursor passed from draw to draw.
 */
#include "effects/enemy/cards/card_sparkle.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "dbg/dbg.h"
#include "effects/frame/fx_frame.h"
#include "host/host_rand.h"

namespace {

constexpr int16_t SPARK_PAGE = 58;
constexpr int32_t SPARKLER_FRAMES = 30;
constexpr int32_t SPARK_TEXTURE = 1;

struct card_sparkler {
    int16_t pad2[4];
    uint8_t pad6, v; // 6: the cell's v in the high byte
    int16_t palette; // 7
    int16_t pad8;
    int16_t target; // 9
    int16_t joint;  // 10: the last joint used
    int16_t page;   // 11
};

struct card_spark {
    psx_svector position; // 2-5
    uint8_t pad6, v;      // 6
    int16_t palette;      // 7
    int16_t scale;        // 8
    int16_t pad9[2];
    int16_t page; // 11
};

effect_cell_draw spark_cell = {};
void *spark_cursor;

int32_t joints_of(int32_t actor) {
    const fx_actor *a = fx_actor_of(actor);
    return a ? a->joint_count : 0;
}

} // namespace

void fx_card_sparkler(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    card_sparkler &d = slot_data<card_sparkler>(s);
    // The step of 1 to 4 wraps at the joint count: from joint 8 of 10, a draw of 3 gives 8 + 3 + 1
    // = 12, so joint 2.
    for (int32_t i = 0; i < 2; i++) {
        // A target without joints sparkles at its joint 0.
        d.joint = int16_t(fx_safe_mod(d.joint + (host_rand() & 3) + 1, joints_of(d.target)));
        psx_svector p = {};
        fx_world.actor_joint_position(d.target, d.joint, &p);
        card_spark *k = card_add_as<card_spark>(fx_card_spark, card_of_running());
        const int16_t x = int16_t(p.x + host_rand() % 500 - 250);
        const int16_t y = int16_t(p.y + host_rand() % 500 - 250);
        const int16_t z = int16_t(p.z + host_rand() % 500 - 250);
        const int16_t scale = int16_t((host_rand() & 4095) + 4096);
        // Position and scale are drawn before this test, so a failed add uses up the same four
        // random numbers as a good one.
        if (!k) continue;
        k->position = {x, y, z, 0};
        k->v = d.v;
        k->palette = d.palette;
        k->page = d.page;
        k->scale = scale;
    }
    // The last run still adds its two sparks before it queues the hit and ends.
    if (++s.word1 >= SPARKLER_FRAMES) {
        queue_hit_event(d.target);
        fx_end(s);
    }
}

void fx_card_spark(int32_t) {
    task_slot &s = fx_running_slot();
    const card_spark &d = slot_data<card_spark>(s);
    const int32_t f = s.word1;
    effect_matrix_at(&d.position, d.scale, -500);
    // The cell moves 32 along its row each frame, 0 to 224 over frames 0 to 7; frame 8 is back at
    // 0.
    spark_cell = {
        -16,    -16,       uint8_t(f < 8 ? 32 * f : 0),           d.v, 31, 31, 128, 128, 128,
        d.page, d.palette, fx_world.common_texture(SPARK_TEXTURE)};
    spark_cursor = draw_common_sprite(&spark_cell, nullptr, 12, spark_cursor);
    fx_draw_advance(s, d.v == 128 ? 8 : 9);
}

void card_sparkle_start(card_module *m, const card_sparkle_kind *kind, int16_t target) {
    if (joints_of(target) <= 0)
        debug_printf("EFFECT: ACTOR %d HAS NO JOINTS, SPARKLES AT JOINT 0 \n", target);
    if (card_sparkler *d = card_add_as<card_sparkler>(fx_card_sparkler, m)) {
        d->target = target;
        // Only where the walk starts: the sparkler steps before it reads a joint.
        d->joint = 0;
        d->v = kind->cell_v;
        d->palette = kind->palette;
        d->page = SPARK_PAGE;
    }
    play_effect_sound(' ', pan_of_targets(uint16_t(m->mask)), kind->sound);
}

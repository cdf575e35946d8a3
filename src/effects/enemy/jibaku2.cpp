/*
 * Plays a staged explosion from a frame count: one timeline per target emits sparks, debris, rings
 * and smoke through a shared blast kit, and queues that target's hit at count 40. A separate task
 * darkens the stage and lifts the dimming again on its own count. The start loads the set, resets
 * the kit, launches the timelines and only then adds the dimming task. Both tasks stand still
 * while the timeline is held, so they keep step with each other.
 */
#include "effects/enemy/jibaku2.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "host/host_rand.h"

render_object *jibaku2_set;

namespace {

constexpr int32_t OPENING_SOUND = 318, BLAST_SOUND = 152;
constexpr int16_t MAIN_LIFE = 50, HIT_FRAME = 40, UNDIM_FRAME = 39;
constexpr int16_t ARC_VARIANT = 5;

// Variant v draws row v + 1; row 7 has no image of its own.
const int16_t SPARK_ROWS[] = {1, 2, 3, 4, 5, 6, 7};

void *jibaku2_cursor;
// The kit holds the addresses of the set and the cursor, so it can be built before the module is
// loaded and still sees the loaded set. The spark row count has to match the length of SPARK_ROWS.
blast_kit jibaku2_kit = {.set = &jibaku2_set,
                         .cursor = &jibaku2_cursor,
                         .spark_rows = SPARK_ROWS,
                         .spark_row_count = 7,
                         .common_row = 7,
                         .smoke_row = 10,
                         .debris_row = 8,
                         .shard_row = 9,
                         .ring_row = 0,
                         .debris_small = 8192,
                         .debris_large = 10240,
                         .debris_life = 15,
                         .burst_num = 25,
                         .burst_den = 512,
                         .trio_radius = 1200,
                         .spark_pool = FX_EFFECT_POOL,
                         .debris_pool = FX_SEQUENCE_POOL};

// Point: the attacker's hit joint, where every target's blast plays.
using jibaku2_main_data = blast_timeline;

void fx_jibaku2_dim(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    if (s.word1 == 0) {
        stage_colour[0] = stage_colour[1] = stage_colour[2] = 0;
        start_stage_dim(4096, 20);
    }
    // The release starts at count 39, one before the hit, and takes 20 frames of its own after
    // this task has ended.
    if (s.word1 == UNDIM_FRAME) {
        start_stage_dim(0, 20);
        fx_end(s);
    }
    s.word1++;
}

void fx_jibaku2_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    jibaku2_main_data &d = slot_data<jibaku2_main_data>(s);
    const int32_t f = s.word1;
    const psx_svector c = d.point;
    // Y grows downward with the ground at 0, so heights and upward speeds are negative here.
    const psx_svector ground = {c.x, 0, c.z, 0};
    const psx_svector still = {0, 0, 0, 0};
    if (f <= 14) {
        const psx_svector at = blast_scatter(c, 600);
        blast_spark(&jibaku2_kit, at, still, int16_t(host_rand() % 4));
    }
    // The twelve pieces start on the ground within about 200 units of the centre on x and z, each
    // with its own random speed and starting frame.
    if (f == 15) {
        for (int32_t i = 0; i < 12; i++) {
            const int16_t x = int16_t(c.x + host_rand() % 400 - 200);
            const int16_t z = int16_t(c.z + host_rand() % 400 - 200);
            psx_svector v{};
            random_point_near(-300, 100, &v);
            blast_debris(&jibaku2_kit, {x, 0, z, 0}, v, int16_t(host_rand() % 20));
        }
        blast_burst(&jibaku2_kit, ground);
        fx_actor_sound(BLAST_SOUND, d.actor, 0);
    }
    // The third argument numbers the rings: counts 16, 20 and 24 give 0, 1 and 2.
    if (f == 16 || f == 20 || f == 24) blast_trio_ring(&jibaku2_kit, ground, (f - 16) / 4);
    if (f >= 16 && f <= 20) {
        for (int32_t i = 0; i < 4; i++) {
            const int16_t x = int16_t(c.x + host_rand() % 1600 - 800);
            const int16_t y = int16_t(-(host_rand() % 1200));
            const int16_t z = int16_t(c.z + host_rand() % 1600 - 800);
            blast_smoke(&jibaku2_kit, {x, y, z, 0});
        }
        for (int32_t i = 0; i < 8; i++) {
            // A full turn is 4096 and a sine of 1 is also 4096, so the sideways speed is about 60
            // at any heading: a = 1024 gives x = 60 and z = 0. The upward speed is 120 to 159.
            const int32_t a = host_rand() & 4095;
            const int16_t vy = int16_t(-120 - host_rand() % 40);
            const psx_svector v = {int16_t(psx_rsin(a) * 60 / 4096), vy,
                                   int16_t(psx_rcos(a) * 60 / 4096), 0};
            blast_spark(&jibaku2_kit, {c.x, -200, c.z, 0}, v, ARC_VARIANT);
        }
    }
    // Eleven frames of two sparks each, on both sides of the hit at count 40.
    if (f >= 33 && f <= 43) {
        blast_spark(&jibaku2_kit, blast_scatter(c, 600), still, 4);
        blast_spark(&jibaku2_kit, blast_scatter(c, 600), still, 6);
    }
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_jibaku2_target(int16_t target, int16_t actor) {
    jibaku2_main_data *d = blast_add_timeline(fx_jibaku2_main, target, actor);
    if (!d) return;
    // Although the timeline belongs to a target, its point comes from the attacker; the target is
    // used only for the hit.
    limit_hit_point(actor, &d->point);
}

void begin_fx_jibaku2(uint16_t targets, int32_t actor) {
    load_fx_jibaku2();
    blast_kit_reset(&jibaku2_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_jibaku2_target);
    fx_actor_sound(OPENING_SOUND, actor, 0);
    // Added once per attack and not per target, so the number of targets neither repeats nor
    // lengthens the dimming.
    fx_add_task(fx_jibaku2_dim);
}

} // namespace

void load_fx_jibaku2(void) {
    fx_load_module(&jibaku2_set, "SPECIAL/JIBAKU2");
}

int32_t start_fx_jibaku2(uint16_t targets, int32_t actor) {
    begin_fx_jibaku2(targets, actor);
    return 0;
}

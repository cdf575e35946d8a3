#include "effects/enemy/kinzan.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_screen.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/debris_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/limit/limit_kit.h"
#include "host/host_rand.h"

render_object *kinzan_set;
int16_t kinzan_tint;
psx_svector kinzan_source;

namespace {

constexpr int32_t OPENING_SOUND = 286;
constexpr int16_t MAIN_LIFE = 70, HIT_FRAME = 60, COIN_FRAMES = 38, TINT_STEP = 4, FALL_FROM = 55;

void *kinzan_cursor;

// The coin holds on the opaque row 1 while its level is 8, then fades on the additive row 0.
constexpr debris_look COIN = {0, 1, 30, 4096, 4096, FX_EFFECT_POOL};

// Words 2-5 unused, 6 the target.
struct kinzan_timeline {
    int16_t pad[4];
    int16_t target;
};

void throw_coin() {
    const int32_t a = host_rand() % 4096, s = host_rand() % 200;
    const int16_t up = int16_t(-(host_rand() % 200) - 200);
    const psx_svector v = {int16_t(s * psx_rsin(a) / 4096), up, int16_t(s * psx_rcos(a) / 4096), 0};
    const int16_t frame = int16_t(host_rand() % 4);
    // A full pool starts no coin (90 live a target); the timeline goes on.
    debris_add(&kinzan_kit, &COIN, kinzan_source, v, frame);
}

void fx_kinzan_main(int32_t) {
    task_slot &s = fx_running_slot();
    const kinzan_timeline &d = slot_data<kinzan_timeline>(s);
    kinzan_fill(kinzan_tint, s.word1);
    if (fx_timeline_held()) return;
    const int32_t f = s.word1;
    if (f < 16) kinzan_tint = int16_t(kinzan_tint + TINT_STEP);
    if (f >= FALL_FROM) kinzan_tint = int16_t(kinzan_tint - TINT_STEP);
    if (f < COIN_FRAMES)
        for (int32_t i = 0; i < 3; i++)
            throw_coin();
    if (f == HIT_FRAME) queue_hit_event(d.target);
    if (++s.word1 >= MAIN_LIFE) fx_end(s);
}

void fx_kinzan_target(int16_t target, int16_t actor) {
    if (kinzan_timeline *d = fx_add<kinzan_timeline>(fx_kinzan_main))
        d->target = target;
    else
        limit_strike_now(target); // the timeline carries the hit
    kinzan_source = blast_joint_slot(actor, 9);
}

void begin_fx_kinzan(uint16_t targets, int32_t actor) {
    load_fx_kinzan();
    // Each play starts from no tint: a timeline leaves one step behind.
    kinzan_tint = 0;
    piece_kit_reset(&kinzan_kit);
    limit_for_each_target(targets, int16_t(actor), 4, fx_kinzan_target);
    fx_actor_sound(OPENING_SOUND, actor, 64);
}

} // namespace

piece_kit kinzan_kit = {&kinzan_set, &kinzan_cursor};

void kinzan_fill(int32_t level, int32_t frame) {
    const int32_t k = std::clamp(level * (3 + frame % 2) / 4, 0, 255);
    fill_screen_colour(uint8_t(k), uint8_t(k), uint8_t(k / 2));
}

void load_fx_kinzan(void) {
    fx_load_module(&kinzan_set, "SPECIAL/KINZAN");
}

int32_t start_fx_kinzan(uint16_t targets, int32_t actor) {
    begin_fx_kinzan(targets, actor);
    return 0;
}

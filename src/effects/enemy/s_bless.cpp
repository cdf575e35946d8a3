/*
 * Strikes eight random points of the arena with lightning, then sends out a shockwave and hits the
 * targets together. A start sets up the shared kit and one main task, which counts frames in word1
 * and sets off the stages at fixed counts. Each strike is a pillar task and a bolt task at the
 * same point, and the pieces run on by themselves once added. The kit carries the target mask, the
 * wave count and the level between them.
 */
#include "effects/enemy/s_bless.h"

#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/limit/limit_kit.h"
#include "host/host_rand.h"

render_object *s_bless_set;

namespace {

constexpr int16_t PILLAR_LIFE = 28, BOLT_LIFE = 28, SWELL_LIFE = 32;
constexpr int16_t STRIKES_LAST = 7, WAVE_FRAME = 20, SWELL_FRAME = 32, UNDIM_FRAME = 48,
                  HIT_FRAME = 60, LAST_FRAME = 69;
constexpr int16_t OPENING_SOUND = 371, WAVE_SOUND = 356;
constexpr int32_t ROW_PILLAR = 15, ROW_PILLAR_GLOW = 20;
constexpr int16_t BOLT_ROWS[2] = {21, 22};
// Frames 0 to 13 play once, then the run goes back to 2 and ends on 15, with one entry for each
// frame of BOLT_LIFE.
constexpr uint8_t BOLT_FRAMES[BOLT_LIFE] = {0, 1, 2, 3, 4, 5, 6, 7, 8,  9,  10, 11, 12, 13,
                                            2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void fx_s_bless_pillar(int32_t) {
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    const shock_piece &d = slot_data<shock_piece>(s);
    const int32_t n = s.word1;
    const psx_svector turn = {0, int16_t(64 * n), 0, 0};
    psx_matrix m{};
    psx_rot_matrix_yxz(&turn, &m);
    // Stays at 128 through n = 20, then loses 16 a frame, down to 16 at n = 27, the pillar's last
    // frame.
    const int32_t fade = 16 * (n <= 19 ? 8 : 28 - n);
    shock_draw_model(k, ROW_PILLAR, m, 600 * n, d.position, fade);
    shock_draw_model(k, ROW_PILLAR + 1, m, 600 * n, d.position, fade);
    effect_matrix_at(&d.position, 4096 + 1024 * (n & 1), 0);
    shock_draw_sprite(k, ROW_PILLAR_GLOW, 0, 128);
    fx_draw_advance(s, PILLAR_LIFE);
}

void fx_s_bless_bolt(int32_t) {
    // Bolts live in a pool of their own, so the add, the slot lookup and the draw must all name
    // FX_SEQUENCE_POOL.
    task_slot &s = fx_running_slot(FX_SEQUENCE_POOL);
    shock_kit &k = shock_kit_of(s);
    const shock_piece &d = slot_data<shock_piece>(s);
    effect_matrix_at(&d.position, 8192, 0);
    shock_draw_sprite(k, BOLT_ROWS[d.choice & 1], BOLT_FRAMES[s.word1 % BOLT_LIFE], 128,
                      FX_SEQUENCE_POOL);
    fx_draw_advance(s, BOLT_LIFE);
}

// A level that rises by 15 for 16 frames and falls by 15 for 15; nothing draws it.
void fx_s_bless_swell(int32_t) {
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    if (fx_paused()) return;
    if (s.word1 < 16) k.level = int16_t(k.level + 15);
    if (s.word1 > 16) k.level = int16_t(k.level - 15);
    fx_draw_advance(s, SWELL_LIFE);
}

void fx_s_bless_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    shock_kit &k = shock_kit_of(s);
    const int32_t n = s.word1;
    if (n <= STRIKES_LAST) {
        const int16_t x = int16_t(host_rand() % 6000 - 3000);
        const int16_t z = int16_t(host_rand() % 6000 - 3000);
        const psx_svector p = {x, 0, z, 0};
        // Drawn before the add, so the random sequence stays the same whether or not a slot is
        // free.
        const int16_t choice = int16_t(host_rand() & 1);
        if (shock_piece *b = shock_add(&k, fx_s_bless_bolt, p, FX_SEQUENCE_POOL))
            b->choice = choice;
        shock_add(&k, fx_s_bless_pillar, p);
    }
    if (n == WAVE_FRAME) {
        shock_wave(&k);
        fx_actor_sound(WAVE_SOUND, -1, 64);
    }
    if (n == SWELL_FRAME) shock_add(&k, fx_s_bless_swell, {0, 0, 0, 0});
    if (n == UNDIM_FRAME) start_stage_dim(0, 16);
    if (n == HIT_FRAME) limit_strike_all(k.mask);
    s.word1++;
    if (n == LAST_FRAME) fx_end(s);
}

constexpr shock_look S_BLESS = {19, 17, 18, 7, 1};

} // namespace

shock_kit s_bless_kit = {.look = &S_BLESS, .set = &s_bless_set};

void load_fx_s_bless(void) {
    fx_load_module(&s_bless_set, "special/s_bless");
}

int32_t start_fx_s_bless(uint16_t targets, int32_t) {
    s_bless_kit.wave_count = 16;
    // A full swell adds 16 * 15 = 240 and takes off 15 * 15 = 225, which leaves 15, so the level
    // is cleared at each start.
    s_bless_kit.level = 0;
    load_fx_s_bless();
    shock_begin(&s_bless_kit, fx_s_bless_main, targets);
    fx_actor_sound(OPENING_SOUND, -1, 64);
    return 0;
}

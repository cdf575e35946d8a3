/*
 * Drives the effect from a main task that counts frames in its slot's word1: it starts a column
 * task per target at 60, strikes the whole mask at 100 and ends at 109. The columns draw only
 * their models; their lines and splashes go as records into one table, which the main task draws
 * and ages on each of its runs. start_fx_tarniv loads the module and sets the draw cursor first;
 * begin_fx_tarniv does neither, so a direct caller needs both done.
 */
#include "effects/limit/tarniv.h"

#include <algorithm>

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/speed_line.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *tarniv_handle;
tarniv_particle tarniv_particles[TARNIV_PARTICLES];

namespace {

constexpr int32_t ROW_COLUMN = 0, ROW_GROUND = 1, ROW_SPLASH = 2;
constexpr int32_t RISE_AT = 60, STRIKE_AT = 100, LAST = 109;
constexpr int32_t RISE_SOUND = 304, STRIKE_SOUND = 108;
constexpr int32_t COLUMN_RUNS = 40, SPLASH_AT = 35, SPLASH_AGES = 16;
constexpr speed_line_form LINE = {6000, {0, 128, 128}};

uint16_t tarniv_mask;
void *tarniv_cursor;
effect_model_draw tarniv_model = {nullptr, 0, 0, 0, 0, 0};
effect_sprite_draw tarniv_splash_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

struct column_data {
    psx_svector point; // the target's hit joint
    int16_t step;      // of the scale, a frame
};

// The first free record, or null: a particle the full table cannot take is dropped.
tarniv_particle *tarniv_alloc_particle(int16_t kind) {
    for (tarniv_particle &p : tarniv_particles)
        if (p.kind == TARNIV_FREE) {
            p.kind = kind;
            p.age = 0;
            return &p;
        }
    return nullptr;
}

void tarniv_draw_line(tarniv_particle &p) {
    draw_speed_line(LINE, p.point, p.vector, p.age);
    if (fx_paused()) return;
    if (++p.age >= SPEED_LINE_AGES) p.kind = TARNIV_FREE;
}

void tarniv_draw_splash(tarniv_particle &p) {
    // The grey falls by 8 a frame, from 128 at age 0 to 8 at age 15; the record is freed at
    // SPLASH_AGES, before it would reach 0.
    const uint8_t c = uint8_t(128 - 8 * p.age);
    tarniv_splash_sprite.r = tarniv_splash_sprite.g = tarniv_splash_sprite.b = c;
    effect_matrix_at(&p.point, 2048, 0);
    limit_draw_sprite(&tarniv_splash_sprite, tarniv_handle, ROW_SPLASH, 0, &tarniv_cursor);
    if (fx_paused()) return;
    p.point = {int16_t(p.point.x + p.vector.x), int16_t(p.point.y + p.vector.y),
               int16_t(p.point.z + p.vector.z), 0};
    if (++p.age >= SPLASH_AGES) p.kind = TARNIV_FREE;
}

void tarniv_run_particles(void) {
    for (tarniv_particle &p : tarniv_particles)
        if (p.kind == TARNIV_LINE)
            tarniv_draw_line(p);
        else if (p.kind == TARNIV_SPLASH)
            tarniv_draw_splash(p);
}

void splash_rings(const psx_svector &point) {
    for (int32_t i = 0; i < 2; i++) {
        psx_matrix tilt{};
        // With 4096 to a turn, the tilts of -512 and 512 are an eighth of a turn each way, so the
        // two rings cross at a right angle.
        const psx_svector angles = {0, 0, int16_t(1024 * i - 512), 0};
        psx_rot_matrix_zyx(&angles, &tilt);
        for (int32_t j = 0; j < 16; j++) {
            // Sixteen directions, 256 apart; sine and cosine peak at 4096, so a splash moves about
            // 4096 * 25 >> 9 = 200 units a frame.
            const psx_svector flat = {int16_t(psx_rsin(256 * j) * 25 >> 9), 0,
                                      int16_t(psx_rcos(256 * j) * 25 >> 9), 0};
            tarniv_particle *p = tarniv_alloc_particle(TARNIV_SPLASH);
            // One burst wants 32 records; ten targets bursting together would want 320 of the 300,
            // so the last rings can stay incomplete.
            if (!p) return;
            p->point = point;
            psx_apply_matrix_sv(&tilt, &flat, &p->vector);
        }
    }
}

void fx_tarniv_column(int32_t) {
    task_slot &s = fx_running_slot();
    const column_data &d = slot_data<column_data>(s);
    const int32_t f = s.word1;
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = int16_t(d.step * f);
    m.t[0] = d.point.x, m.t[1] = -3, m.t[2] = d.point.z;
    for (int32_t row : {ROW_COLUMN, ROW_GROUND})
        limit_draw_model(&tarniv_model, tarniv_handle, row, m, int16_t(100 * f), &tarniv_cursor);
    if (fx_paused()) return;
    if (f < 20)
        for (int32_t i = 0; i < (20 - f) / 4 + 1; i++) {
            const int16_t x = int16_t(host_rand() % 4096), y = int16_t(host_rand() % 4096);
            if (tarniv_particle *p = tarniv_alloc_particle(TARNIV_LINE)) {
                p->point = d.point;
                p->vector = {x, y, 0, 0};
            }
        }
    if (f == SPLASH_AT) splash_rings(d.point);
    fx_draw_advance(s, COLUMN_RUNS);
}

void rise(int16_t target) {
    column_data *d = fx_add<column_data>(fx_tarniv_column);
    if (!d) return;
    limit_hit_point(target, &d->point);
    // The cap keeps the column's matrix within 16 bits: even at COLUMN_RUNS the scale would be 800
    // * 40 = 32000, under 32767.
    d->step = int16_t(std::min(fx_world.actor_size(target) / 2, 800));
}

void fx_tarniv_main(int32_t) {
    // Comes before the hold test, so that lines and splashes keep moving while the timeline is
    // held; they stop only for fx_paused.
    tarniv_run_particles();
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f == RISE_AT) {
        for (int16_t i = 0; i < 10; i++)
            if (tarniv_mask >> i & 1) rise(i);
        play_effect_sound(32, 64, RISE_SOUND);
    }
    if (f == STRIKE_AT) {
        limit_strike_all(tarniv_mask);
        play_effect_sound(32, 64, STRIKE_SOUND);
    }
    if (f == LAST) {
        fx_end(s);
        return;
    }
    s.word1++;
}

} // namespace

void load_fx_tarniv(void) {
    fx_load_module(&tarniv_handle, "LIMIT2/TARNIV");
}

void begin_fx_tarniv(uint16_t targets, int32_t) {
    tarniv_mask = targets;
    // The main task carries the strike, so when it cannot be added the targets are struck here at
    // once.
    if (!fx_add_task(fx_tarniv_main)) fx_strike_mask_now(targets);
    for (tarniv_particle &p : tarniv_particles)
        p.kind = TARNIV_FREE;
}

int32_t start_fx_tarniv(uint16_t targets, int32_t actor) {
    load_fx_tarniv();
    tarniv_cursor = psx_get_prim_buffer();
    if (fx_has_targets(targets)) begin_fx_tarniv(targets, actor);
    return 0;
}

// The timeline starts one task for each target at frame 0, tints the stage and strikes
// every target at 35; each target's task raises its two columns and its smoke at its
// frame 1. The columns cycle their texture and uv scroll by a four-frame phase.
#include "effects/limit/solvane.h"

#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/record_pool.h"
#include "effects/limit/stage_tint.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *solvane_handle;
solvane_puff solvane_smoke[SOLVANE_POOLS][SOLVANE_PUFFS];

namespace {

constexpr int32_t ROW_SMOKE = 0, ROW_COLUMN = 1, ROW_COLUMN_2 = 2;
constexpr int32_t OPEN_SOUND = 386;
constexpr int16_t RUN_HIT = 35, RUN_END = 40, TINT_FALL = 32;

// The timeline reads this on runs 0, 35 and 40, so a new start replaces the targets of one still
// running.
uint16_t solvane_targets;

// Used by the target task and copied whole into its smoke task.
struct target_data {
    psx_svector point; // 2-4 the hit joint's x and z, y 0
    int16_t spread;    // 6
    int16_t pad[3];
    int16_t target; // 10
};

struct column_data {
    psx_svector point;
    int16_t scale; // 6
};

effect_sprite_draw smoke_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_model_draw column_model = {nullptr, 0, 0, 0, 0, 0};
void *solvane_cursor;

void run_column(int32_t row, int32_t phase_offset) {
    task_slot &s = fx_running_slot();
    const column_data &d = slot_data<column_data>(s);
    const int32_t f = s.word1;
    // Bit 0 of the phase picks the scroll, 0 or 128, and bit 1 the texture variant. The second
    // column is 2 ahead, so it has the same scroll as the first but the other variant.
    const int32_t phase = (f + phase_offset) & 3;
    psx_matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 4096;
    psx_matrix work;
    fx_turned_current(&m, d.scale, &d.point, &work);
    column_model.uv_scroll = uint16_t(phase & 1 ? 128 : 0);
    column_model.texture_variant = int16_t(phase >> 1 & 1);
    // Rises by 16 a run to 128 on run 8, holds through run 22, then falls to 0 on run 30, the last
    // of the 31.
    column_model.fade = int16_t(f < 8 ? 16 * f : f <= 21 ? 128 : 128 - 16 * (f - 22));
    column_model.model = render_object_get_model(row, solvane_handle);
    solvane_cursor = draw_effect_model(&column_model, nullptr, 12, solvane_cursor);
    fx_draw_advance(s, 31);
}

void fx_solvane_column(int32_t) {
    run_column(ROW_COLUMN, 0);
}

void fx_solvane_column_2(int32_t) {
    run_column(ROW_COLUMN_2, 2);
}

void fx_solvane_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    const int32_t f = s.word1;
    solvane_puff *pool = solvane_smoke[d.target % SOLVANE_POOLS];
    const int32_t paused = fx_paused();
    // A puff starts on a ring round the target and moves straight outward, as the same angle
    // serves place and velocity. With a spread of 600 the ring's radius is 400 to 499; the outward
    // speed is 90 to 179, the climb 20 to 29 a run and the size 3080 to 5499.
    const auto spawn = [&](solvane_puff &p) {
        const int32_t a = host_rand() % 4096;
        const int32_t r = host_rand() % 100 + 2 * (d.spread / 3);
        const int32_t m = host_rand() % 90;
        // Clears the age left by an earlier puff, which would otherwise start this one on a late
        // frame.
        p = {};
        p.active = 1;
        p.x = int16_t(d.point.x + (r * psx_rcos(a) >> 12));
        p.y = d.point.y;
        p.z = int16_t(d.point.z + (r * psx_rsin(a) >> 12));
        p.vx = int16_t((m + 90) * psx_rcos(a) >> 12);
        p.vy = int16_t(-(host_rand() % 10 + 20));
        p.vz = int16_t((m + 90) * psx_rsin(a) >> 12);
        p.size = int16_t(3520 * (host_rand() % 2816 + 3584) >> 12);
    };
    // Five puffs a run over runs 0 to 18 make 95, within the pool's 100. The last are born on run
    // 18 and live 15 runs, so they are gone before the task's 36 runs are over.
    if (f < 19 && !paused) limit_fill_free(pool, SOLVANE_PUFFS, 5, spawn);
    smoke_sprite.table =
        static_cast<spt_record *>(render_object_get_sprite(ROW_SMOKE, solvane_handle));
    smoke_sprite.page_batch = render_object_get_batch(ROW_SMOKE, solvane_handle);
    for (int32_t i = 0; i < SOLVANE_PUFFS; i++) {
        solvane_puff &p = pool[i];
        if (!p.active) continue;
        smoke_sprite.frame = uint16_t(p.age);
        const psx_svector at = {p.x, p.y, p.z, 0};
        effect_matrix_at(&at, p.size, -(p.size >> 3));
        solvane_cursor = draw_effect_sprite(&smoke_sprite, nullptr, 12, solvane_cursor);
        // A paused puff is still drawn but neither moves nor ages.
        if (paused) continue;
        p.x = int16_t(p.x + p.vx), p.y = int16_t(p.y + p.vy), p.z = int16_t(p.z + p.vz);
        // The sideways speed loses an eighth each run, 160 becoming 140, while the climb stays
        // constant. A positive speed below 8 no longer shrinks, since its shift gives 0.
        p.vx = int16_t(p.vx - (p.vx >> 3));
        p.vz = int16_t(p.vz - (p.vz >> 3));
        if (++p.age >= 15) p.active = 0;
    }
    fx_draw_advance(s, 36);
}

void fx_solvane_target(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const target_data &d = slot_data<target_data>(s);
    if (s.word1 == 1) {
        // A spread of 600 gives scales of 6553 and 14043. The wider one fits 16 bits while the
        // spread is below 1400.
        const int16_t big = int16_t(d.spread * 8192 / 750), wide = int16_t(d.spread * 8192 / 350);
        if (column_data *c = fx_add<column_data>(fx_solvane_column)) *c = {d.point, big};
        if (column_data *c = fx_add<column_data>(fx_solvane_column_2)) *c = {d.point, wide};
        if (target_data *t = fx_add<target_data>(fx_solvane_smoke)) *t = d;
        // Drops puffs left from an earlier use of this pool before the new smoke task first runs.
        for (solvane_puff &p : solvane_smoke[d.target % SOLVANE_POOLS])
            p.active = 0;
    }
    if (++s.word1 >= 41) fx_end(s);
}

void fx_solvane_timeline(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const int32_t f = s.word1;
    if (f == 0) {
        for (int32_t j = 0; j < SOLVANE_POOLS; j++) {
            if (!(solvane_targets >> j & 1)) continue;
            target_data *t = fx_add<target_data>(fx_solvane_target);
            // A target without a task loses its columns and smoke but is still struck on run 35,
            // because the strike goes by the mask.
            if (!t) continue;
            *t = {};
            psx_svector p;
            limit_hit_point(j, &p);
            t->point = {p.x, 0, p.z, 0};
            t->spread = int16_t(fx_world.actor_size(j) + 300);
            t->target = int16_t(j);
        }
        play_effect_sound(32, pan_of_targets(solvane_targets), OPEN_SOUND);
    }
    if (f == RUN_HIT) limit_strike_all(solvane_targets);
    // The tint is taken off on run 40 and the return keeps it from being set again below.
    if (f >= RUN_END) {
        limit_stage_untint();
        play_effect_sound(32, pan_of_targets(solvane_targets), 0);
        fx_end(s);
        return;
    }
    limit_stage_tint(f, TINT_FALL, 72, 64, 0);
    s.word1++;
}

void begin_fx_solvane(uint16_t mask, int32_t) {
    fx_begin_draw_list();
    solvane_cursor = psx_get_prim_buffer();
    solvane_targets = mask;
    // Without a timeline there is nothing to deliver the hit later, so it is dealt now.
    if (!fx_add_task(fx_solvane_timeline)) limit_strike_all(mask);
}

} // namespace

void load_fx_solvane(void) {
    fx_load_module(&solvane_handle, "limit2/solvane");
}

int32_t start_fx_solvane(uint16_t targets, int32_t actor) {
    load_fx_solvane();
    if (!fx_has_targets(targets)) return 0;
    begin_fx_solvane(targets, actor);
    return 0;
}

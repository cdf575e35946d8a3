/*
 * Plays a flare burst over the first target as a set of per-frame tasks. start_fx_zint loads the
 * files and leaves a setup task behind, which hands the main and gather routines to the shared
 * flare code. The main task counts frames, spawns the flying parts, drives the stage tint and
 * queues the hit, while the gather task waits for the burst and adds the ground, wave, dome and
 * core parts, which then draw and grow on their own counters. The tasks share the file handle, the
 * draw cursor and the first target through variables at file level.
 */
#include "effects/magic/zint.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/flare.h"
#include "graphics/render.h"

render_object *zint_handle;
int32_t zint_first;

namespace {

constexpr int32_t ZINT_SOUND = 372;
// These select entries of the loaded files by position, so they must change together with the
// order of the module's file rows.
constexpr int32_t ROW_STREAK = 0, ROW_CORE = 1, ROW_GROUND = 2, ROW_DOME = 3, ROW_WAVE = 4;
constexpr int32_t HIT_FRAME = 58, LAST_FRAME = 70;
// The tint: up over ten frames, held, down 597 a frame from 64.
constexpr uint8_t TINT_RED = 32;
// Frame 9 reaches 9 * 358 = 3222 and frame 10 jumps to the held 3584. The fall leaves 3584 - 6 *
// 597 = 2 on frame 70, which the main task then clears to 0.
constexpr int16_t TINT_STEP = 358, TINT_FULL = 3584, TINT_FALL = 597;

void *zint_cursor;
effect_sprite_draw core_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw ground_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw spark_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};
effect_sprite_draw streak_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

// Declared ahead because ZINT names these three routines and their bodies pass ZINT back to the
// flare code.
void fx_zint_streak(int32_t);
void fx_zint_spark(int32_t);
void fx_zint_core(int32_t);
// Holds the addresses of the handle and the cursor, not their values, so the flare code sees the
// files loaded later and continues the same draw cursor as the parts here.
const flare_kind ZINT = {
    &zint_handle,  &zint_cursor, ROW_STREAK,     ROW_CORE,      24,          0, &streak_sprite,
    &spark_sprite, &core_sprite, fx_zint_streak, fx_zint_spark, fx_zint_core};

void fx_zint_streak(int32_t) {
    flare_streak_frame(&ZINT);
}
void fx_zint_spark(int32_t) {
    flare_spark_frame(&ZINT);
}
void fx_zint_core(int32_t) {
    flare_core_frame(&ZINT);
}

// The dome and the waves: a model turning about y as it grows, dimming over the eight
// frames before its last.
void model_part(int32_t row, int32_t turn_start, int32_t last) {
    task_slot &s = fx_running_slot();
    flare_part_data &d = slot_data<flare_part_data>(s);
    psx_matrix m = {}, work;
    const psx_svector turn = {0, int16_t(d.spin + (turn_start ? d.start_angle : 0)), 0, 0};
    psx_rot_matrix(&turn, &m);
    fx_turned_current(&m, d.scale, &d.position, &work);
    effect_model_draw model = {};
    model.model = render_object_get_model(row, zint_handle);
    model.mirror = 8;
    model.fade = flare_dim(s.word1, last);
    model.texture_variant = 0x20;
    zint_cursor = draw_effect_model(&model, nullptr, 12, zint_cursor);
    // The part is drawn before this test, so a pause keeps it on screen while its spin, scale and
    // frame stand still.
    if (fx_paused()) return;
    d.spin = int16_t(d.spin + d.spin_step);
    d.scale = flare_grow(d.scale, d.growth);
    fx_draw_advance(s, last + 1);
}

void fx_zint_dome(int32_t) {
    model_part(ROW_DOME, 1, 24);
}
void fx_zint_wave(int32_t) {
    model_part(ROW_WAVE, 0, 24);
}
void fx_zint_wave_late(int32_t) {
    model_part(ROW_WAVE, 0, 26);
}

void fx_zint_ground(int32_t) {
    task_slot &s = fx_running_slot();
    flare_part_data &d = slot_data<flare_part_data>(s);
    psx_matrix m = {}, work;
    // 1024 of the 4096 units in a full turn is a quarter turn about x, which lays the upright
    // sprite on the ground.
    const psx_svector flat = {1024, 0, 0, 0};
    psx_rot_matrix(&flat, &m);
    fx_turned_current(&m, d.scale, &d.position, &work);
    const uint8_t grey = uint8_t(flare_dim(s.word1, 24));
    ground_sprite.r = ground_sprite.g = ground_sprite.b = grey;
    flare_sprite(&ZINT, &ground_sprite, ROW_GROUND, 0);
    if (fx_paused()) return;
    d.scale = flare_grow(d.scale, d.growth);
    fx_draw_advance(s, 25);
}

void add_part(task_routine routine, const psx_svector &at, int16_t y, int16_t start, int16_t step,
              int32_t growth) {
    flare_part_data *p = fx_add<flare_part_data>(routine);
    // With no task slot free the part is left out and the rest of the burst goes on.
    if (!p) return;
    p->position = {at.x, y, at.z, 0};
    p->start_angle = start;
    p->spin_step = step;
    p->growth = int16_t(growth);
}

void fx_zint_gather(int32_t) {
    const flare_main_data *burst = flare_burst_due();
    if (!burst) return;
    const flare_main_data &d = *burst;
    const int32_t w = d.size;
    // Half the flare's size as a negative height: a size of 600 gives -300. It replaces the y of
    // the flare's position for the two domes.
    const int16_t up = int16_t(-(w >> 1));
    // Growth scales with the flare's size, 4096 being 1.0. A size of 288 gives 4096 / 24 = 170 a
    // frame; the integer divisions drop the remainder.
    add_part(fx_zint_ground, d.position, 0, 0, 0, ((w * 4096) / 288) / 24);
    add_part(fx_zint_wave, d.position, d.position.y, 0, -128, ((w * 4096) / 1075) / 16);
    add_part(fx_zint_wave_late, d.position, d.position.y, 0, -64, ((w * 4096) / 1475) / 16);
    add_part(fx_zint_dome, d.position, up, 0, -128, ((w * 4096) / 750) / 24);
    add_part(fx_zint_dome, d.position, up, 512, -64, ((w * 4096) / 800) / 24);
    flare_add_core(&ZINT, d.position, w);
}

void stage_tint(int32_t f) {
    if (f < 10) {
        stage_colour[0] = TINT_RED;
        stage_colour[1] = stage_colour[2] = 0;
        stage_fade_level = int16_t(f * TINT_STEP);
    } else if (f < 64) {
        stage_fade_level = TINT_FULL;
    } else {
        const int32_t level = TINT_FULL - (f - 64) * TINT_FALL;
        stage_fade_level = int16_t(level > 0 ? level : 0);
    }
}

void fx_zint_main(int32_t) {
    // While the timeline is held nothing below runs, so the frame count, the tint and the hit wait
    // together.
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    flare_main_data &d = slot_data<flare_main_data>(s);
    const int32_t f = s.word1;
    flare_spawn(&ZINT, d, f);
    stage_tint(f);
    if (f == HIT_FRAME) queue_hit_event(int16_t(zint_first));
    if (f >= LAST_FRAME) {
        // The tint is shared by the whole stage and would outlast the effect. Green and blue are
        // already 0 from the opening frames.
        stage_fade_level = 0;
        stage_colour[0] = 0;
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_zint_setup(int32_t) {
    // Ending its own slot first makes the setup run once; the rest of the call still completes.
    fx_end(fx_running_slot());
    psx_svector point;
    flare_setup(fx_zint_main, fx_zint_gather, zint_first, &point);
}

void begin_fx_zint(uint16_t targets, int32_t) {
    fx_begin_draw_list();
    // Must be set before the setup task runs, since that task and the later hit both read it.
    zint_first = fx_first_target(targets);
    fx_add_task(fx_zint_setup);
    fx_opening_sound(targets, ZINT_SOUND);
}

} // namespace

void load_fx_zint(void) {
    fx_load_module(&zint_handle, "magic/zint");
}

int32_t start_fx_zint(uint16_t targets, int32_t actor) {
    // Loading comes before the target test, so the files are loaded even when nothing is started.
    load_fx_zint();
    // The flare stands over the first target: without one it starts nothing.
    if (!fx_has_targets(targets)) return 0;
    begin_fx_zint(targets, actor);
    return 0;
}

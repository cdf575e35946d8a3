/*
 * Supplies the models, sprite row and burst that turn the shared shell-ball routines into this
 * effect. Starting it loads the module, then runs one set-up per target, which hands the design
 * table to the shared code; the table's task pointers lead back to the thin wrappers here, and
 * those call the shared routines with the same table. The sprite record and draw cursor are shared
 * by sparks and bits alike.
 */
#include "effects/limit/orsk.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/shell_ball.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *orsk_handle;

namespace {

constexpr int32_t ROW_SPRITES = 2;
constexpr int32_t BITS = 20, BIT_RUNS = 15, FADE_RUN = 5;

psx_svector orsk_spin_a, orsk_spin_b;
void *orsk_cursor;
effect_model_draw orsk_shell = {nullptr, 0, 0, 0, 0x20, 0};
effect_sprite_draw orsk_sprite = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

void draw_frame(const shell_piece &p, int32_t grey) {
    effect_matrix_at(&p.point, p.scale, 0);
    orsk_sprite.r = orsk_sprite.g = orsk_sprite.b = uint8_t(grey);
    limit_draw_sprite(&orsk_sprite, orsk_handle, ROW_SPRITES, p.form, &orsk_cursor);
}

// A paused bit is still drawn but neither moves nor ages.
void fx_orsk_bit(int32_t) {
    task_slot &s = fx_running_slot();
    shell_piece &p = slot_data<shell_piece>(s);
    const int32_t run = s.word1;
    if (run >= BIT_RUNS) {
        fx_end(s);
        return;
    }
    // Full grey holds through run 5, then drops by about 13 a run: run 6 gives 116 and run 14, the
    // last drawn, gives 13.
    draw_frame(p, run < FADE_RUN ? 128 : 128 - (run - FADE_RUN) * 128 / 10);
    if (fx_paused()) return;
    limit_drift(&p.point, p.velocity, 3840, 0);
    // Positive y is below the floor, so a bit that sinks through it ends early.
    if (p.point.y > 0) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Twenty bits a frame on each of the burst's three frames.
void burst(int16_t target, int16_t actor, int32_t) {
    psx_svector from;
    limit_hit_point(target, &from);
    const fx_actor *a = fx_actor_of(actor);
    // The random 0 to 1023 added below centres the spread on the actor's facing, an eighth of a
    // turn to either side; with no actor, facing counts as 0.
    const int32_t facing = (a ? a->facing : 0) - 512;
    for (int32_t i = 0; i < BITS; i++) {
        const int32_t x_angle = (host_rand() & 0x3ff) - 512;
        const int32_t y_angle = facing + (host_rand() & 0x3ff);
        const int32_t speed = 300 + host_rand() % 500;
        shell_piece p{};
        p.scale = int16_t(host_rand() % 2048 + 2048);
        p.form = int16_t(host_rand() % 3);
        p.point = from;
        shell_throw(x_angle, y_angle, speed, p.velocity);
        if (shell_piece *d = fx_add<shell_piece>(fx_orsk_bit)) *d = p;
    }
}

void fx_orsk_main(int32_t);
void fx_orsk_ball(int32_t);
void fx_orsk_spark(int32_t);

const shell_design orsk_design = {
    .handle = &orsk_handle,
    .spin_a = &orsk_spin_a,
    .spin_b = &orsk_spin_b,
    .k0 = 64,
    .k1 = 448,
    .shell = &orsk_shell,
    .cursor = &orsk_cursor,
    .main = fx_orsk_main,
    .ball = fx_orsk_ball,
    .spark = fx_orsk_spark,
};

void fx_orsk_main(int32_t) {
    shell_main(orsk_design, burst);
}
void fx_orsk_ball(int32_t) {
    shell_ball(orsk_design);
}
void fx_orsk_spark(int32_t) {
    shell_spark(draw_frame);
}
void orsk_per_target(int16_t target, int16_t actor) {
    shell_per_target(orsk_design, target, actor);
}

} // namespace

void load_fx_orsk(void) {
    fx_load_module(&orsk_handle, "LIMIT/ORSK");
}

void begin_fx_orsk(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 0, orsk_per_target);
}

int32_t start_fx_orsk(uint16_t targets, int32_t actor) {
    load_fx_orsk();
    begin_fx_orsk(targets, actor);
    return 0;
}

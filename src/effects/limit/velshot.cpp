/*
 * Gives the shared shell-ball timeline its looks and adds the pieces thrown from the target.
 * Starting the effect loads the module and hands each target to shell_per_target with
 * velshot_design, a table of the state and task functions the shared code works through. The
 * timeline task calls shell_main with burst, which on frame 22 throws the pieces from the target's
 * hit point. From then on a piece is a task of its own that draws, moves and ends itself, and the
 * pieces share one packet cursor.
 */
#include "effects/limit/velshot.h"

#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/limit/limit_kit.h"
#include "effects/limit/shell_ball.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *velshot_handle;

namespace {

constexpr int32_t ROW_CELLS = 2;
constexpr int32_t DEBRIS = 50, SHARDS = 30, PIECE_RUNS = 22, FADE_RUN = 14;

psx_svector velshot_spin_a, velshot_spin_b;
void *velshot_cursor;
effect_model_draw velshot_shell = {nullptr, 0, 0, 0, 0x20, 0};

// Large, middle and small cells of the sparks and shards, and of the debris.
effect_cell_draw spark_cells[3] = {
    {-16, -16, 128, 0, 32, 32, 128, 128, 128, 0x002c, 0x7808, nullptr},
    {-12, -12, 128, 32, 24, 24, 128, 128, 128, 0x002c, 0x7808, nullptr},
    {-8, -8, 128, 56, 16, 16, 128, 128, 128, 0x002c, 0x7808, nullptr},
};
// Copied from the spark cells, so spark_cells has to be defined first. The offsets are minus half
// the size (-16 for 32, -12 for 24, -8 for 16), which centres a cell on its point.
effect_cell_draw shard_cells[3] = {spark_cells[0], spark_cells[1], spark_cells[2]};
effect_cell_draw debris_cells[3] = {
    {-16, -16, 160, 0, 32, 32, 128, 128, 128, 0x002c, 0x7848, nullptr},
    {-12, -12, 152, 32, 24, 24, 128, 128, 128, 0x002c, 0x7848, nullptr},
    {-8, -8, 144, 56, 16, 16, 128, 128, 128, 0x002c, 0x7848, nullptr},
};

// A debris piece: a shell piece that tumbles (angles and their steps per run).
struct debris_piece {
    int16_t form;
    int16_t x, y, z;
    int16_t velocity[3];
    int16_t scale;
    int16_t angles[3];
    int16_t steps[3];
};

void draw_cell(effect_cell_draw &cell, int32_t grey) {
    cell.batch = render_object_get_batch(ROW_CELLS, velshot_handle);
    cell.r = cell.g = cell.b = uint8_t(grey);
    velshot_cursor = draw_common_sprite(&cell, nullptr, 12, velshot_cursor);
}

void draw_spark(const shell_piece &p, int32_t grey) {
    effect_matrix_at(&p.point, p.scale, -2000);
    draw_cell(spark_cells[p.form % 3], grey);
}

// Holds 128 through run 14, then falls by 16 a run to 128 - 16 * 7 = 16 at run 21, the last one
// drawn. Past run 22 the value would go negative and wrap to a bright grey in draw_cell.
int32_t fading_grey(int32_t run) {
    return run < FADE_RUN ? 128 : 128 - 16 * (run - FADE_RUN);
}

// Tumbles in the camera's frame at the point's place in view.
void fx_velshot_debris(int32_t) {
    task_slot &s = fx_running_slot();
    debris_piece &p = slot_data<debris_piece>(s);
    const int32_t run = s.word1;
    if (run >= PIECE_RUNS) {
        fx_end(s);
        return;
    }
    const psx_svector angles = {p.angles[0], p.angles[1], p.angles[2], 0};
    const psx_svector point = {p.x, p.y, p.z, 0};
    const psx_vector scale = {p.scale, p.scale, p.scale};
    psx_matrix m{};
    psx_rot_matrix_yxz(&angles, &m);
    psx_scale_matrix(&m, &scale);
    // The camera has to be loaded to turn the point into a place in view. Loading m afterwards
    // replaces it, so the camera decides where the piece is but not how it is turned.
    psx_set_rot_matrix(fx_camera());
    psx_set_trans_matrix(fx_camera());
    psx_vector at;
    int32_t flag;
    psx_rot_trans(&point, &at, &flag);
    m.t[0] = at.x, m.t[1] = at.y, m.t[2] = at.z;
    psx_set_rot_matrix(&m);
    psx_set_trans_matrix(&m);
    draw_cell(debris_cells[p.form % 3], fading_grey(run));
    if (fx_paused()) return;
    p.x = int16_t(p.x + p.velocity[0]);
    p.y = int16_t(p.y + p.velocity[1]);
    p.z = int16_t(p.z + p.velocity[2]);
    // y grows downward: the pull adds 10 to the fall on each run, and a piece that passes below
    // the ground at 0 ends early.
    p.velocity[1] = int16_t(p.velocity[1] + 10);
    for (int32_t i = 0; i < 3; i++)
        p.angles[i] = int16_t(p.angles[i] + p.steps[i]);
    if (p.y > 0) {
        fx_end(s);
        return;
    }
    s.word1++;
}

void fx_velshot_shard(int32_t) {
    task_slot &s = fx_running_slot();
    shell_piece &p = slot_data<shell_piece>(s);
    const int32_t run = s.word1;
    if (run >= PIECE_RUNS) {
        fx_end(s);
        return;
    }
    effect_matrix_at(&p.point, p.scale, 0);
    draw_cell(shard_cells[p.form % 3], fading_grey(run));
    if (fx_paused()) return;
    if (shell_move(p)) {
        fx_end(s);
        return;
    }
    s.word1++;
}

// Acts on frame 22 alone. An actor that cannot be found counts as facing 0.
void burst(int16_t target, int16_t actor, int32_t f) {
    if (f != 22) return;
    psx_svector from;
    limit_hit_point(target, &from);
    const fx_actor *a = fx_actor_of(actor);
    const int32_t facing = (a ? a->facing : 0) + 1024;
    for (int32_t i = 0; i < DEBRIS; i++) {
        // x_angle spans -1024 to 1023, a quarter turn either way, and y_angle spans half a turn
        // centred 2048 away from the actor's facing: facing 0 gives 1024 to 3071.
        const int32_t x_angle = (host_rand() & 0x7ff) - 1024;
        const int32_t y_angle = facing + (host_rand() & 0x7ff);
        const int32_t speed = 100 + host_rand() % 200;
        debris_piece p{};
        p.scale = int16_t(host_rand() % 6144 + 2048);
        p.form = int16_t(host_rand() % 3);
        for (int16_t &angle : p.angles)
            angle = int16_t(host_rand() & 0xfff);
        for (int16_t &step : p.steps)
            step = int16_t(host_rand() % 150 + 50);
        shell_throw(x_angle, y_angle, speed, p.velocity);
        p.x = from.x, p.y = from.y, p.z = from.z;
        // The random numbers are drawn before a slot is asked for, so a full pool drops the piece
        // without shifting the random sequence for the next one.
        if (debris_piece *d = fx_add<debris_piece>(fx_velshot_debris)) *d = p;
    }
    for (int32_t i = 0; i < SHARDS; i++) {
        const int32_t x_angle = (host_rand() & 0x7ff) - 1024;
        const int32_t y_angle = facing + (host_rand() & 0x7ff);
        const int32_t speed = 500 + host_rand() % 300;
        shell_piece p{};
        p.scale = int16_t(host_rand() % 6144 + 2048);
        p.form = int16_t(host_rand() % 3);
        p.point = from;
        shell_throw(x_angle, y_angle, speed, p.velocity);
        if (shell_piece *d = fx_add<shell_piece>(fx_velshot_shard)) *d = p;
    }
}

void fx_velshot_main(int32_t);
void fx_velshot_ball(int32_t);
void fx_velshot_spark(int32_t);

// The main and ball tasks pass this table on while the table points back at them, hence the
// declarations above.
const shell_design velshot_design = {
    .handle = &velshot_handle,
    .spin_a = &velshot_spin_a,
    .spin_b = &velshot_spin_b,
    .k0 = 512,
    .k1 = 3584,
    .shell = &velshot_shell,
    .cursor = &velshot_cursor,
    .main = fx_velshot_main,
    .ball = fx_velshot_ball,
    .spark = fx_velshot_spark,
};

void fx_velshot_main(int32_t) {
    shell_main(velshot_design, burst);
}
void fx_velshot_ball(int32_t) {
    shell_ball(velshot_design);
}
void fx_velshot_spark(int32_t) {
    shell_spark(draw_spark);
}
// limit_for_each_target hands over just a target and an actor, so this wrapper adds the design.
void velshot_per_target(int16_t target, int16_t actor) {
    shell_per_target(velshot_design, target, actor);
}

} // namespace

void load_fx_velshot(void) {
    fx_load_module(&velshot_handle, "LIMIT/VELSHOT");
}

// Loads nothing itself: the module must be loaded before a piece is drawn.
void begin_fx_velshot(uint16_t targets, int32_t actor) {
    limit_for_each_target(targets, int16_t(actor), 0, velshot_per_target);
}

int32_t start_fx_velshot(uint16_t targets, int32_t actor) {
    load_fx_velshot();
    begin_fx_velshot(targets, actor);
    return 0;
}

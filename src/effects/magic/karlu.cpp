// The spiral closes in on a shrinking circle while it rises; from the hit it rises twice as
// fast and fades. The sparkles play the first row of the battle's first common texture.
#include "effects/magic/karlu.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "graphics/render.h"

// Winds a spiral model in around each target, with sparkles scattered about it. For each target
// karlu_target works out the path from the joint position and the actor's size, then adds a spiral
// task and a sparkle spawner that run independently. The spiral task moves the model and queues
// the hit on frame 38; the spawner adds short-lived sparkle tasks from frame 9 to 30. Drawing goes
// through one shared cursor, and the sparkles also share a cell and a matrix that each fills in
// before drawing.
render_object *karlu_handle;

namespace {

constexpr int32_t KARLU_SOUND = 73;
constexpr int32_t ROW_SPIRAL = 0;
constexpr int32_t SPARKLE_TEXTURE = 1;
constexpr int16_t HIT_FRAME = 38, LAST_FRAME = 55, SPIN_SLOWS = 31;
constexpr int16_t SPARKLES_FROM = 9, SPARKLES_TO = 30, SPARKLE_CELLS = 7;

struct spiral_data {
    psx_svector position; // words 2-5
    int16_t spin, orbit, radius, radius_step, rise, scale, growth, actor;
};
struct spawner_data {
    psx_svector position;
    int16_t spare[2];
    int16_t spread, twice, scale; // words 8-10
};
struct sparkle_data {
    psx_svector position;
    int16_t spare[3];
    int16_t x_scale, y_scale; // words 9-10
};

effect_model_draw karlu_draw = {};
// Shared by every sparkle of every cast: each sets its cell and scales before it draws.
effect_cell_draw karlu_sparkle_cell = {-16, -32, 0,   0,    31,     31,
                                       128, 128, 128, 0x3b, 0x79c7, nullptr};
psx_matrix karlu_sparkle_matrix = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 4096}}, {0, 0, 0}};
psx_matrix karlu_work;
void *karlu_cursor;

void fx_karlu_spiral(int32_t) {
    task_slot &s = fx_running_slot();
    spiral_data &d = slot_data<spiral_data>(s);
    const int16_t f = s.word1;
    // 2048 about x is half a turn, which puts the model upside down. The model's own spin is kept
    // apart from orbit, which turns only the arm that carries it round the target.
    const psx_svector upside_down = {2048, int16_t(d.spin + 1024), 0, 0};
    const psx_svector turn = {0, d.orbit, 0, 0};
    psx_matrix local = {}, ry = {};
    psx_rot_matrix_yxz(&upside_down, &local);
    psx_rot_matrix_yxz(&turn, &ry);
    const psx_svector out = {d.radius, 0, 0, 0};
    psx_vector offset = {};
    psx_apply_matrix(&ry, &out, &offset);
    const psx_svector at = {int16_t(d.position.x + offset.x), int16_t(d.position.y + offset.y),
                            int16_t(d.position.z + offset.z), 0};
    fx_turned_current(&local, d.scale, &at, &karlu_work);
    // Comes in from 2 to 107 over frames 0 to 5, holds 128, then falls by 7 a frame from 128 on
    // frame 38 to 9 on frame 55.
    const int16_t fade = f < 6 ? int16_t(21 * f + 2) : f <= 37 ? 128 : int16_t(394 - 7 * f);
    karlu_draw = {render_object_get_model(ROW_SPIRAL, karlu_handle), 8, 0, fade, 0x20, 0};
    karlu_cursor = draw_effect_model(&karlu_draw, nullptr, 12, karlu_cursor);
    if (f >= LAST_FRAME) return fx_end(s);
    // Has to come before the hit test: the frame count stands still in a pause, so a pause on
    // frame 38 would otherwise queue the hit again every frame.
    if (fx_paused()) return;
    if (f == HIT_FRAME) queue_hit_event(d.actor);
    d.spin = int16_t(d.spin - 256);
    // Slows the spin a little more each frame: the addition is 0 on frame 32, 11 on frame 33 and
    // 242 on frame 54, which leaves 14 of the 256 steps.
    if (f > SPIN_SLOWS) d.spin = int16_t(d.spin + 11 * f - 352);
    d.orbit = int16_t(d.orbit - 256);
    d.radius = int16_t(d.radius - d.radius_step);
    // Stops the circle at its centre; a negative radius would carry the model out again on the
    // opposite side.
    if (d.radius < 1) d.radius = 0;
    // True from the hit frame itself. The scale grows by 188 a frame before it and by 282 from
    // then on, from 1024 to 12962 on the last frame.
    const bool after_hit = f > HIT_FRAME - 1;
    d.position.y = int16_t(d.position.y - (after_hit ? 2 : 1) * d.rise);
    d.scale = int16_t(d.scale + d.growth + (after_hit ? d.growth >> 1 : 0));
    s.word1++;
}

void fx_karlu_sparkle(int32_t) {
    task_slot &s = fx_running_slot();
    sparkle_data &d = slot_data<sparkle_data>(s);
    // Cells are 32 wide, so the seven frames step u from 0 to 192, which still fits the byte.
    karlu_sparkle_cell.u = uint8_t(s.word1 * 32);
    karlu_sparkle_matrix.m[0][0] = d.x_scale;
    karlu_sparkle_matrix.m[1][1] = d.y_scale;
    effect_matrix_into(&d.position, -(d.x_scale >> 4), &karlu_sparkle_matrix);
    psx_set_rot_matrix(&karlu_sparkle_matrix);
    psx_set_trans_matrix(&karlu_sparkle_matrix);
    karlu_sparkle_cell.batch = fx_world.common_texture(SPARKLE_TEXTURE);
    karlu_cursor = draw_common_sprite(&karlu_sparkle_cell, nullptr, 12, karlu_cursor);
    fx_draw_advance(s, SPARKLE_CELLS);
}

// Shifts v evenly within the range from -spread up to, but not including, +spread; twice must be 2
// * spread for the range to stay centred.
int16_t jitter(int16_t v, const spawner_data &d) {
    return int16_t(v + fx_rand_mod(d.twice) - d.spread);
}

void fx_karlu_spawner(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    const spawner_data &d = slot_data<spawner_data>(s);
    const int16_t f = s.word1;
    // Frame 30 still spawns before the task ends, so a target gets up to 44 sparkles, two on each
    // of 22 frames. They scatter about the spiral's starting point and do not follow it upward.
    if (f >= SPARKLES_FROM)
        for (int32_t k = 0; k < 2; k++) {
            sparkle_data *p = fx_add<sparkle_data>(fx_karlu_sparkle);
            if (!p) continue;
            p->position.x = jitter(d.position.x, d);
            p->position.y = jitter(d.position.y, d);
            p->position.z = jitter(d.position.z, d);
            p->x_scale = p->y_scale = d.scale;
        }
    if (f >= SPARKLES_TO) return fx_end(s);
    s.word1++;
}

// The sum of the model's x and z draw scales (4096 each at rest), at least 4096.
int16_t sparkle_scale(int32_t actor) {
    const fx_actor *a = fx_actor_of(actor);
    // Without an actor record the model counts as being at rest, 8192. The upper limit keeps the
    // sum within 16 bits.
    const int32_t sum = a ? uint16_t(a->draw_scale[0]) + uint16_t(a->draw_scale[2]) : 8192;
    return int16_t(sum < 4096 ? 4096 : sum > 32767 ? 32767 : sum);
}

void karlu_target(int16_t actor, int16_t) {
    spiral_data sp = {};
    actor_joint_position(actor, fx_world.actor_joint(actor, 0), &sp.position);
    // Halves the joint's height: y = -1000 becomes -500. The spawner takes this position too.
    sp.position.y = int16_t(sp.position.y - (sp.position.y >> 1));
    const int32_t size = fx_world.actor_size(actor);
    sp.radius = int16_t(2 * size < 1900 ? 2 * size : 1900);
    // Brings the circle to its centre around the hit: radius 1900 shrinks by 50 and reaches 0
    // after 38 frames. Division remainders are taken up by the clamp in the spiral task, and the
    // minimum of 1 keeps small circles closing.
    sp.radius_step = int16_t(sp.radius / 38 > 1 ? sp.radius / 38 : 1);
    // A higher start climbs faster: y = -500 gives 27 a frame, while a start near or below the
    // floor still gets 22.
    const int32_t rise = -(sp.position.y * 3 / 55);
    sp.rise = int16_t(rise > 22 ? rise : 22);
    sp.scale = 1024;
    sp.growth = 188;
    sp.actor = actor;
    // The values are built in a local first because adding a task can fail; the spawner is then
    // still tried on its own.
    if (spiral_data *p = fx_add<spiral_data>(fx_karlu_spiral)) *p = sp;
    if (spawner_data *p = fx_add<spawner_data>(fx_karlu_spawner)) {
        *p = {};
        p->position = sp.position;
        p->spread = int16_t(karlu_spread(size));
        p->twice = int16_t(2 * p->spread);
        p->scale = sparkle_scale(actor);
    }
}

void begin_fx_karlu(uint16_t targets, int32_t actor) {
    fx_begin_draw_list();
    load_fx_karlu();
    for_each_target_timed(targets, int16_t(actor), 1, karlu_target);
    fx_opening_sound(targets, KARLU_SOUND);
}

} // namespace

// At least 1, so the spawner's random range is never empty, and at most 16383, so that its double,
// 32766, still fits 16 bits.
int32_t karlu_spread(int32_t size) {
    return size < 1 ? 1 : size > 16383 ? 16383 : size;
}

void load_fx_karlu(void) {
    fx_load_module(&karlu_handle, "MAGIC/KARLU");
}

int32_t start_fx_karlu(uint16_t targets, int32_t actor) {
    if (!fx_has_targets(targets)) {
        // The module is loaded even when there is nothing to hit; otherwise begin_fx_karlu loads
        // it.
        load_fx_karlu();
        return 0;
    }
    begin_fx_karlu(targets, actor);
    return 0;
}

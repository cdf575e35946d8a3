/*
 * Sends two missiles and then a ground impact at each target. A start loads the module, resets the
 * shared kit and gives each target a main task, which counts frames in word1 and adds the
 * missiles, the impact and the hit at fixed counts. A missile task works on its own copy of the
 * shot data and both draws and moves itself. The tasks draw through the one renmisa_kit, so it
 * must be set up before they are added.
 */
#include "effects/enemy/renmisa.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/enemy/missile_pieces.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *renmisa_set;

namespace {

constexpr int16_t MISSILE_LIFE = 20, BOOST_FRAMES = 6;
constexpr int16_t IMPACT_FRAME = 20, HIT_FRAME = 50, LAST_FRAME = 59;
constexpr int16_t LAUNCH_SOUND = 130, IMPACT_SOUND = 374;
constexpr int32_t ROW_MISSILE = 0, ROW_EXHAUST = 4, ROW_SMOKE = 5;
const psx_vector MISSILE_SCALE = {2048, 2048, 2048};

// The pointer is used unchecked, so a task that calls this must be started through shot_add or
// shot_add_main, which are given the kit.
shot_kit &kit_of(task_slot &s) {
    return *static_cast<shot_kit *>(s.pointer[0]);
}

// Words 2-4 the position, 6-8 the velocity, 10 the heading, 12 the lift.
void fx_renmisa_missile(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    limit_draw_model(&k.model, *k.set, ROW_MISSILE, missile_body(d.angle, MISSILE_SCALE, d.start),
                     128, &k.cursor);
    const psx_svector e = missile_flame_point(d.start, d.angle);
    effect_matrix_at(&e, 8192, 0);
    const spt_record *exhaust =
        static_cast<spt_record *>(*k.set ? render_object_get_sprite(ROW_EXHAUST, *k.set) : nullptr);
    // A missing table has no frames to cycle: frame 0.
    shot_draw_sprite(k, ROW_EXHAUST, fx_safe_mod(n, fx_sprite_frames(exhaust)), 128);
    if (n >= BOOST_FRAMES)
        missile_smoke_line(&k.sprite, *k.set, ROW_SMOKE, &k.cursor, e, d.angle,
                           n % 2 == 0 ? 80 : 160);
    // The drawing is done by now and the movement is still to come, so a paused missile stays on
    // screen in its place.
    if (fx_paused()) return;
    missile_spark_dots(k.packet, e);
    missile_fly(d.start, d.point, d.length, n < BOOST_FRAMES);
    fx_draw_advance(s, MISSILE_LIFE);
}

void add_missile(shot_kit &k, const shot_data &d, int32_t n) {
    shot_data m = d;
    // The second missile, added at n = 5, starts at a y smaller by 150. Its velocity is still
    // worked out from d.start, so it sets out parallel to the first one's path instead of
    // converging on the same point.
    m.start.y = int16_t(d.start.y - 30 * n);
    m.angle = int16_t(psx_ratan2(d.point.x - d.start.x, d.point.z - d.start.z));
    // From here on point holds a velocity instead of a place: a fifteenth of the way per frame, so
    // a target 3000 away in x gives 200. The division drops fractions.
    m.point = {int16_t((d.point.x - d.start.x) / 15), int16_t((d.point.y - d.start.y) / 15),
               int16_t((d.point.z - d.start.z) / 15), 0};
    m.length = 50;
    shot_add(&k, fx_renmisa_missile, m);
    fx_actor_sound(LAUNCH_SOUND, d.actor, 64);
}

void fx_renmisa_main(int32_t) {
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    const shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    if (n == 0 || n == 5) add_missile(k, d, n);
    if (n == IMPACT_FRAME) {
        shot_impact(&k, d);
        fx_actor_sound(IMPACT_SOUND, d.target, 64);
    }
    if (n == HIT_FRAME) queue_hit_event(d.target);
    s.word1++;
    if (n == LAST_FRAME) fx_end(s);
}

void fx_renmisa_launch(int16_t target, int16_t actor) {
    shot_add_main(&renmisa_kit, fx_renmisa_main, target, actor);
}

void begin_fx_renmisa(uint16_t targets, int32_t actor) {
    load_fx_renmisa();
    limit_for_each_target(targets, int16_t(actor), 4, fx_renmisa_launch);
}

constexpr shot_look RENMISA = {
    .joint_slot = 9,
    .fading = 0,
    .ball_rows = {0, 0, 0},
    .ball_sprite_row = 0,
    .ball_steps = 1,
    .ball_life = 0,
    .ball_countdown = 0,
    .spark_row = 0,
    .ring_rows = {2, 3},
    .ring_shared = 1,
    .rim_row = 7,
    .rim_texture = 1,
    .burst_row = 1,
    .debris_row = 6,
    .impact_sound = IMPACT_SOUND,
};

} // namespace

// Holds the address of renmisa_set, not its value, so the kit can be built before the module is
// loaded and still sees the handle that a later load stores.
shot_kit renmisa_kit = {.look = &RENMISA, .set = &renmisa_set};

void load_fx_renmisa(void) {
    fx_load_module(&renmisa_set, "SPECIAL/RENMISA");
}

int32_t start_fx_renmisa(uint16_t targets, int32_t actor) {
    load_fx_renmisa();
    shot_reset_records(&renmisa_kit);
    renmisa_kit.packet = psx_get_prim_buffer();
    renmisa_kit.ring_count = 16;
    begin_fx_renmisa(targets, actor);
    return 0;
}

#include "effects/enemy/renmisa.h"

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_target.h"
#include "battle/fx/fx_world.h"
#include "effects/enemy/blast_pieces.h"
#include "effects/enemy/enemy_sound.h"
#include "effects/limit/limit_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *renmisa_set;

namespace {

constexpr int16_t MISSILE_LIFE = 20, BOOST_FRAMES = 6, PUFFS = 12, DOTS = 10;
constexpr int16_t IMPACT_FRAME = 20, HIT_FRAME = 50, LAST_FRAME = 59;
constexpr int16_t LAUNCH_SOUND = 130, IMPACT_SOUND = 374;
constexpr int32_t ROW_MISSILE = 0, ROW_EXHAUST = 4, ROW_SMOKE = 5;

shot_kit &kit_of(task_slot &s) {
    return *static_cast<shot_kit *>(s.pointer[0]);
}

// Ten one-pixel dots about the exhaust, each drawn as soon as it is written.
void spark_dots(shot_kit &k, const psx_svector &e) {
    const psx_matrix *camera = fx_camera();
    psx_set_rot_matrix(camera);
    psx_set_trans_matrix(camera);
    psx_update_transform();
    for (int32_t i = 0; i < DOTS; i++) {
        const psx_svector p = blast_scatter(e, 200);
        int32_t screen = 0, flag = 0;
        const int32_t depth = psx_rot_trans_pers1(&p, &screen, &flag);
        if (depth <= 0) continue;
        psx_prim_packet *dot = static_cast<psx_prim_packet *>(k.packet);
        dot->tag = 2u << 24;
        dot->r = 128, dot->g = 64, dot->b = 32;
        dot->code = 0x6A;
        reinterpret_cast<uint32_t *>(dot + 1)[0] = uint32_t(screen);
        fx_draw_prim(dot);
    }
}

// Words 2-4 the position, 6-8 the velocity, 10 the heading, 12 the lift.
void fx_renmisa_missile(int32_t) {
    task_slot &s = fx_running_slot();
    shot_kit &k = kit_of(s);
    shot_data &d = slot_data<shot_data>(s);
    const int32_t n = s.word1;
    psx_matrix body{}, turn{}, m{};
    const psx_svector tilt = {-1024, -1024, 0, 0};
    psx_rot_matrix(&tilt, &body);
    psx_rot_matrix_y(d.angle, &turn);
    psx_mul_matrix0(&turn, &body, &m);
    const psx_vector scale = {2048, 2048, 2048};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.start.x, m.t[1] = d.start.y, m.t[2] = d.start.z;
    limit_draw_model(&k.model, *k.set, ROW_MISSILE, m, 128, &k.cursor);
    // The exhaust 100 behind along the heading.
    const int16_t sh = int16_t(psx_rsin(d.angle)), ch = int16_t(psx_rcos(d.angle));
    const psx_svector e = {int16_t(d.start.x - (100 * sh >> 12)), d.start.y,
                           int16_t(d.start.z - (100 * ch >> 12)), 0};
    effect_matrix_at(&e, 8192, 0);
    const spt_record *exhaust =
        static_cast<spt_record *>(*k.set ? render_object_get_sprite(ROW_EXHAUST, *k.set) : nullptr);
    // A missing table has no frames to cycle: frame 0.
    shot_draw_sprite(k, ROW_EXHAUST, fx_safe_mod(n, fx_sprite_frames(exhaust)), 128);
    if (n >= BOOST_FRAMES) {
        const int32_t gap = n % 2 == 0 ? 80 : 160;
        for (int32_t i = 0; i < PUFFS; i++) {
            const psx_svector p = {int16_t(e.x - (sh * gap * i >> 12)), e.y,
                                   int16_t(e.z - (ch * gap * i >> 12)), 0};
            effect_matrix_at(&p, 8192, 0);
            shot_draw_sprite(k, ROW_SMOKE, i >> 1, 128);
        }
    }
    if (fx_paused()) return;
    spark_dots(k, e);
    if (n < BOOST_FRAMES) {
        d.start.x = int16_t(d.start.x + (d.point.x >> 2));
        d.start.y = int16_t(d.start.y + (d.point.y >> 2) + d.length);
        d.start.z = int16_t(d.start.z + (d.point.z >> 2));
        d.length = int16_t(d.length - 5);
    } else {
        d.start.x = int16_t(d.start.x + d.point.x);
        d.start.y = int16_t(d.start.y + d.point.y - 10);
        d.start.z = int16_t(d.start.z + d.point.z);
    }
    fx_draw_advance(s, MISSILE_LIFE);
}

void add_missile(shot_kit &k, const shot_data &d, int32_t n) {
    shot_data m = d;
    m.start.y = int16_t(d.start.y - 30 * n);
    m.angle = int16_t(psx_ratan2(d.point.x - d.start.x, d.point.z - d.start.z));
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

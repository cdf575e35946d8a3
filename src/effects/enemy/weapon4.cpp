// A 161-frame timeline; the smoke and the sparks are three tasks that each spawn into and
// draw a private pool of records, the curtains one task a segment. The uplift moves the
// target actors themselves and reports each hit as its target lands.
#include "effects/enemy/weapon4.h"

#include <algorithm>

#include "battle/fx/event_ring.h"
#include "battle/fx/fx_actor.h"
#include "battle/fx/fx_draw.h"
#include "battle/fx/fx_matrix.h"
#include "battle/fx/fx_screen.h"
#include "battle/fx/fx_sound.h"
#include "battle/fx/fx_world.h"
#include "battle/fx/targeting.h"
#include "dbg/dbg.h"
#include "effects/frame/fx_frame.h"
#include "effects/frame/fx_local.h"
#include "effects/magic/band.h"
#include "effects/magic/skill_kit.h"
#include "graphics/psxgraph.h"
#include "graphics/render.h"
#include "host/host_rand.h"

render_object *weapon4_handle;
weapon4_particle weapon4_pools[3][WEAPON4_POOL];
// Rows 2-4 hold the solid rocks and 5-7 the same files additive; row 8 is empty.
const int16_t weapon4_solid_rows[3] = {2, 3, 4};
const int16_t weapon4_fading_rows[3] = {5, 6, 7};

namespace {

constexpr int32_t ROW_SPARK = 0, ROW_SMOKE = 1, ROW_BOULDER = 2;
constexpr int32_t LAST_FRAME = 160, LIFT_LAST = 30, BOULDERS = 6;
constexpr uint32_t FADE_FLAGS = 8;
// The target has no marker and no shadow of its own while the effect moves it (its
// draw-flag byte).
constexpr uint32_t LIFT_FLAGS = 0x11;
const int16_t ROCK_F[3] = {400, 850, 500};
const int16_t ROCK_E[3] = {300, 570, 240};

uint16_t weapon4_mask;
int16_t weapon4_targets[10];
int32_t weapon4_count;
int32_t weapon4_actor;
psx_svector weapon4_source;
psx_svector weapon4_centre;
psx_svector weapon4_saved_position[10];
psx_svector weapon4_saved_angles[10];
uint32_t weapon4_saved_flags[10];

effect_model_draw model_draw = {nullptr, FADE_FLAGS, 0, 128, 0, 0};
effect_sprite_draw sprite_draw = {nullptr, nullptr, 128, 128, 128, 0, 0, nullptr};

void *cursor(void *next) {
    effect_cursor_cell = static_cast<uint8_t *>(next);
    return next;
}

void draw_model(int32_t row, int32_t fade) {
    model_draw.model = render_object_get_model(row, weapon4_handle);
    model_draw.fade = int16_t(fade);
    cursor(draw_effect_model(&model_draw, nullptr, 12, effect_cursor_cell));
}

void take_source(void) {
    weapon4_source = skill_joint(weapon4_actor);
}

// ---- the particle pools

weapon4_particle *new_particle(int32_t pool) {
    for (weapon4_particle &p : weapon4_pools[pool])
        if (!p.active) {
            p = {};
            p.active = 1;
            return &p;
        }
    return nullptr;
}

struct pool_task {
    int16_t pool; // 2
};

void draw_pool_sprite(const weapon4_particle &p) {
    sprite_draw.frame = uint16_t(p.frame);
    cursor(draw_effect_sprite(&sprite_draw, nullptr, 12, effect_cursor_cell));
}

void fetch_sprite(int32_t row) {
    sprite_draw.table = static_cast<spt_record *>(render_object_get_sprite(row, weapon4_handle));
    sprite_draw.page_batch = render_object_get_batch(row, weapon4_handle);
}

void spawn_smoke(int32_t pool, int32_t c) {
    const int32_t n = std::min(c <= 7 ? 1 : c / 8, 3);
    for (int32_t i = 0; i < n; i++) {
        weapon4_particle left{}, right{};
        left.x = int16_t(host_rand() % 2600 + 400);
        left.y = int16_t(weapon4_source.y - 400);
        left.z = int16_t(weapon4_source.z + host_rand() % 300 - 150);
        left.vx = int16_t(host_rand() % 55 + 30);
        left.vy = int16_t(host_rand() % 80 + 160);
        left.vz = int16_t(-(host_rand() % 60) - 20);
        right.x = int16_t(-(host_rand() % 2600) - 400);
        right.y = int16_t(weapon4_source.y - 400);
        right.z = int16_t(weapon4_source.z - host_rand() % 300 + 150);
        right.vx = int16_t(-(host_rand() % 55) - 30);
        right.vy = int16_t(host_rand() % 80 + 160);
        right.vz = int16_t(host_rand() % 60 + 20);
        const int16_t scale = int16_t((host_rand() % 2048 + 2816) * 6400 >> 12);
        for (weapon4_particle *from : {&left, &right})
            if (weapon4_particle *p = new_particle(pool)) {
                *p = *from;
                p->active = 1;
                p->scale = scale;
            }
    }
}

void fx_weapon4_smoke(int32_t) {
    task_slot &s = fx_running_slot();
    const int32_t pool = slot_data<pool_task>(s).pool;
    const int32_t c = s.word1;
    fetch_sprite(ROW_SMOKE);
    const bool held = fx_paused();
    for (weapon4_particle &p : weapon4_pools[pool]) {
        if (!p.active) continue;
        const psx_svector at = {p.x, p.y, p.z, 0};
        effect_matrix_at(&at, p.scale, -p.scale / 8);
        draw_pool_sprite(p);
        if (held) continue;
        p.x = int16_t(p.x + p.vx), p.y = int16_t(p.y + p.vy), p.z = int16_t(p.z + p.vz);
        p.vx = int16_t(p.vx - p.vx / 16), p.vy = int16_t(p.vy - p.vy / 16);
        p.vz = int16_t(p.vz - p.vz / 16);
        if (p.frame++ >= 15) p.active = 0;
    }
    if (held) return;
    if (c >= 1 && c <= 76) spawn_smoke(pool, c);
    fx_draw_advance(s, 92);
}

// The two spark tasks: joints A and B of the acting actor, sparks thrown left or right.
struct spark_form {
    int32_t joint_a, joint_b;
    int32_t side; // 1 right of the joints, -1 left
    bool turned;  // drawn turned half a turn about y
};
const spark_form SPARK_A = {21, 23, 1, false};
const spark_form SPARK_B = {8, 10, -1, true};

void spawn_sparks(int32_t pool, const spark_form &f, int32_t c) {
    const int32_t n = std::clamp(c / 16, 1, 2);
    psx_svector a{}, b{};
    actor_joint_position(weapon4_actor, f.joint_a, &a);
    actor_joint_position(weapon4_actor, f.joint_b, &b);
    for (int32_t i = 0; i < n; i++) {
        weapon4_particle near{}, far{};
        near.x = int16_t(a.x + f.side * (host_rand() % 1100 - 700));
        near.y = int16_t(a.y + host_rand() % 1400 - 900);
        near.vz = int16_t(host_rand() % 1000 + 700);
        near.vx = int16_t(f.side * (host_rand() % 55 + 30));
        near.vy = int16_t(host_rand() % 40 + 28);
        near.scale = int16_t(6400 * (host_rand() % 2816 + 2816) >> 12);
        far.x = int16_t(b.x + f.side * (host_rand() % 2100 - 2000));
        far.y = int16_t(b.y + host_rand() % 1200 - 600);
        far.vz = int16_t(host_rand() % 900 + 700);
        far.vx = int16_t(f.side * (host_rand() % 105 + 60));
        far.vy = int16_t(host_rand() % 40 + 28);
        far.scale = int16_t(6400 * (host_rand() % 2048 + 2560) >> 12);
        for (weapon4_particle *from : {&near, &far})
            if (weapon4_particle *p = new_particle(pool)) {
                *p = *from;
                p->active = 1;
            }
    }
}

void spark_task(const spark_form &f) {
    task_slot &s = fx_running_slot();
    const int32_t pool = slot_data<pool_task>(s).pool;
    const int32_t c = s.word1;
    fetch_sprite(ROW_SPARK);
    const bool held = fx_paused();
    for (weapon4_particle &p : weapon4_pools[pool]) {
        if (!p.active) continue;
        // An odd offset lies toward the far side of the boss, an even one toward the near.
        const int16_t z = int16_t(p.vz & 1 ? weapon4_source.z + p.vz : weapon4_source.z - p.vz);
        const psx_svector at = {p.x, p.y, z, 0};
        if (f.turned) {
            const psx_svector half = {0, 2048, 0, 0};
            const psx_vector scale = {p.scale, p.scale, p.scale};
            psx_matrix m{};
            psx_rot_matrix(&half, &m);
            psx_scale_matrix(&m, &scale);
            effect_matrix_into(&at, -p.scale / 8, &m);
            psx_set_rot_matrix(&m);
            psx_set_trans_matrix(&m);
        } else {
            effect_matrix_at(&at, p.scale, -p.scale / 8);
        }
        draw_pool_sprite(p);
        if (held) continue;
        p.x = int16_t(p.x + p.vx), p.y = int16_t(p.y + p.vy);
        p.vx = int16_t(p.vx - p.vx / 8), p.vy = int16_t(p.vy - p.vy / 8);
        if (p.frame++ >= 7) p.active = 0;
    }
    if (held) return;
    if (c >= 32 && c <= 111) spawn_sparks(pool, f, c);
    fx_draw_advance(s, 119);
}

void fx_weapon4_spark_a(int32_t) {
    spark_task(SPARK_A);
}
void fx_weapon4_spark_b(int32_t) {
    spark_task(SPARK_B);
}

// ---- the curtains

struct curtain_row {
    int16_t dx, dy, dz;
    int16_t n, m, limit;
    int16_t delay_n, delay_m, k, top, last;
    uint32_t base, crest; // 0x00BBGGRR
    bool drifts;
};
const curtain_row CURTAINS[3] = {
    {-3000, 200, 200, 500, 400, 6000, 8, 20, 30, -400, 30, 0xB0B0B0, 0x707070, false},
    {-2800, 300, 300, 300, 200, 5600, 6, 18, 26, -500, 26, 0xB07070, 0x603030, false},
    {-2600, 300, 100, 220, 180, 5200, 6, 18, 26, -500, 26, 0x70A060, 0x305020, true},
};

struct curtain {
    psx_svector position; // 2-4: the segment's centre at its base
    int16_t width;        // 6
    int16_t pad[4];
    int16_t drift; // 11
    int16_t delay; // 12
    int16_t step;  // 13
};

void curtain_task(int32_t row) {
    const curtain_row &r = CURTAINS[row];
    task_slot &s = fx_running_slot();
    curtain &d = slot_data<curtain>(s);
    const int32_t c = s.word1;
    const int16_t y = d.position.y, top = int16_t(y + r.top), z = d.position.z;
    const int16_t l = int16_t(d.position.x - d.width / 2), rr = int16_t(d.position.x + d.width / 2);
    const psx_svector low[4] = {{l, y, z, 0}, {rr, y, z, 0}, {l, top, z, 0}, {rr, top, z, 0}};
    const int16_t over = int16_t(top + r.top);
    const psx_svector high[4] = {
        {l, top, z, 0}, {rr, top, z, 0}, {l, over, z, 0}, {rr, over, z, 0}};
    fx_band_begin();
    int32_t screen = 0, flag = 0;
    if (psx_rot_trans_pers4(&low[0], &low[1], &low[2], &low[3], &screen, &flag) > 3) {
        const uint32_t first[4] = {r.base, r.base, r.crest, r.crest};
        const uint32_t second[4] = {0, 0, r.base, r.base};
        fx_band_quad(low, first);
        fx_band_quad(high, second);
    }
    if (fx_paused()) return;
    if (c >= d.delay) {
        d.width = int16_t(std::max(d.width - d.step, 2));
        d.step = int16_t(d.step + d.step / 16);
    }
    d.position.x = int16_t(d.position.x + d.drift);
    fx_draw_advance(s, r.last + 1);
}

void fx_weapon4_curtain_a(int32_t) {
    curtain_task(0);
}
void fx_weapon4_curtain_b(int32_t) {
    curtain_task(1);
}
void fx_weapon4_curtain_c(int32_t) {
    curtain_task(2);
}

void add_curtains(void) {
    static const task_routine TASKS[3] = {fx_weapon4_curtain_a, fx_weapon4_curtain_b,
                                          fx_weapon4_curtain_c};
    for (int32_t row = 0; row < 3; row++) {
        const curtain_row &r = CURTAINS[row];
        weapon4_cut cuts[64];
        const int32_t n =
            weapon4_cut_row(row, int16_t(weapon4_source.x + r.dx), weapon4_source.x, cuts, 64);
        for (int32_t i = 0; i < n; i++)
            if (curtain *d = fx_add<curtain>(TASKS[row])) {
                *d = {};
                d->position = {cuts[i].x, int16_t(weapon4_source.y + r.dy),
                               int16_t(weapon4_source.z + r.dz), 0};
                d->width = cuts[i].width;
                d->drift = cuts[i].drift;
                d->delay = cuts[i].delay;
                d->step = int16_t(cuts[i].width / (r.k - cuts[i].delay));
            }
    }
}

// ---- boulders and rocks

struct boulder {
    psx_svector position; // 2-4
    int16_t angle, turn;  // 6, 7
    int16_t pad2[2];
    int16_t wide;   // 10
    int16_t pad3;   // 11
    int16_t height; // 12
    int16_t growth; // 13
    int16_t delay;  // 14
};

void fx_weapon4_boulder(int32_t) {
    task_slot &s = fx_running_slot();
    boulder &d = slot_data<boulder>(s);
    if (d.delay > 0) {
        if (!fx_paused()) d.delay--;
        return;
    }
    const int32_t c = s.word1;
    const psx_svector turn = {0, d.angle, 0, 0};
    psx_matrix m{}, work{};
    psx_rot_matrix(&turn, &m);
    const psx_vector scale = {d.wide, d.height, d.wide};
    psx_scale_matrix(&m, &scale);
    m.t[0] = d.position.x, m.t[1] = d.position.y, m.t[2] = d.position.z;
    fx_local_current(&m, &work);
    draw_model(ROW_BOULDER, c <= 11 ? 128 : 320 - 16 * c);
    if (fx_paused()) return;
    d.angle = int16_t(d.angle + d.turn);
    d.height = int16_t(std::max(d.height + d.growth, 0));
    d.growth = int16_t(d.growth / 2);
    fx_draw_advance(s, 21);
}

void add_boulder(int16_t x, int16_t z) {
    boulder b{};
    b.position = {x, 0, z, 0};
    b.angle = int16_t(host_rand() % 4096);
    const int16_t speed = int16_t(host_rand() % 20 + 10);
    b.turn = int16_t(b.angle & 1 ? speed : -speed);
    b.wide = int16_t(10778 * (host_rand() % 1536 + 3072) >> 12);
    b.growth = int16_t(b.wide / 2);
    b.delay = int16_t(host_rand() % 6);
    if (boulder *p = fx_add<boulder>(fx_weapon4_boulder)) *p = b;
}

void add_boulders(void) {
    int32_t n = 0;
    for (; n < weapon4_count; n++) {
        const int16_t t = weapon4_targets[n];
        const psx_svector at = skill_joint(t);
        // A target without a size stands its boulder right under it.
        const int32_t size = fx_world.actor_size(t);
        const int16_t x = int16_t(at.x + fx_rand_mod(6 * size) - 3 * size);
        const int16_t z = int16_t(at.z + fx_rand_mod(6 * size) - 3 * size);
        add_boulder(x, z);
    }
    for (; n < BOULDERS; n++) {
        const int16_t x = int16_t(weapon4_centre.x + host_rand() % 5500 - 2750);
        const int16_t z = int16_t(weapon4_centre.z + host_rand() % 3000 - 1500);
        add_boulder(x, z);
    }
}

struct rock {
    psx_svector position; // 2-4, with the first angle in 5
    int16_t spin_x_angle; // 6
    int16_t speed;        // 7
    int16_t spin_z_angle; // 8
    int16_t gravity;      // 9
    int16_t scale;        // 10
    int16_t spin_x;       // 11
    int16_t variant;      // 12
    int16_t spin_z;       // 13
    int16_t life;         // 14
    int16_t fade_from;    // 15
};

void fx_weapon4_rock(int32_t) {
    task_slot &s = fx_running_slot();
    rock &d = slot_data<rock>(s);
    const int32_t c = s.word1;
    const psx_svector angles = {d.spin_x_angle, 0, d.spin_z_angle, 0};
    psx_matrix m{}, work{};
    psx_rot_matrix(&angles, &m);
    const psx_svector at = {d.position.x, d.position.y, d.position.z, 0};
    fx_turned_current(&m, d.scale, &at, &work);
    const int32_t v = d.variant;
    if (c < d.fade_from) {
        model_draw.mirror = 0;
        draw_model(weapon4_solid_rows[v], 0);
    } else {
        model_draw.mirror = FADE_FLAGS;
        draw_model(weapon4_fading_rows[v], 128 - 21 * (c - d.fade_from));
    }
    model_draw.mirror = FADE_FLAGS;
    if (fx_paused()) return;
    d.position.y = int16_t(d.position.y + d.speed);
    if (d.speed < -49) {
        d.speed = int16_t(d.speed + d.gravity);
        d.gravity = int16_t(d.gravity + d.gravity / 16);
    } else {
        d.speed = -50;
    }
    d.spin_x_angle = int16_t(d.spin_x_angle + d.spin_x);
    d.spin_z_angle = int16_t(d.spin_z_angle + d.spin_z);
    fx_draw_advance(s, d.life + 1);
}

void add_rock(void) {
    rock r{};
    r.variant = int16_t(host_rand() % 3);
    r.position.x = int16_t(weapon4_centre.x + host_rand() % 6000 - 3000);
    r.position.y = int16_t(-450 - host_rand() % 750);
    r.position.z = int16_t(weapon4_centre.z + host_rand() % 6000 - 3000);
    r.speed = int16_t(-190 - host_rand() % 350);
    const int16_t a = int16_t(host_rand() % 4096);
    r.position.pad = r.spin_x_angle = r.spin_z_angle = a;
    r.gravity = int16_t(host_rand() % 32 + 18);
    r.spin_x = int16_t(host_rand() % 180 + 96);
    r.spin_z = int16_t(host_rand() % 200 + 78);
    const int32_t v = r.variant;
    r.scale = int16_t((ROCK_E[v] * 4096 / ROCK_F[v]) * (host_rand() % 3072 + 1280) >> 12);
    r.life = int16_t(host_rand() % 10 + 12);
    r.fade_from = int16_t(r.life - 6);
    if (rock *p = fx_add<rock>(fx_weapon4_rock)) *p = r;
}

// ---- the uplift

struct lift {
    psx_svector joint; // 2-4: the hit joint when the lift began
    int16_t lowest;    // 6
    int16_t pad2[2];
    int16_t height; // 9
    int16_t turn_x; // 10
    int16_t turn_z; // 11
    int16_t rise;   // 12
    int16_t push;   // 13
    int16_t target; // 14
    int16_t landed; // 15
};

void lift_begin(lift &d, fx_actor &a) {
    const int32_t t = d.target;
    weapon4_saved_position[t] = {a.x, a.y, a.z, 0};
    weapon4_saved_angles[t] = {a.rot_x, a.facing, a.rot_z, 0};
    weapon4_saved_flags[t] = a.state_flags;
    a.state_flags |= LIFT_FLAGS;
    int16_t lowest = INT16_MIN;
    for (int32_t j = 0; j < std::max<int32_t>(a.joint_count, 1); j++) {
        psx_svector p{};
        actor_joint_position(t, j, &p);
        lowest = std::max(lowest, p.y);
    }
    d.lowest = lowest;
    d.joint = skill_joint(t);
    d.turn_x = int16_t(host_rand() % 180 + 168);
    d.turn_z = int16_t(host_rand() % 208 + 150);
    d.rise = int16_t(-(host_rand() % 200) - 550);
    d.push = int16_t(host_rand() % 14 + 34);
    d.height = a.y;
}

void lift_land(lift &d, fx_actor &a) {
    const int32_t t = d.target;
    a.x = weapon4_saved_position[t].x;
    a.y = weapon4_saved_position[t].y;
    a.z = weapon4_saved_position[t].z;
    // It lands upright (a turn of 2048 about x would stand it on its head in this actor
    // frame), turned by what its spins add up to, until frame 30 puts it back.
    a.rot_x = weapon4_saved_angles[t].x;
    a.facing = int16_t((d.turn_x + d.turn_z) * 4);
    a.rot_z = 0;
    d.turn_x = d.turn_z = 0;
    d.landed = 1;
    queue_hit_event(int16_t(t));
}

void fx_weapon4_lift(int32_t) {
    if (fx_paused()) return;
    task_slot &s = fx_running_slot();
    lift &d = slot_data<lift>(s);
    const int32_t t = d.target;
    fx_actor *a = fx_actor_of(t);
    if (!a) return fx_end(s);
    const int32_t c = s.word1;
    if (c == 0) {
        lift_begin(d, *a);
    } else if (c < LIFT_LAST) {
        d.height = int16_t(d.height + d.rise);
        d.rise = int16_t(d.rise + d.push);
        d.push = int16_t(d.push + d.push / 16);
        a->rot_x = int16_t(a->rot_x + d.turn_x);
        a->rot_z = int16_t(a->rot_z + d.turn_z);
        const psx_svector &home = weapon4_saved_position[t];
        const psx_svector turn = {a->rot_x, a->facing, a->rot_z, 0};
        psx_matrix r{};
        psx_rot_matrix_yxz(&turn, &r);
        const psx_svector v = {int16_t(d.joint.x - home.x), int16_t(d.joint.y - home.y),
                               int16_t(d.joint.z - home.z), 0};
        psx_vector rv{};
        psx_apply_matrix(&r, &v, &rv);
        // The body turns about its hit joint while the joint rises by height - home.
        const int32_t lifted = d.height - home.y;
        if (d.height < home.y && d.turn_x != 0) {
            a->x = int16_t(home.x + v.x - rv.x);
            a->y = int16_t(home.y + v.y - rv.y + lifted);
            a->z = int16_t(home.z + v.z - rv.z);
        } else if (d.turn_x != 0 && d.turn_z != 0) {
            lift_land(d, *a);
        }
    } else {
        // A target still in the air at the end is hit all the same.
        if (!d.landed) queue_hit_event(int16_t(t));
        a->x = weapon4_saved_position[t].x;
        a->y = weapon4_saved_position[t].y;
        a->z = weapon4_saved_position[t].z;
        a->rot_x = weapon4_saved_angles[t].x;
        a->facing = weapon4_saved_angles[t].y;
        a->rot_z = weapon4_saved_angles[t].z;
        a->state_flags &= ~LIFT_FLAGS | weapon4_saved_flags[t];
        return fx_end(s);
    }
    s.word1++;
}

// ---- the timeline

struct main_data {
    int16_t pad[12];
    int16_t pool; // 14: the next particle pool
};

void fx_weapon4_main(int32_t) {
    take_source();
    if (fx_timeline_held()) return;
    task_slot &s = fx_running_slot();
    main_data &m = slot_data<main_data>(s);
    const int32_t c = s.word1;
    if (c == 0)
        for (task_routine r : {fx_weapon4_smoke, fx_weapon4_spark_a, fx_weapon4_spark_b}) {
            if (pool_task *p = fx_add<pool_task>(r)) p->pool = m.pool;
            m.pool++;
        }
    if (c == 1) play_effect_sound(' ', pan_of_point(&weapon4_source), 396);
    if (c == 92) {
        play_effect_sound(' ', pan_of_point(&weapon4_source), 304);
        add_curtains();
    }
    if (c == 124) screen_flash_in(1);
    if (c == 125) screen_flash_out(4);
    if (c == 126) {
        play_effect_sound(' ', pan_of_point(&weapon4_centre), 374);
        add_boulders();
    }
    if (c == 128)
        for (int32_t i = 0; i < weapon4_count; i++) {
            lift *d = fx_add<lift>(fx_weapon4_lift);
            // The hit rides on the uplift: a target that gets none is hit at once.
            if (!d) {
                queue_hit_event(weapon4_targets[i]);
                continue;
            }
            *d = {};
            d->target = weapon4_targets[i];
        }
    if (c >= 128 && c <= 132)
        for (int32_t i = 0; i < 10; i++)
            add_rock();
    if (c >= LAST_FRAME) {
        cursor_hidden = 0;
        return fx_end(s);
    }
    s.word1++;
}

void fx_weapon4_start(int32_t) {
    fx_end(fx_running_slot());
    main_data *m = fx_add<main_data>(fx_weapon4_main);
    targets_centre(weapon4_mask, &weapon4_centre);
    if (m) {
        *m = {};
        return;
    }
    cursor_hidden = 0;
    for (int32_t i = 0; i < weapon4_count; i++)
        queue_hit_event(weapon4_targets[i]);
}

void begin_fx_weapon4(uint16_t mask, int32_t actor) {
    fx_begin_draw_list();
    const bool started = fx_add_task(fx_weapon4_start) != nullptr;
    weapon4_mask = mask;
    weapon4_count = 0;
    for (int16_t a = 0; a < 10; a++)
        if (mask >> a & 1) weapon4_targets[weapon4_count++] = a;
    weapon4_actor = actor;
    for (auto &pool : weapon4_pools)
        for (weapon4_particle &p : pool)
            p.active = 0;
    if (!started) {
        for (int32_t i = 0; i < weapon4_count; i++)
            queue_hit_event(weapon4_targets[i]);
        return;
    }
    cursor_hidden = 1;
}

} // namespace

int32_t weapon4_cut_row(int32_t row, int16_t start_x, int16_t source_x, weapon4_cut *out,
                        int32_t max) {
    const curtain_row &r = CURTAINS[row];
    int32_t n = 0, total = 0, x = start_x;
    while (total < r.limit) {
        int32_t w = (host_rand() % r.n + r.m) & ~1;
        if (total + w > r.limit) w = r.limit - total + 2;
        weapon4_cut cut{};
        cut.width = int16_t(w);
        cut.x = int16_t(x + w / 2);
        cut.delay = int16_t(host_rand() % r.delay_n + r.delay_m);
        if (r.drifts) {
            const int16_t drift = int16_t(host_rand() % 160 + 60);
            cut.drift = int16_t(cut.x > source_x ? -drift : drift);
        }
        x += w;
        total += w;
        if (n < max) {
            out[n++] = cut;
        } else {
            debug_printf("weapon4: curtain row %d has more than %d segments\n", row, max);
        }
    }
    return n;
}

void load_fx_weapon4(void) {
    fx_load_module(&weapon4_handle, "weapon/weapon4");
}

int32_t start_fx_weapon4(uint16_t targets, int32_t actor) {
    load_fx_weapon4();
    begin_fx_weapon4(targets, actor);
    return 0;
}
